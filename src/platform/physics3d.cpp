/*
 * Runs the 3D rigid bodies, colliders, triggers and character joints on Bullet. Components
 * register a state object with WorldImpl when enabled and lose it when disabled; the world owns
 * these states and the Bullet objects in them. A frame syncs changed transforms and settings into
 * Bullet, steps, writes poses back parents first, and then gathers contacts for the callbacks.
 * Bullet places a body's origin at its centre of mass, so poses are converted between object and
 * centre wherever they cross over.
 */
#include "platform/physics3d.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/contacts.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace tv {
namespace physics_detail {

namespace {

// Shapes closer than this count as touching (a contact offset, as game engines keep one).
constexpr float kTouchDistance = 0.01f;
constexpr int kExitGraceSteps = 2;
// Lower bound for half extents, radii and capsule lengths, so that a zero or broken size still
// gives a shape with some volume.
constexpr float kMinExtent = 1e-4f;
// Mass must stay above zero, because Bullet takes a mass of 0 to mean an immovable body.
constexpr float kMinMass = 1e-7f;
constexpr float kMaxMass = 1e9f;
// What a Bullet object's user index says its user pointer is.
constexpr int kBodyObject = 1;
constexpr int kColliderObject = 2;

const PhysicMaterial kDefaultMaterial{};

btVector3 toBt(Vec3 v) { return btVector3(v.x, v.y, v.z); }
Vec3 toVec(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
btQuaternion toBt(Quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
// The argument order differs: glm's constructor takes w first, Bullet's takes it last.
Quat toQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

bool finite(float f) { return std::isfinite(f); }
bool finite(Vec3 v) { return finite(v.x) && finite(v.y) && finite(v.z); }
bool finite(Quat q) { return finite(q.x) && finite(q.y) && finite(q.z) && finite(q.w); }

struct Pose {
  Vec3 p{0.0f};
  Quat q = identityQuat();
};

// Reads b as a pose given in a's frame and returns it in the frame a is given in. Normalising
// stops rounding errors from building up over repeated products.
Pose compose(const Pose& a, const Pose& b) { return {a.p + a.q * b.p, glm::normalize(a.q * b.q)}; }
Pose inverse(const Pose& a) {
  const Quat qi = glm::conjugate(a.q);
  return {qi * (-a.p), qi};
}
Pose translation(Vec3 v) { return {v, identityQuat()}; }
btTransform toBt(const Pose& p) { return btTransform(toBt(p.q), toBt(p.p)); }
Pose toPose(const btTransform& t) {
  return {toVec(t.getOrigin()), glm::normalize(toQuat(t.getRotation()))};
}
Pose objectPose(const Transform& t) { return {t.position(), t.rotation()}; }

// The absolute value matters because q and -q are the same rotation. The tolerances are 1e-5 in
// position and roughly 0.05 degrees in angle, so rounding alone does not count as a move.
bool samePose(const Pose& a, const Pose& b) {
  const float d = glm::length(a.p - b.p);
  const float dq = std::abs(glm::dot(a.q, b.q));
  return d < 1e-5f && dq > 1.0f - 1e-7f;
}

float combine(float a, float b, CombineMode mode) {
  switch (mode) {
    case CombineMode::Average:
      return 0.5f * (a + b);
    case CombineMode::Minimum:
      return std::min(a, b);
    case CombineMode::Multiply:
      return a * b;
    case CombineMode::Maximum:
      return std::max(a, b);
  }
  // Reached only by a value outside the enumeration; it averages.
  return 0.5f * (a + b);
}

// When two materials ask for different modes, the one with the higher enum value wins, so the
// order of CombineMode's values matters here.
CombineMode stronger(CombineMode a, CombineMode b) {
  return static_cast<int>(a) > static_cast<int>(b) ? a : b;
}

}  // namespace

struct BodyState;

// A collider in the world, in one of two forms. A solid one on a body has its shape inside the
// body's compound and no object of its own; a trigger or a static collider has its own collision
// object.
struct ColliderState {
  Collider* owner = nullptr;
  WorldImpl* world = nullptr;
  // Handed out in rising order and used to order the two sides of a contact, so a pair looks the
  // same whichever way round Bullet reports it.
  uint32_t id = 0;
  // Bullet holds only raw pointers to this shape, so the collider must be detached before it is
  // replaced or freed.
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // a static collider, or a trigger riding on a body
  BodyState* body = nullptr;
  Pose inBody;  // the collider's frame relative to the body object's frame
  // Settings the shape was built from.
  Collider::ShapeParams params;
  Vec3 center{0.0f};
  Vec3 scale{1.0f};
  bool trigger = false;
  // The collider's weight in the body's centre of mass and inertia; filled in by buildShape.
  float volume = 0.0f;
};

// The run-time side of an enabled Rigidbody. It owns the Bullet body and the compound shape, but
// only points to its colliders, which the world owns.
struct BodyState {
  Rigidbody* owner = nullptr;
  WorldImpl* world = nullptr;
  // Registration number; it settles the write order between bodies at the same depth.
  uint32_t order = 0;
  int depth = 0;
  std::unique_ptr<btCompoundShape> shape;
  std::unique_ptr<btRigidBody> body;
  std::vector<ColliderState*> solids;    // children of the compound shape
  std::vector<ColliderState*> triggers;  // own collision objects that follow the body
  Vec3 com{0.0f};                        // applied centre of mass, object frame
  Vec3 autoCom{0.0f};
  // Goes up whenever com changes, which tells the joints that their frames in Bullet are out of
  // date.
  uint32_t comRevision = 0;
  // Object poses before and after the last step; renderPosition and renderRotation blend between
  // them.
  Pose prevPose, curPose;
  Vec3 preStepVelocity{0.0f};
  // Sums of Acceleration-mode calls, turned into velocity by the next prepareBody and then
  // cleared.
  Vec3 pendingLinearAccel{0.0f}, pendingAngularAccel{0.0f};
  bool movedKinematic = false;  // movePosition since the last step: the step writes the pose back
  // This and the two factors below hold what Bullet was last given, so prepareBody passes on only
  // real changes.
  Vec3 gravityApplied{0.0f};
  Vec3 linearFactor{1.0f};
  Vec3 angularFactor{1.0f};
  bool ccd = false;

  Pose comPose() const { return toPose(body->getWorldTransform()); }
  // Steps back from the centre of mass to the object's origin: with com (0, 1, 0), no rotation and
  // Bullet's body at (0, 5, 0), the object is at (0, 4, 0).
  Pose objPose() const {
    const Pose c = comPose();
    return {c.p - c.q * com, c.q};
  }
  bool dynamic() const { return !owner->isKinematic(); }
};

// Joint limits after clean-up, in degrees, kept together so that one comparison shows whether
// Bullet needs new values.
struct JointSettings {
  float lo = 0, hi = 0, swing1 = 0, swing2 = 0, twistBounce = 0, swing1Bounce = 0, swing2Bounce = 0;
  float erp = 0, cfm = 0;
  bool operator==(const JointSettings&) const = default;
};

// Exists while the joint component is enabled. The constraint comes and goes within that time, as
// the bodies it needs enter and leave the world.
struct JointState {
  CharacterJoint* owner = nullptr;
  WorldImpl* world = nullptr;
  std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
  BodyState* part = nullptr;
  BodyState* connected = nullptr;  // null: the world
  // Compared with the component's connectedBody to notice that another body has been chosen.
  Rigidbody* builtFor = nullptr;   // the connected body the joint was built for
  Pose frameInPart;                // joint frame in the part object's frame
  Pose frameInConnected;           // ... in the connected object's frame, or in the world
  uint32_t partComRevision = 0, connectedComRevision = 0;
  JointSettings applied;
  bool hasApplied = false;
};

namespace {

struct Side {
  BodyState* body = nullptr;
  bool trigger = false;
  bool valid = false;
};

// Tells from the user index what the user pointer holds. A body's own object holds solid colliders
// only, so it does not count as a trigger; an unknown object gives an invalid side.
Side sideOf(const btCollisionObject* o) {
  if (!o) return {};
  if (o->getUserIndex() == kBodyObject)
    return {static_cast<BodyState*>(o->getUserPointer()), false, true};
  if (o->getUserIndex() == kColliderObject) {
    const auto* cs = static_cast<const ColliderState*>(o->getUserPointer());
    return {cs->body, cs->trigger, true};
  }
  return {};
}

bool isDynamic(const BodyState* b) { return b && b->dynamic(); }

// The pairs a game engine reports: at least one body; never two parts of one body; solid pairs
// need a dynamic body (kinematic and static do not touch), triggers take any body.
bool pairAllowed(const Side& a, const Side& b) {
  if (!a.valid || !b.valid) return false;
  if (!a.body && !b.body) return false;
  if (a.body == b.body) return false;
  // Group 0 means no group: two bodies in group 3 pass through each other, two in group 0 do not.
  // This holds for their triggers too.
  if (a.body && b.body && a.body->owner->collisionGroup() != 0 &&
      a.body->owner->collisionGroup() == b.body->owner->collisionGroup())
    return false;
  if (a.trigger || b.trigger) return true;
  return isDynamic(a.body) || isDynamic(b.body);
}

// Bullet asks this when the boxes of two objects begin to overlap, not at every step. A change
// that alters the answer therefore has to take the body out of the world and put it back.
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    return pairAllowed(sideOf(static_cast<const btCollisionObject*>(p0->m_clientObject)),
                       sideOf(static_cast<const btCollisionObject*>(p1->m_clientObject)));
  }
};

// For a compound, the wrapper holds the child shape that was hit, and buildShape stored the
// collider in its user pointer. Without a collider or a material the default applies.
const PhysicMaterial& materialOf(const btCollisionObjectWrapper* w) {
  const btCollisionShape* s = w ? w->getCollisionShape() : nullptr;
  const auto* cs = s ? static_cast<const ColliderState*>(s->getUserPointer()) : nullptr;
  if (cs && cs->owner && cs->owner->material) return *cs->owner->material;
  return kDefaultMaterial;
}

// Runs for every contact point Bullet adds or refreshes, so a material's change shows at once.
bool onContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                    const btCollisionObjectWrapper* w1, int, int) {
  const PhysicMaterial& m0 = materialOf(w0);
  const PhysicMaterial& m1 = materialOf(w1);
  const float friction = combine(m0.dynamicFriction, m1.dynamicFriction,
                                 stronger(m0.frictionCombine, m1.frictionCombine));
  const float bounce =
      combine(m0.bounciness, m1.bounciness, stronger(m0.bounceCombine, m1.bounceCombine));
  // Broken material values must not reach the solver: friction falls back to 0.6 and is kept from
  // going negative, bounce falls back to 0 and is held within 0 to 1.
  cp.m_combinedFriction = finite(friction) ? std::max(0.0f, friction) : 0.6f;
  cp.m_combinedRestitution = finite(bounce) ? std::clamp(bounce, 0.0f, 1.0f) : 0.0f;
  return true;
}

// One contact point before sorting. The key groups points by collider pair; seq keeps the order in
// which Bullet listed them within a pair.
struct RawPoint {
  uint64_t key;
  uint32_t seq;
  ColliderState* a;
  ColliderState* b;
  bool trigger;
  ContactPoint cp;
};

}  // namespace

// Tells the contact tracker which types and callbacks to use; the callbacks stand in the order
// enter, stay, exit.
struct ContactKinds {
  using State = ColliderState;
  using Point = ContactPoint;
  using Velocity = Vec3;
  using Collision = tv::Collision;
  using ColliderT = Collider;
  using BodyT = Rigidbody;
  static constexpr void (Component::*onCollision[3])(const Collision&) = {
      &Component::onCollisionEnter, &Component::onCollisionStay, &Component::onCollisionExit};
  static constexpr void (Component::*onTrigger[3])(Collider&) = {
      &Component::onTriggerEnter, &Component::onTriggerStay, &Component::onTriggerExit};
};

// Owns the Bullet world and all states registered with it. Bullet keeps raw pointers to the
// shapes, objects, bodies and constraints in these states, so they leave the Bullet world before
// they are freed.
struct WorldImpl {
  WorldImpl();
  ~WorldImpl();

  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  // Uses the four objects above, so it must be destroyed before them.
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  PairFilter filter;
  Vec3 gravity{0.0f, -9.81f, 0.0f};

  std::vector<std::unique_ptr<BodyState>> bodies;  // registration order
  std::vector<BodyState*> writeOrder;              // parents before children
  std::vector<std::unique_ptr<ColliderState>> colliders;
  std::vector<std::unique_ptr<JointState>> joints;
  uint32_t nextColliderId = 1;
  uint32_t nextBodyOrder = 1;

  std::vector<RawPoint> raw;  // this step's contact points, reused from step to step
  ContactTracker<ContactKinds> contacts{kExitGraceSteps};

  // Bodies.
  BodyState* addBody(Rigidbody& rb);
  void removeBody(BodyState* bs, bool rehome = true);
  BodyState* bodyOn(const GameObject& go, const BodyState* exclude = nullptr) const;
  BodyState* findBodyFor(const GameObject& go) const;
  void gatherColliders(GameObject& go, BodyState* bs, bool root);
  void updateMass(BodyState& bs);
  void applyMassProps(BodyState& bs);
  void setCom(BodyState& bs, Vec3 com);
  void applyGravity(BodyState& bs);
  void switchKinematic(BodyState& bs);
  void refilter(BodyState& bs);
  void teleport(BodyState& bs, const Pose& pose);
  void moveKinematic(BodyState& bs, const Pose& pose);
  void updateFollowers(BodyState& bs);
  void prepareBody(BodyState& bs, float dt);
  void finishBody(BodyState& bs);
  void sortWriteOrder();

  // Colliders.
  ColliderState* addCollider(Collider& c);
  void removeCollider(ColliderState* cs, bool notify);
  void buildShape(ColliderState& cs);
  void attach(ColliderState& cs, BodyState* bs);
  void detach(ColliderState& cs, bool updateBodyMass = true);
  void updateColliderPose(ColliderState& cs);
  Pose colliderWorldPose(const ColliderState& cs) const;
  ColliderState* resolve(const btCollisionObject* o, int childIndex) const;

  // Joints.
  JointState* addJoint(CharacterJoint& j);
  void removeJoint(JointState* js);
  void buildPendingJoints();
  void buildJoint(JointState& js, BodyState* part, BodyState* connected);
  void tearDownJoint(JointState& js);
  void tearDownJointsOf(const BodyState* bs);
  void applyJoint(JointState& js);

  // Steps and contacts.
  void syncTransforms();
  void step(float dt);
  void dispatchContacts();
  void collectContacts();
};

// ---- world ------------------------------------------------------------------------------------

WorldImpl::WorldImpl() {
  config = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
  broadphase = std::make_unique<btDbvtBroadphase>();
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                    solver.get(), config.get());
  world->setGravity(toBt(gravity));
  world->setForceUpdateAllAabbs(false);  // statics update their boxes only when moved
  world->getPairCache()->setOverlapFilterCallback(&filter);
  world->getSolverInfo().m_numIterations = 10;
  // This hook is global to Bullet, not part of the world. It runs only for objects flagged
  // CF_CUSTOM_MATERIAL_CALLBACK, which is why bodies and collider objects both set that flag.
  gContactAddedCallback = &onContactAdded;
}

// Takes things down in order of dependence: constraints point to bodies, and collider shapes sit
// in the bodies' compounds. Clearing state_ lets components that outlive the world find that they
// have no state.
WorldImpl::~WorldImpl() {
  for (auto& js : joints) {
    tearDownJoint(*js);
    js->owner->state_.set(nullptr);
  }
  joints.clear();
  for (auto& cs : colliders) {
    detach(*cs, false);
    cs->owner->state_.set(nullptr);
  }
  colliders.clear();
  contacts.forgetAll();
  for (auto& bs : bodies) {
    world->removeRigidBody(bs->body.get());
    bs->owner->state_.set(nullptr);
  }
  bodies.clear();
  // Reset by hand while the pair filter still exists; as a later member, the filter would
  // otherwise be destroyed before the world that points to it.
  world.reset();
}

// ---- bodies -----------------------------------------------------------------------------------

BodyState* WorldImpl::bodyOn(const GameObject& go, const BodyState* exclude) const {
  // A Rigidbody without a state, such as a disabled one, is passed over, so its colliders look
  // further up for a body.
  for (const auto& c : go.components()) {
    if (auto* rb = dynamic_cast<Rigidbody*>(c.get())) {
      BodyState* bs = rb->state_.get();
      if (bs && bs != exclude) return bs;
    }
  }
  return nullptr;
}

BodyState* WorldImpl::findBodyFor(const GameObject& go) const {
  // Starts at the object itself, so the nearest body wins.
  for (const GameObject* o = &go; o; o = o->parent())
    if (BodyState* bs = bodyOn(*o)) return bs;
  return nullptr;
}

BodyState* WorldImpl::addBody(Rigidbody& rb) {
  // One body per object. A second Rigidbody keeps an empty state_ and behaves as if it were not in
  // the world.
  if (bodyOn(rb.gameObject())) {
    logLine("Rigidbody on '" + rb.gameObject().name() + "' ignored: the object already has one");
    return nullptr;
  }
  auto owned = std::make_unique<BodyState>();
  BodyState& bs = *owned;
  bs.owner = &rb;
  bs.world = this;
  bs.order = nextBodyOrder++;
  bs.shape = std::make_unique<btCompoundShape>(false);
  const Pose pose = objectPose(rb.transform());
  // There is no motion state, since poses are copied by hand in finishBody. The inertia given here
  // only holds the place until applyMassProps.
  btRigidBody::btRigidBodyConstructionInfo info(rb.mass_, nullptr, bs.shape.get(),
                                                btVector3(1, 1, 1));
  info.m_linearDamping = 0;  // drag is applied the engine's way in prepareBody
  info.m_angularDamping = 0;
  info.m_startWorldTransform = toBt(pose);
  bs.body = std::make_unique<btRigidBody>(info);
  btRigidBody& b = *bs.body;
  b.setUserPointer(&bs);
  b.setUserIndex(kBodyObject);
  b.setCollisionFlags(b.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  // Without this flag addRigidBody would give the body the world's gravity and override
  // useGravity.
  b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  b.setActivationState(DISABLE_DEACTIVATION);  // no sleeping: the same inputs give the same match
  b.setSleepingThresholds(0, 0);
  bs.prevPose = bs.curPose = pose;
  bodies.push_back(std::move(owned));
  writeOrder.push_back(&bs);
  rb.state_.set(&bs);
  // Must come before addRigidBody, which treats a body differently depending on its static and
  // kinematic flags.
  applyMassProps(bs);
  world->addRigidBody(&b);
  gatherColliders(rb.gameObject(), &bs, true);
  // Attaching solids already does this, but a body without any still needs its explicitly set
  // centre of mass.
  updateMass(bs);
  return &bs;
}

void WorldImpl::gatherColliders(GameObject& go, BodyState* bs, bool root) {
  if (!root && bodyOn(go)) return;  // a body further down keeps its own colliders
  for (const auto& c : go.components()) {
    auto* col = dynamic_cast<Collider*>(c.get());
    ColliderState* cs = col ? col->state_.get() : nullptr;
    if (cs && cs->body != bs) {
      // Detaching also gives the body that held the collider until now a new mass distribution.
      detach(*cs);
      attach(*cs, bs);
    }
  }
  for (Transform* child : go.transform().children())
    gatherColliders(child->gameObject(), bs, false);
}

// The order matters. Constraints go while the Bullet body still exists, and state_ is cleared
// before the colliders look for a new home, or they would find this body again. With rehome false
// they become static without a search through the objects above.
void WorldImpl::removeBody(BodyState* bs, bool rehome) {
  tearDownJointsOf(bs);
  world->removeRigidBody(bs->body.get());
  // Copied because detach removes entries from both lists.
  std::vector<ColliderState*> moved = bs->solids;
  moved.insert(moved.end(), bs->triggers.begin(), bs->triggers.end());
  for (ColliderState* cs : moved) detach(*cs, false);
  bs->owner->state_.set(nullptr);
  std::erase(writeOrder, bs);
  // Frees the state, so bs must not be used below this line.
  std::erase_if(bodies, [&](const auto& u) { return u.get() == bs; });
  // Its colliders now belong to a body further up, or stand still.
  for (ColliderState* cs : moved)
    attach(*cs, rehome ? findBodyFor(cs->owner->gameObject()) : nullptr);
}

void WorldImpl::updateMass(BodyState& bs) {
  const Rigidbody& rb = *bs.owner;
  float totalVolume = 0.0f;
  Vec3 centroid(0.0f);
  for (const ColliderState* cs : bs.solids) {
    totalVolume += cs->volume;
    // inBody.p already includes the collider's centre offset. A volume of 1 at x = 0 and one of 3
    // at x = 4 put the centre at 12 / 4 = 3.
    centroid += cs->volume * cs->inBody.p;
  }
  bs.autoCom = totalVolume > 0.0f ? centroid / totalVolume : Vec3(0.0f);
  // Comes before applyMassProps, which measures the inertia about bs.com.
  setCom(bs, rb.autoCenterOfMass_ ? bs.autoCom : rb.centerOfMass_);
  applyMassProps(bs);
}

void WorldImpl::applyMassProps(BodyState& bs) {
  const Rigidbody& rb = *bs.owner;
  btRigidBody& b = *bs.body;
  // Starts from the present flags without the static and kinematic bits, so the material callback
  // flag is kept.
  int flags = b.getCollisionFlags() &
              ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
  if (rb.kinematic_) {
    b.setMassProps(0, btVector3(0, 0, 0));
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;  // setMassProps(0) would make it static
  } else {
    // Inertia about the centre of mass from the colliders, each weighted by its volume.
    float totalVolume = 0.0f;
    for (const ColliderState* cs : bs.solids) totalVolume += cs->volume;
    Vec3 inertia(0.0f);
    if (totalVolume > 0.0f) {
      for (const ColliderState* cs : bs.solids) {
        // Each solid gets the share of the mass that its volume has in the total: 10 kg over
        // volumes 1 and 4 gives 2 kg and 8 kg.
        const float m = rb.mass_ * cs->volume / totalVolume;
        btVector3 local;
        cs->shape->calculateLocalInertia(m, local);
        const glm::mat3 r = glm::mat3_cast(cs->inBody.q);
        const Vec3 d = cs->inBody.p - bs.com;
        for (int k = 0; k < 3; ++k) {
          // Turns the shape's own inertia into the object's axes. r[j][k] is column j, row k, and
          // only the diagonal of the result is kept, as that is what Bullet takes.
          for (int j = 0; j < 3; ++j) inertia[k] += r[j][k] * r[j][k] * local[j];
          // Parallel axis term: 2 kg at d = (3, 0, 0) adds nothing about x and 2 * 9 = 18 about y
          // and z.
          inertia[k] += m * (glm::dot(d, d) - d[k] * d[k]);
        }
      }
    } else {
      inertia = Vec3(0.1f * rb.mass_);  // a body without colliders spins like a small ball
    }
    // Bullet reads an inertia of 0 as unable to turn about that axis, so a small floor is kept.
    inertia = glm::max(inertia, Vec3(1e-6f * rb.mass_ + 1e-9f));
    b.setMassProps(rb.mass_, toBt(inertia));
  }
  // Set after setMassProps, which changes the static flag itself.
  b.setCollisionFlags(flags);
  b.updateInertiaTensor();
  // Bullet stores gravity as a force, mass times acceleration, so it is set again to match the new
  // mass.
  applyGravity(bs);
}

// Moves the centre of mass without moving the object: children, Bullet's transform and the
// velocity are all shifted to fit.
void WorldImpl::setCom(BodyState& bs, Vec3 com) {
  if (com == bs.com) return;
  btRigidBody& b = *bs.body;
  // Read while bs.com still holds the old centre, because objPose depends on it.
  const Pose obj = bs.objPose();
  // The velocity belongs to the old centre; the new one moves by the spin as well.
  const Vec3 shift = obj.q * (com - bs.com);
  // A spin of 2 rad/s about z and a shift of 1 along x add 2 to the velocity along y.
  b.setLinearVelocity(b.getLinearVelocity() + b.getAngularVelocity().cross(toBt(shift)));
  bs.com = com;
  const int n = bs.shape->getNumChildShapes();
  for (int i = 0; i < n; ++i) {
    const auto* cs =
        static_cast<const ColliderState*>(bs.shape->getChildShape(i)->getUserPointer());
    // Only the last child has the compound's bounds worked out again; doing so for every child
    // would repeat the same work.
    bs.shape->updateChildTransform(i, toBt(compose(translation(-com), cs->inBody)), i == n - 1);
  }
  const btTransform x = toBt(compose(obj, translation(com)));
  b.setWorldTransform(x);
  // Bullet derives a kinematic body's velocity from the difference between these two transforms.
  // Setting only one would make the new centre look like motion.
  b.setInterpolationWorldTransform(x);
  b.updateInertiaTensor();
  ++bs.comRevision;
}

void WorldImpl::applyGravity(BodyState& bs) {
  const Vec3 g = bs.owner->useGravity ? gravity : Vec3(0.0f);
  bs.body->setGravity(toBt(g));
  bs.gravityApplied = g;
}

void WorldImpl::refilter(BodyState& bs) {
  // Out and back in: the broadphase drops the body's pairs and asks the filter again.
  world->removeRigidBody(bs.body.get());
  world->addRigidBody(bs.body.get());
}

void WorldImpl::switchKinematic(BodyState& bs) {
  btRigidBody& b = *bs.body;
  // Out and back in, so the broadphase sorts its pairs again under the new rules.
  world->removeRigidBody(&b);
  // Done while the body is out of the world, so that it is added again under its new flags.
  applyMassProps(bs);
  b.setLinearVelocity(btVector3(0, 0, 0));
  b.setAngularVelocity(btVector3(0, 0, 0));
  b.setInterpolationLinearVelocity(btVector3(0, 0, 0));
  b.setInterpolationAngularVelocity(btVector3(0, 0, 0));
  b.setInterpolationWorldTransform(b.getWorldTransform());
  // Forces and accelerations gathered before the switch must not act after it.
  b.clearForces();
  bs.pendingLinearAccel = bs.pendingAngularAccel = Vec3(0.0f);
  bs.movedKinematic = false;
  world->addRigidBody(&b);
  b.setActivationState(DISABLE_DEACTIVATION);
}

// Puts the body in a new place without the jump counting as motion; the velocity it already has is
// kept.
void WorldImpl::teleport(BodyState& bs, const Pose& pose) {
  btRigidBody& b = *bs.body;
  const btTransform x = toBt(compose(pose, translation(bs.com)));
  b.setWorldTransform(x);
  b.setInterpolationWorldTransform(x);
  b.updateInertiaTensor();
  // Refreshes the broadphase box at once, so a raycast before the next step finds the body in its
  // new place.
  world->updateSingleAabb(&b);
  // Both poses are set, or rendering would sweep the body from the old place to the new one.
  bs.prevPose = bs.curPose = pose;
  updateFollowers(bs);
}

void WorldImpl::moveKinematic(BodyState& bs, const Pose& pose) {
  // Only the target: Bullet derives the body's velocity from the last step's pose.
  bs.body->setWorldTransform(toBt(compose(pose, translation(bs.com))));
  updateFollowers(bs);
}

// Triggers on a body are separate collision objects that Bullet does not move with it, so they are
// placed again after the body's pose changes.
void WorldImpl::updateFollowers(BodyState& bs) {
  if (bs.triggers.empty()) return;
  const Pose obj = bs.objPose();
  for (ColliderState* cs : bs.triggers)
    cs->object->setWorldTransform(toBt(compose(obj, cs->inBody)));
}

// Brings the component's fields into Bullet just before the step. The order shapes the result:
// drag first, then pending accelerations, then the velocity is recorded for the contacts.
void WorldImpl::prepareBody(BodyState& bs, float dt) {
  Rigidbody& rb = *bs.owner;
  btRigidBody& b = *bs.body;
  bs.prevPose = bs.curPose;
  const Vec3 g = rb.useGravity ? gravity : Vec3(0.0f);
  if (g != bs.gravityApplied) applyGravity(bs);
  const Vec3 factor(rb.freezeRotationX ? 0.0f : 1.0f, rb.freezeRotationY ? 0.0f : 1.0f,
                    rb.freezeRotationZ ? 0.0f : 1.0f);
  if (factor != bs.angularFactor) {
    // A factor of 0 takes the axis out of the response to torques and impulses; 1 leaves it in.
    b.setAngularFactor(toBt(factor));
    bs.angularFactor = factor;
  }
  const Vec3 linear(rb.freezePositionX ? 0.0f : 1.0f, rb.freezePositionY ? 0.0f : 1.0f,
                    rb.freezePositionZ ? 0.0f : 1.0f);
  if (linear != bs.linearFactor) {
    b.setLinearFactor(toBt(linear));
    bs.linearFactor = linear;
  }
  if (rb.continuousCollision != bs.ccd) {
    bs.ccd = rb.continuousCollision;
    btVector3 lo, hi;
    bs.shape->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 ext = (hi - lo) * 0.5f;
    // Sized by the thinnest side: with a smallest half extent of 0.5, sweeping starts above 0.25
    // of motion per step and uses a sphere of radius 0.4. A threshold of 0 turns it off.
    const float r = std::max(kMinExtent, std::min({ext.x(), ext.y(), ext.z()}));
    b.setCcdMotionThreshold(bs.ccd ? r * 0.5f : 0.0f);
    b.setCcdSweptSphereRadius(bs.ccd ? r * 0.8f : 0.0f);
  }
  if (!rb.kinematic_) {
    btVector3 v = b.getLinearVelocity();
    btVector3 w = b.getAngularVelocity();
    const float drag = finite(rb.drag) ? std::max(0.0f, rb.drag) : 0.0f;
    const float angularDrag = finite(rb.angularDrag) ? std::max(0.0f, rb.angularDrag) : 0.0f;
    // Drag 2 with a step of 0.02 s keeps 0.96 of the speed. The clamp stops a large drag from
    // reversing the motion; once drag * dt reaches 1 the body halts.
    v *= std::max(0.0f, 1.0f - drag * dt);
    w *= std::max(0.0f, 1.0f - angularDrag * dt);
    // An acceleration of 10 over 0.02 s adds 0.2. The linear factor keeps frozen axes out of it.
    v += toBt(bs.pendingLinearAccel * dt) * b.getLinearFactor();
    w += toBt(bs.pendingAngularAccel * dt) * b.getAngularFactor();
    b.setLinearVelocity(v);
    b.setAngularVelocity(w);
  }
  // Also cleared for kinematic bodies, so nothing is left over for a later step.
  bs.pendingLinearAccel = bs.pendingAngularAccel = Vec3(0.0f);
  // The solver is about to change this velocity, and callbacks need the speed at which the bodies
  // met.
  bs.preStepVelocity = toVec(b.getLinearVelocity());
}

void WorldImpl::finishBody(BodyState& bs) {
  Rigidbody& rb = *bs.owner;
  btRigidBody& b = *bs.body;
  const Pose pose = bs.objPose();
  if (!finite(pose.p) || !finite(pose.q)) return;  // never hand a broken pose to the scene
  bs.curPose = pose;
  if (!rb.kinematic_) {
    const float maxW = finite(rb.maxAngularVelocity) ? std::max(0.0f, rb.maxAngularVelocity) : 0.0f;
    const btVector3 w = b.getAngularVelocity();
    const float mag = w.length();
    // Scales the spin and keeps its axis: 10 rad/s with a limit of 7 is multiplied by 0.7.
    if (mag > maxW) b.setAngularVelocity(mag > 0 ? w * (maxW / mag) : btVector3(0, 0, 0));
    rb.transform().setWorldPoseFromPhysics(pose.p, pose.q);
  } else if (bs.movedKinematic) {
    // A kinematic body writes its transform only after movePosition or moveRotation; otherwise the
    // transform leads and the body follows.
    rb.transform().setWorldPoseFromPhysics(pose.p, pose.q);
    bs.movedKinematic = false;
  }
  updateFollowers(bs);
}

// Writing a parent's world pose carries its children along, so parents must be written first and a
// child's own body has the last word. The depth is counted anew because objects can be reparented
// between steps.
void WorldImpl::sortWriteOrder() {
  for (BodyState* bs : writeOrder) {
    int d = 0;
    for (const Transform* t = bs->owner->transform().parent(); t; t = t->parent()) ++d;
    bs->depth = d;
  }
  // Nearly sorted from the last step: insertion sort, no allocation.
  for (size_t i = 1; i < writeOrder.size(); ++i) {
    BodyState* x = writeOrder[i];
    size_t j = i;
    while (j > 0 &&
           (writeOrder[j - 1]->depth > x->depth ||
            (writeOrder[j - 1]->depth == x->depth && writeOrder[j - 1]->order > x->order))) {
      writeOrder[j] = writeOrder[j - 1];
      --j;
    }
    writeOrder[j] = x;
  }
}

// ---- colliders --------------------------------------------------------------------------------

ColliderState* WorldImpl::addCollider(Collider& c) {
  auto owned = std::make_unique<ColliderState>();
  ColliderState& cs = *owned;
  cs.owner = &c;
  cs.world = this;
  cs.id = nextColliderId++;
  cs.params = c.shapeParams();
  cs.center = c.center;
  cs.scale = c.transform().lossyScale();
  cs.trigger = c.isTrigger;
  buildShape(cs);
  colliders.push_back(std::move(owned));
  contacts.track(cs);
  c.state_.set(&cs);
  attach(cs, findBodyFor(c.gameObject()));
  return &cs;
}

void WorldImpl::buildShape(ColliderState& cs) {
  const Collider::ShapeParams& p = cs.params;
  // A mirrored object has a negative scale; shapes need its size only, and a non-finite scale
  // counts as 1.
  const Vec3 s = glm::abs(finite(cs.scale) ? cs.scale : Vec3(1.0f));
  auto extent = [](float v) { return finite(v) ? std::max(kMinExtent, std::abs(v)) : kMinExtent; };
  switch (p.kind) {
    case Collider::ShapeParams::Box: {
      // Bullet takes half extents: size 2 at scale 3 gives 2 * 3 * 0.5 = 3.
      const Vec3 half(extent(p.size.x * s.x * 0.5f), extent(p.size.y * s.y * 0.5f),
                      extent(p.size.z * s.z * 0.5f));
      auto box = std::make_unique<btBoxShape>(toBt(half));
      // The default rounding of 4 cm would swallow small boxes.
      box->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
      cs.volume = 8.0f * half.x * half.y * half.z;
      cs.shape = std::move(box);
      break;
    }
    case Collider::ShapeParams::Sphere: {
      // A sphere cannot stretch, so the largest scale factor sets its radius.
      const float r = extent(p.radius * std::max({s.x, s.y, s.z}));
      cs.shape = std::make_unique<btSphereShape>(r);
      cs.volume = 4.0f / 3.0f * kPi * r * r * r;
      break;
    }
    case Collider::ShapeParams::Capsule: {
      // 0, 1 and 2 stand for x, y and z; any other value is taken as y.
      const int d = (p.direction >= 0 && p.direction <= 2) ? p.direction : 1;
      // The thickness follows the larger scale of the two axes across the capsule: for d = 1 these
      // are z and x.
      const float radial = std::max(s[(d + 1) % 3], s[(d + 2) % 3]);
      const float r = extent(p.radius * radial);
      const float len = extent(p.height * s[d]);
      // The height includes both round ends, while Bullet wants only the straight part: height 2
      // with radius 0.5 leaves 1. When the height is at most the diameter, 0 is left and the
      // capsule is a ball.
      const float cylinder = std::max(0.0f, len - 2.0f * r);
      if (d == 0)
        cs.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
      else if (d == 2)
        cs.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
      else
        cs.shape = std::make_unique<btCapsuleShape>(r, cylinder);
      cs.volume = kPi * r * r * cylinder + 4.0f / 3.0f * kPi * r * r * r;
      break;
    }
  }
  // resolve and materialOf find the collider through this pointer, also when the shape sits inside
  // a compound.
  cs.shape->setUserPointer(&cs);
}

Pose WorldImpl::colliderWorldPose(const ColliderState& cs) const {
  const Vec3 c = finite(cs.center) ? cs.center : Vec3(0.0f);
  // The centre keeps the sign of the scale, so a mirrored object mirrors its collider's position.
  return compose(objectPose(cs.owner->transform()), translation(c * cs.scale));
}

void WorldImpl::attach(ColliderState& cs, BodyState* bs) {
  cs.body = bs;
  const Pose worldPose = colliderWorldPose(cs);
  if (bs && !cs.trigger) {
    cs.inBody = compose(inverse(objectPose(bs->owner->transform())), worldPose);
    bs->solids.push_back(&cs);
    // Children of the compound are placed relative to the centre of mass, hence the shift by -com.
    // updateMass may then move that centre and all the children with it.
    bs->shape->addChildShape(toBt(compose(translation(-bs->com), cs.inBody)), cs.shape.get());
    updateMass(*bs);
    return;
  }
  auto o = std::make_unique<btCollisionObject>();
  o->setCollisionShape(cs.shape.get());
  o->setUserPointer(&cs);
  o->setUserIndex(kColliderObject);
  int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  // Contacts are still found for a trigger, but the solver does not push anything apart.
  if (cs.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (bs) {
    // A trigger on a body rides along as its own object: the solver must not push it.
    cs.inBody = compose(inverse(objectPose(bs->owner->transform())), worldPose);
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    o->setCollisionFlags(flags);
    o->setActivationState(DISABLE_DEACTIVATION);
    // Uses the pose Bullet has for the body, which may differ from the transform until the next
    // sync.
    o->setWorldTransform(toBt(compose(bs->objPose(), cs.inBody)));
    bs->triggers.push_back(&cs);
  } else {
    cs.inBody = Pose{};
    flags |= btCollisionObject::CF_STATIC_OBJECT;
    o->setCollisionFlags(flags);
    o->setActivationState(ISLAND_SLEEPING);  // its box is refreshed only when it is moved
    o->setWorldTransform(toBt(worldPose));
  }
  cs.object = std::move(o);
  // The world keeps only the raw pointer; cs.object owns the object until detach takes it out
  // again.
  world->addCollisionObject(cs.object.get());
}

// Works from what the collider actually has and not from its trigger setting, and can be called on
// a collider that is already detached. Pass false for updateBodyMass when the body is on its way
// out.
void WorldImpl::detach(ColliderState& cs, bool updateBodyMass) {
  if (cs.object) {
    world->removeCollisionObject(cs.object.get());
    cs.object.reset();
  }
  if (BodyState* bs = cs.body) {
    if (std::find(bs->solids.begin(), bs->solids.end(), &cs) != bs->solids.end()) {
      bs->shape->removeChildShape(cs.shape.get());
      std::erase(bs->solids, &cs);
      if (updateBodyMass) updateMass(*bs);
    }
    std::erase(bs->triggers, &cs);
    cs.body = nullptr;
  }
}

void WorldImpl::updateColliderPose(ColliderState& cs) {
  const Pose worldPose = colliderWorldPose(cs);
  BodyState* bs = cs.body;
  if (!bs) {
    cs.object->setWorldTransform(toBt(worldPose));
    // The world was told not to refresh the boxes of static objects, so a moved one has to ask for
    // it.
    world->updateSingleAabb(cs.object.get());
    return;
  }
  const Pose inBody = compose(inverse(objectPose(bs->owner->transform())), worldPose);
  // A collider that only moved along with its body has the same relative pose, which saves working
  // out the mass again.
  if (samePose(inBody, cs.inBody)) return;
  cs.inBody = inBody;
  if (cs.trigger) {
    cs.object->setWorldTransform(toBt(compose(bs->objPose(), cs.inBody)));
    return;
  }
  const int n = bs->shape->getNumChildShapes();
  for (int i = 0; i < n; ++i) {
    if (bs->shape->getChildShape(i) == cs.shape.get())
      bs->shape->updateChildTransform(i, toBt(compose(translation(-bs->com), cs.inBody)));
  }
  // The shifted collider changes the centre of mass and the inertia.
  updateMass(*bs);
}

void WorldImpl::removeCollider(ColliderState* cs, bool notify) {
  // The tracker must let go of the state while it still exists; it is freed a few lines below.
  contacts.forget(*cs, notify);
  detach(*cs);
  cs->owner->state_.set(nullptr);
  std::erase_if(colliders, [&](const auto& u) { return u.get() == cs; });
  // If this was called from inside a contact callback, a delivery is already running and no second
  // one is started within it.
  if (!contacts.delivering()) contacts.deliverNotices();
}

// Finds the collider behind a contact or ray hit. For a body, the child index picks the solid in
// the compound; an index out of range is accepted only when there is a single child and thus no
// doubt.
ColliderState* WorldImpl::resolve(const btCollisionObject* o, int childIndex) const {
  if (!o) return nullptr;
  if (o->getUserIndex() == kColliderObject) return static_cast<ColliderState*>(o->getUserPointer());
  if (o->getUserIndex() != kBodyObject) return nullptr;
  const auto* bs = static_cast<const BodyState*>(o->getUserPointer());
  const int n = bs->shape->getNumChildShapes();
  if (childIndex < 0 || childIndex >= n) {
    if (n != 1) return nullptr;
    childIndex = 0;
  }
  return static_cast<ColliderState*>(bs->shape->getChildShape(childIndex)->getUserPointer());
}

// ---- joints -----------------------------------------------------------------------------------

JointState* WorldImpl::addJoint(CharacterJoint& j) {
  auto owned = std::make_unique<JointState>();
  owned->owner = &j;
  owned->world = this;
  JointState* js = owned.get();
  joints.push_back(std::move(owned));
  j.state_.set(js);
  return js;
}

void WorldImpl::removeJoint(JointState* js) {
  tearDownJoint(*js);
  js->owner->state_.set(nullptr);
  std::erase_if(joints, [&](const auto& u) { return u.get() == js; });
}

void WorldImpl::tearDownJoint(JointState& js) {
  // Bullet must drop its pointer before the constraint is freed.
  if (js.constraint) world->removeConstraint(js.constraint.get());
  js.constraint.reset();
  js.part = js.connected = nullptr;
  js.builtFor = nullptr;
  // Makes the next applyJoint send every limit, since a new constraint knows none of them. The old
  // values in js.applied stay as fallbacks for non-finite settings.
  js.hasApplied = false;
}

// Only the constraints go; the joint states stay registered, so a joint can be built again when
// its body returns.
void WorldImpl::tearDownJointsOf(const BodyState* bs) {
  for (auto& js : joints)
    if (js->constraint && (js->part == bs || js->connected == bs)) tearDownJoint(*js);
}

void WorldImpl::buildPendingJoints() {
  for (auto& js : joints) {
    CharacterJoint& j = *js->owner;
    // The component now names another body, so the constraint is dropped and, if possible, built
    // for the new one below.
    if (js->constraint && j.connectedBody != js->builtFor) tearDownJoint(*js);
    if (js->constraint) continue;
    BodyState* part = bodyOn(j.gameObject());
    if (!part) continue;
    BodyState* connected = nullptr;
    if (j.connectedBody) {
      connected = j.connectedBody->state_.get();
      if (!connected || connected == part) continue;  // waits until the other body is in the world
    }
    buildJoint(*js, part, connected);
  }
}

void WorldImpl::buildJoint(JointState& js, BodyState* part, BodyState* connected) {
  const CharacterJoint& j = *js.owner;
  // The twist axis must have unit length; a missing or broken one is replaced by x.
  Vec3 x = finite(j.axis) && glm::length(j.axis) > 1e-6f ? glm::normalize(j.axis) : Vec3(1, 0, 0);
  // Removes the part of the swing axis that lies along x, leaving a right angle: with axis (1, 0,
  // 0) a swing axis of (1, 1, 0) becomes (0, 1, 0).
  Vec3 y = finite(j.swingAxis) ? j.swingAxis - x * glm::dot(x, j.swingAxis) : Vec3(0.0f);
  if (glm::length(y) < 1e-4f) {
    // A swing axis that is missing or parallel to the twist axis leaves nothing to normalise.
    // Crossing with a coordinate axis that is not nearly parallel gives a usable one.
    y = glm::cross(x, std::abs(x.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0));
  }
  y = glm::normalize(y);
  const Vec3 z = glm::cross(x, y);
  const Quat basis = glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
  const Vec3 anchor = finite(j.anchor) ? j.anchor : Vec3(0.0f);
  js.frameInPart = {anchor * j.transform().lossyScale(), basis};
  const Pose frameWorld = compose(part->objPose(), js.frameInPart);
  // Both frames describe the same place at this moment, so the current pose becomes the joint's
  // zero angle.
  js.frameInConnected = connected ? compose(inverse(connected->objPose()), frameWorld) : frameWorld;
  const btTransform fa = toBt(compose(translation(-part->com), js.frameInPart));
  const btTransform fb =
      toBt(connected ? compose(translation(-connected->com), js.frameInConnected) : frameWorld);
  // With no connected body the joint holds on to Bullet's shared immovable body, and
  // frameInConnected is then a world pose.
  btRigidBody& rb = connected ? *connected->body : btTypedConstraint::getFixedBody();
  // Bullet's angles turn B's frame into A's: with the part as A they are the part's turn
  // relative to the connected body.
  js.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(*part->body, rb, fa, fb, RO_XYZ);
  for (int i = 0; i < 3; ++i) {
    // Axes 0 to 2 are the linear ones; equal limits lock them. Axes 3 to 5 are the twist and the
    // two swings, set in applyJoint.
    js.constraint->setLimit(i, 0, 0);
    js.constraint->setParam(BT_CONSTRAINT_STOP_ERP, 0.8f, i);  // the socket itself stays tight
  }
  js.part = part;
  js.connected = connected;
  js.builtFor = j.connectedBody;
  js.partComRevision = part->comRevision;
  js.connectedComRevision = connected ? connected->comRevision : 0;
  js.hasApplied = false;
  applyJoint(js);
  // The second argument turns off collisions between the two linked bodies, hence the negation.
  world->addConstraint(js.constraint.get(), !j.enableCollision);
}

void WorldImpl::applyJoint(JointState& js) {
  const CharacterJoint& j = *js.owner;
  auto angle = [](float deg, float fallback) {
    return finite(deg) ? std::clamp(deg, -180.0f, 180.0f) : fallback;
  };
  auto unit = [](float v) { return finite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; };
  JointSettings s;
  // A non-finite limit keeps the last value applied, or 0 if there was none.
  s.lo = angle(j.lowTwistLimit.limit, js.applied.lo);
  s.hi = angle(j.highTwistLimit.limit, js.applied.hi);
  if (s.lo > s.hi) std::swap(s.lo, s.hi);
  // Swings are symmetrical, so the sign is dropped: 30 and -30 both allow -30 to 30 degrees.
  s.swing1 = std::abs(angle(j.swing1Limit.limit, js.applied.swing1));
  s.swing2 = std::abs(angle(j.swing2Limit.limit, js.applied.swing2));
  s.twistBounce = unit(std::max(j.lowTwistLimit.bounciness, j.highTwistLimit.bounciness));
  s.swing1Bounce = unit(j.swing1Limit.bounciness);
  s.swing2Bounce = unit(j.swing2Limit.bounciness);
  s.erp = finite(j.limitErp) ? std::clamp(j.limitErp, 0.0f, 1.0f) : 0.3f;
  s.cfm = finite(j.limitCfm) ? std::max(0.0f, j.limitCfm) : 0.0f;
  btGeneric6DofSpring2Constraint& c = *js.constraint;
  // The fields are read at every step, but Bullet is given new limits only when the cleaned-up
  // values differ.
  if (!js.hasApplied || !(s == js.applied)) {
    c.setLimit(3, s.lo * kDeg2Rad, s.hi * kDeg2Rad);
    c.setLimit(4, -s.swing1 * kDeg2Rad, s.swing1 * kDeg2Rad);
    c.setLimit(5, -s.swing2 * kDeg2Rad, s.swing2 * kDeg2Rad);
    c.setBounce(3, s.twistBounce);
    c.setBounce(4, s.swing1Bounce);
    c.setBounce(5, s.swing2Bounce);
    for (int axis = 3; axis < 6; ++axis) {
      c.setParam(BT_CONSTRAINT_STOP_ERP, s.erp, axis);
      c.setParam(BT_CONSTRAINT_STOP_CFM, s.cfm, axis);
    }
    js.applied = s;
    js.hasApplied = true;
    js.part->body->activate(true);
    if (js.connected) js.connected->body->activate(true);
  }
  const uint32_t connectedRev = js.connected ? js.connected->comRevision : 0;
  // A changed centre of mass moves Bullet's body origin. Without new frames the anchor would shift
  // with it and pull the bodies out of place.
  if (js.part->comRevision != js.partComRevision || connectedRev != js.connectedComRevision) {
    // Bullet keeps the frames relative to the centres of mass.
    const btTransform fa = toBt(compose(translation(-js.part->com), js.frameInPart));
    const btTransform fb =
        toBt(js.connected ? compose(translation(-js.connected->com), js.frameInConnected)
                          : js.frameInConnected);
    c.setFrames(fa, fb);
    js.partComRevision = js.part->comRevision;
    js.connectedComRevision = connectedRev;
  }
}

// ---- stepping ---------------------------------------------------------------------------------

void WorldImpl::syncTransforms() {
  for (size_t i = 0; i < colliders.size(); ++i) {
    ColliderState& cs = *colliders[i];
    Collider& c = *cs.owner;
    const Transform& t = c.transform();
    const bool moved = t.movedByCode();
    // The scale is read again only for transforms that moved; for the others the stored one still
    // holds.
    const Vec3 scale = moved ? t.lossyScale() : cs.scale;
    const Collider::ShapeParams params = c.shapeParams();
    if (!(params == cs.params) || c.center != cs.center || c.isTrigger != cs.trigger ||
        scale != cs.scale) {
      // Must come before buildShape: the compound finds the child by its shape pointer, and
      // buildShape frees the old shape.
      detach(cs);
      cs.params = params;
      cs.center = c.center;
      cs.trigger = c.isTrigger;
      cs.scale = scale;
      buildShape(cs);
      attach(cs, findBodyFor(c.gameObject()));
      continue;
    }
    if (!moved) continue;
    BodyState* want = findBodyFor(c.gameObject());  // reparenting can hand it to another body
    if (want != cs.body) {
      detach(cs);
      attach(cs, want);
      continue;
    }
    updateColliderPose(cs);
  }
  for (auto& owned : bodies) {
    BodyState& bs = *owned;
    Transform& t = bs.owner->transform();
    if (t.movedByCode()) {
      teleport(bs, objectPose(t));
      t.clearMovedByCode();
    } else if (bs.owner->kinematic_ && !bs.movedKinematic) {
      // A kinematic body below a moving parent goes where its transform went.
      const Pose want = objectPose(t);
      // Moved as a target and not teleported, so the body gets a velocity and can push what it
      // meets.
      if (!samePose(want, bs.objPose())) moveKinematic(bs, want);
    }
  }
  // Cleared only after the collider loop, since several colliders can share one transform and each
  // must see the flag.
  for (auto& cs : colliders) cs->owner->transform().clearMovedByCode();
  buildPendingJoints();
}

void WorldImpl::step(float dt) {
  // Written as !(dt > 0) so that NaN is refused along with zero and negative steps.
  if (!(dt > 0.0f) || !finite(dt)) return;
  // Repeated here for joints and bodies added since the last sync.
  buildPendingJoints();
  for (auto& js : joints)
    if (js->constraint) applyJoint(*js);
  for (auto& bs : bodies) prepareBody(*bs, dt);
  world->stepSimulation(dt, 0, dt);  // exactly one step of dt
  // Uses the hierarchy as it stands after the step, just before the poses are written.
  sortWriteOrder();
  for (BodyState* bs : writeOrder) finishBody(*bs);
}

// Turns Bullet's manifolds into a list of collider pairs with their points. Points are gathered
// first and sorted, because the manifolds belong to whole bodies and can mix points of several
// collider pairs.
void WorldImpl::collectContacts() {
  raw.clear();
  contacts.clear();
  uint32_t seq = 0;
  const int manifolds = dispatcher->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    const int n = m->getNumContacts();
    for (int k = 0; k < n; ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      ColliderState* c0 = resolve(m->getBody0(), pt.m_index0);
      ColliderState* c1 = resolve(m->getBody1(), pt.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      // Pairs without a body, or within a single one, are not reported.
      if ((!c0->body && !c1->body) || c0->body == c1->body) continue;
      const bool trigger = c0->trigger || c1->trigger;
      const float d = pt.getDistance();
      if (trigger) {
        if (d > 0.0f) continue;  // a trigger needs an overlap
      } else {
        if (!isDynamic(c0->body) && !isDynamic(c1->body)) continue;
        if (d > kTouchDistance) continue;
      }
      // The collider with the lower id becomes side a, so both directions of a pair share one key.
      const bool swap = c1->id < c0->id;
      ColliderState* a = swap ? c1 : c0;
      ColliderState* b = swap ? c0 : c1;
      // Bullet's normal points from body 1 to body 0; ours from b towards a.
      Vec3 normal = toVec(pt.m_normalWorldOnB);
      if (swap) normal = -normal;
      ContactPoint cp;
      // Bullet gives one point on each surface; the middle between them is reported.
      cp.point = 0.5f * (toVec(pt.getPositionWorldOnA()) + toVec(pt.getPositionWorldOnB()));
      cp.normal = normal;
      cp.separation = d;
      // The lower id fills the upper half of the key: ids 2 and 5 give (2 << 32) | 5, which sorts
      // by a first and then by b.
      raw.push_back({(uint64_t(a->id) << 32) | b->id, seq++, a, b, trigger, cp});
    }
  }
  // Makes the order of callbacks depend on collider ids and not on the order of Bullet's
  // manifolds. seq makes each entry distinct, so the unstable sort still gives one fixed result.
  std::sort(raw.begin(), raw.end(), [](const RawPoint& l, const RawPoint& r) {
    return l.key != r.key ? l.key < r.key : l.seq < r.seq;
  });
  for (const RawPoint& r : raw) {
    // After sorting, the points of a pair stand together, so a new pair starts only where the ids
    // change.
    if (!contacts.lastPairIs(*r.a, *r.b)) {
      const Vec3 va = r.a->body ? r.a->body->preStepVelocity : Vec3(0.0f);
      const Vec3 vb = r.b->body ? r.b->body->preStepVelocity : Vec3(0.0f);
      // The velocity of b as seen from a; a side without a body counts as standing still.
      contacts.addPair(*r.a, *r.b, r.trigger, vb - va);
    }
    contacts.addPoint(r.cp);
  }
}

void WorldImpl::dispatchContacts() {
  if (contacts.delivering()) return;  // not from inside a callback
  collectContacts();
  contacts.dispatch();
}

}  // namespace physics_detail

using physics_detail::BodyState;
using physics_detail::ColliderState;
using physics_detail::JointState;
using physics_detail::Pose;
using physics_detail::WorldImpl;

namespace {
bool finiteVec(Vec3 v) { return physics_detail::finite(v); }
}  // namespace

// ---- PhysicsWorld -----------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<WorldImpl>()) {}
// Defaulted here because WorldImpl must be a complete type for the unique_ptr to delete it.
PhysicsWorld::~PhysicsWorld() = default;

Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::setGravity(Vec3 g) {
  if (!finiteVec(g)) return;
  impl_->gravity = g;
  impl_->world->setGravity(physics_detail::toBt(g));
  // Bodies are flagged to ignore the world's gravity, so the new value is given to them one by
  // one, with respect to useGravity.
  for (auto& bs : impl_->bodies) impl_->applyGravity(*bs);
}

int PhysicsWorld::solverIterations() const { return impl_->world->getSolverInfo().m_numIterations; }

void PhysicsWorld::setSolverIterations(int iterations) {
  // At least one pass is needed for contacts and joints to be solved at all.
  impl_->world->getSolverInfo().m_numIterations = std::clamp(iterations, 1, 255);
}

void PhysicsWorld::syncTransforms() { impl_->syncTransforms(); }
void PhysicsWorld::step(float dt) { impl_->step(dt); }
void PhysicsWorld::dispatchContacts() { impl_->dispatchContacts(); }
int PhysicsWorld::bodyCount() const { return static_cast<int>(impl_->bodies.size()); }
int PhysicsWorld::colliderCount() const { return static_cast<int>(impl_->colliders.size()); }

int PhysicsWorld::jointCount() const {
  int n = 0;
  // Counts joints that have a constraint; those still waiting for a body are left out.
  for (const auto& js : impl_->joints) n += js->constraint ? 1 : 0;
  return n;
}

namespace {
// A closest-hit callback that also remembers which child of a compound was hit, so that the
// collider can be found and not just the body.
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
  using ClosestRayResultCallback::ClosestRayResultCallback;
  int childIndex = -1;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)
      return false;  // triggers
    return o->getUserIndex() == physics_detail::kBodyObject ||
           o->getUserIndex() == physics_detail::kColliderObject;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // For a compound, Bullet passes the child's index in m_triangleIndex. Only hits nearer than
    // the last one arrive here, so the final index belongs to the closest hit.
    childIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
  }
};
}  // namespace

// Casts a ray against solid colliders. The direction need not have unit length, and hit may be
// null when only the answer matters.
bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit) const {
  if (!finiteVec(origin) || !finiteVec(direction) || std::isnan(maxDistance) || maxDistance <= 0.0f)
    return false;
  const float len = glm::length(direction);
  // A direction of almost no length cannot be normalised; the negated comparison refuses NaN as
  // well.
  if (!(len > 1e-8f)) return false;
  const Vec3 dir = direction / len;
  // Infinity is a valid distance for callers, but Bullet needs a finite end point.
  const float dist = std::min(maxDistance, 1e6f);
  const btVector3 from = physics_detail::toBt(origin);
  const btVector3 to = physics_detail::toBt(origin + dir * dist);
  RayCallback cb(from, to);
  impl_->world->rayTest(from, to, cb);
  if (!cb.hasHit()) return false;
  ColliderState* cs = impl_->resolve(cb.m_collisionObject, cb.childIndex);
  if (!cs) return false;
  if (hit) {
    hit->point = physics_detail::toVec(cb.m_hitPointWorld);
    hit->normal = glm::normalize(physics_detail::toVec(cb.m_hitNormalWorld));
    // The fraction runs along the shortened ray: 0.25 of a 20 m ray is 5 m.
    hit->distance = cb.m_closestHitFraction * dist;
    hit->collider = cs->owner;
  }
  return true;
}

// ---- Rigidbody --------------------------------------------------------------------------------

Rigidbody::~Rigidbody() {
  // Normally gone with onDisable already; the object's other components may be half torn down.
  if (BodyState* bs = state_.get()) bs->world->removeBody(bs, false);
}

void Rigidbody::onEnable() {
  if (!state_.get()) engine().physics().impl_->addBody(*this);
}

void Rigidbody::onDisable() {
  if (BodyState* bs = state_.get()) bs->world->removeBody(bs);
}

void Rigidbody::onDestroy() {
  // Joints that held on to this body hold on to the world from now on.
  for (const auto& o : scene().objects())
    for (CharacterJoint* j : o->getComponents<CharacterJoint>())
      if (j->connectedBody == this) j->connectedBody = nullptr;
}

void Rigidbody::setMass(float mass) {
  if (!std::isfinite(mass)) return;
  // Zero and negative masses end up at the minimum; making a body immovable is what setKinematic
  // is for.
  mass = std::clamp(mass, physics_detail::kMinMass, physics_detail::kMaxMass);
  if (mass == mass_) return;
  mass_ = mass;
  // The centre of mass depends only on the volumes, so inertia and gravity are all that need
  // updating.
  if (BodyState* bs = state_.get()) bs->world->applyMassProps(*bs);
}

void Rigidbody::setCollisionGroup(int group) {
  if (group == collisionGroup_) return;
  collisionGroup_ = group;
  // The group is read only when Bullet forms a pair, so pairs that already exist have to be formed
  // again.
  if (BodyState* bs = state_.get()) bs->world->refilter(*bs);
}

void Rigidbody::setKinematic(bool kinematic) {
  if (kinematic == kinematic_) return;
  kinematic_ = kinematic;
  if (BodyState* bs = state_.get()) bs->world->switchKinematic(*bs);
}

Vec3 Rigidbody::velocity() const {
  const BodyState* bs = state_.get();
  return bs ? physics_detail::toVec(bs->body->getLinearVelocity()) : Vec3(0.0f);
}

void Rigidbody::setVelocity(Vec3 v) {
  BodyState* bs = state_.get();
  // A kinematic body takes its velocity from its moves, so setting one is ignored, as are
  // non-finite values.
  if (!bs || kinematic_ || !finiteVec(v)) return;
  bs->body->setLinearVelocity(physics_detail::toBt(v));
}

Vec3 Rigidbody::angularVelocity() const {
  const BodyState* bs = state_.get();
  return bs ? physics_detail::toVec(bs->body->getAngularVelocity()) : Vec3(0.0f);
}

void Rigidbody::setAngularVelocity(Vec3 w) {
  BodyState* bs = state_.get();
  if (!bs || kinematic_ || !finiteVec(w)) return;
  bs->body->setAngularVelocity(physics_detail::toBt(w));
}

Vec3 Rigidbody::pointVelocity(Vec3 worldPoint) const {
  const BodyState* bs = state_.get();
  if (!bs || !finiteVec(worldPoint)) return Vec3(0.0f);
  const btVector3 rel = physics_detail::toBt(worldPoint) - bs->body->getCenterOfMassPosition();
  // Adds the part due to spin: the linear velocity plus the angular velocity crossed with the
  // offset from the centre of mass.
  return physics_detail::toVec(bs->body->getVelocityInLocalPoint(rel));
}

Vec3 Rigidbody::centerOfMass() const {
  if (const BodyState* bs = state_.get()) return bs->com;
  // Without a body there are no collider volumes to work from, so an automatic centre reads as the
  // object's origin.
  return autoCenterOfMass_ ? Vec3(0.0f) : centerOfMass_;
}

void Rigidbody::setCenterOfMass(Vec3 local) {
  if (!finiteVec(local)) return;
  // Setting the same point again does nothing, but an automatic centre is still fixed even if it
  // lies at that point.
  if (!autoCenterOfMass_ && local == centerOfMass_) return;
  autoCenterOfMass_ = false;
  centerOfMass_ = local;
  if (BodyState* bs = state_.get()) bs->world->updateMass(*bs);
}

void Rigidbody::resetCenterOfMass() {
  if (autoCenterOfMass_) return;
  autoCenterOfMass_ = true;
  if (BodyState* bs = state_.get()) bs->world->updateMass(*bs);
}

Vec3 Rigidbody::worldCenterOfMass() const {
  if (const BodyState* bs = state_.get())
    return physics_detail::toVec(bs->body->getCenterOfMassPosition());
  // The offset already includes scale, so only the rotation is applied to it.
  return transform().position() + transform().rotation() * centerOfMass();
}

Vec3 Rigidbody::position() const {
  const BodyState* bs = state_.get();
  return bs ? bs->objPose().p : transform().position();
}

Quat Rigidbody::rotation() const {
  const BodyState* bs = state_.get();
  return bs ? bs->objPose().q : transform().rotation();
}

void Rigidbody::setPosition(Vec3 p) {
  if (!finiteVec(p)) return;
  BodyState* bs = state_.get();
  if (!bs) {
    transform().setPosition(p);
    return;
  }
  // Starts from the body's present pose, so the rotation is kept while the position is replaced.
  Pose pose = bs->objPose();
  pose.p = p;
  bs->world->teleport(*bs, pose);
  // Writes the transform now and not after the next step, so other code sees the new position at
  // once.
  transform().setWorldPoseFromPhysics(pose.p, pose.q);
}

void Rigidbody::setRotation(Quat q) {
  // A quaternion of almost no length has no direction and could not be normalised.
  if (!physics_detail::finite(q) || glm::length(q) < 1e-6f) return;
  q = glm::normalize(q);
  BodyState* bs = state_.get();
  if (!bs) {
    transform().setRotation(q);
    return;
  }
  Pose pose = bs->objPose();
  pose.q = q;
  bs->world->teleport(*bs, pose);
  transform().setWorldPoseFromPhysics(pose.p, pose.q);
}

// Sets a target for a kinematic body, which sweeps there during the next step. For a dynamic body,
// or without one, this is a plain setPosition.
void Rigidbody::movePosition(Vec3 p) {
  BodyState* bs = state_.get();
  if (!bs || !kinematic_) {
    setPosition(p);
    return;
  }
  if (!finiteVec(p)) return;
  // Reads back any target already set, so movePosition and moveRotation before the same step
  // combine instead of undoing each other.
  Pose pose = bs->objPose();
  pose.p = p;
  bs->world->moveKinematic(*bs, pose);
  // Stops syncTransforms from pulling the body back to its transform, and has finishBody write the
  // new pose out.
  bs->movedKinematic = true;
}

void Rigidbody::moveRotation(Quat q) {
  BodyState* bs = state_.get();
  if (!bs || !kinematic_) {
    setRotation(q);
    return;
  }
  if (!physics_detail::finite(q) || glm::length(q) < 1e-6f) return;
  Pose pose = bs->objPose();
  pose.q = glm::normalize(q);
  bs->world->moveKinematic(*bs, pose);
  bs->movedKinematic = true;
}

Vec3 Rigidbody::renderPosition(float alpha) const {
  const BodyState* bs = state_.get();
  if (!bs) return transform().position();
  if (!interpolate || !std::isfinite(alpha)) return bs->curPose.p;
  // alpha 0 is the pose before the last step, 1 the pose after it: from x = 2 to x = 4, an alpha
  // of 0.25 gives 2.5. Values outside are clamped, so nothing is extrapolated.
  return glm::mix(bs->prevPose.p, bs->curPose.p, std::clamp(alpha, 0.0f, 1.0f));
}

Quat Rigidbody::renderRotation(float alpha) const {
  const BodyState* bs = state_.get();
  if (!bs) return transform().rotation();
  if (!interpolate || !std::isfinite(alpha)) return bs->curPose.q;
  // Slerp turns at an even rate between the two rotations.
  return glm::slerp(bs->prevPose.q, bs->curPose.q, std::clamp(alpha, 0.0f, 1.0f));
}

// The modes differ in when they act and whether mass counts. Force and Acceleration wait for the
// next step, Impulse and VelocityChange alter the velocity now; Acceleration and VelocityChange
// ignore the mass.
void Rigidbody::addForce(Vec3 force, ForceMode mode) {
  BodyState* bs = state_.get();
  if (!bs || kinematic_ || !finiteVec(force)) return;
  btRigidBody& b = *bs->body;
  const btVector3 f = physics_detail::toBt(force);
  switch (mode) {
    case ForceMode::Force:
      b.applyCentralForce(f);
      break;
    case ForceMode::Impulse:
      b.applyCentralImpulse(f);
      break;
    case ForceMode::VelocityChange:
      // Multiplied by the linear factor by hand, because setLinearVelocity does not apply it.
      b.setLinearVelocity(b.getLinearVelocity() + f * b.getLinearFactor());
      break;
    case ForceMode::Acceleration:
      bs->pendingLinearAccel += force;
      break;
  }
}

// Turns the vector from the object's frame into the world's; its length stays the same.
void Rigidbody::addRelativeForce(Vec3 force, ForceMode mode) { addForce(rotation() * force, mode); }

void Rigidbody::addTorque(Vec3 torque, ForceMode mode) {
  BodyState* bs = state_.get();
  if (!bs || kinematic_ || !finiteVec(torque)) return;
  btRigidBody& b = *bs->body;
  const btVector3 t = physics_detail::toBt(torque);
  switch (mode) {
    case ForceMode::Force:
      b.applyTorque(t);
      break;
    case ForceMode::Impulse:
      b.applyTorqueImpulse(t);
      break;
    case ForceMode::VelocityChange:
      b.setAngularVelocity(b.getAngularVelocity() + t * b.getAngularFactor());
      break;
    case ForceMode::Acceleration:
      // Kept apart from Bullet's torque, as it is to act without regard to the inertia.
      bs->pendingAngularAccel += torque;
      break;
  }
}

void Rigidbody::addRelativeTorque(Vec3 torque, ForceMode mode) {
  addTorque(rotation() * torque, mode);
}

void Rigidbody::addForceAtPosition(Vec3 force, Vec3 worldPosition, ForceMode mode) {
  BodyState* bs = state_.get();
  if (!bs || kinematic_ || !finiteVec(force) || !finiteVec(worldPosition)) return;
  btRigidBody& b = *bs->body;
  // Bullet expects the point relative to the centre of mass, in world directions.
  const btVector3 rel = physics_detail::toBt(worldPosition) - b.getCenterOfMassPosition();
  const btVector3 f = physics_detail::toBt(force);
  switch (mode) {
    case ForceMode::Force:
      b.applyForce(f, rel);
      break;
    case ForceMode::Impulse:
      b.applyImpulse(f, rel);
      break;
    case ForceMode::VelocityChange:
      // Multiplying by the mass cancels it for the linear part: mass 4 and a change of 2 make an
      // impulse of 8, which moves the centre at 2. The spin it causes still depends on the
      // inertia.
      b.applyImpulse(f * mass_, rel);
      break;
    case ForceMode::Acceleration:
      b.applyForce(f * mass_, rel);
      break;
  }
}

void Rigidbody::wakeUp() {
  if (BodyState* bs = state_.get()) bs->body->activate(true);
}

// ---- colliders --------------------------------------------------------------------------------

Collider::~Collider() {
  // The destructor passes false for notify, onDisable passes true.
  if (ColliderState* cs = state_.get()) cs->world->removeCollider(cs, false);
}

void Collider::onEnable() {
  if (!state_.get()) engine().physics().impl_->addCollider(*this);
}

void Collider::onDisable() {
  if (ColliderState* cs = state_.get()) cs->world->removeCollider(cs, true);
}

Rigidbody* Collider::attachedRigidbody() const {
  const ColliderState* cs = state_.get();
  // Null for a static collider as well as for one that is not in the world.
  return cs && cs->body ? cs->body->owner : nullptr;
}

Collider::ShapeParams BoxCollider::shapeParams() const {
  ShapeParams p;
  p.kind = ShapeParams::Box;
  p.size = size;
  return p;
}

Collider::ShapeParams SphereCollider::shapeParams() const {
  ShapeParams p;
  p.kind = ShapeParams::Sphere;
  p.radius = radius;
  return p;
}

Collider::ShapeParams CapsuleCollider::shapeParams() const {
  ShapeParams p;
  p.kind = ShapeParams::Capsule;
  p.radius = radius;
  p.height = height;
  p.direction = direction;
  return p;
}

// ---- CharacterJoint ---------------------------------------------------------------------------

CharacterJoint::~CharacterJoint() {
  // Covers a joint destroyed while still registered; after onDisable the state is gone and nothing
  // happens.
  if (JointState* js = state_.get()) js->world->removeJoint(js);
}

void CharacterJoint::onEnable() {
  if (!state_.get()) engine().physics().impl_->addJoint(*this);
}

void CharacterJoint::onDisable() {
  if (JointState* js = state_.get()) js->world->removeJoint(js);
}

float CharacterJoint::twistAngle() const {
  const JointState* js = state_.get();
  if (!js || !js->constraint) return 0.0f;
  // Bullet refreshes its angles while solving. Working them out here takes in any movement of the
  // bodies since then.
  js->constraint->calculateTransforms();
  return js->constraint->getAngle(0) * kRad2Deg;
}

bool CharacterJoint::built() const {
  const JointState* js = state_.get();
  // False while the joint still waits for one of its bodies, even though the component is enabled.
  return js && js->constraint;
}

}  // namespace tv
