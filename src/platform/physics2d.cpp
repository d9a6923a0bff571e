/*
 * Runs 2D physics for scene components by keeping a Box2D world in step with their transforms.
 * Enabling a body, collider or hinge registers a state record in WorldImpl, and the component's
 * state_ points at it until it is disabled or destroyed. syncTransforms carries edits made by code
 * into Box2D, step simulates and writes dynamic bodies back to the scene, and dispatchContacts
 * turns the touches Box2D reported into component callbacks. A collider hangs on the nearest body
 * at or above its object, or else gets a static body of its own. Shape, filter and mass changes
 * end in rebuilt fixtures or a fresh applyMass, because Box2D would otherwise use its own mass.
 */
#include "platform/physics2d.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/contacts.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace tv {
namespace physics2d_detail {

namespace {

constexpr float kMinExtent = 0.005f;  // Box2D needs a polygon of some area
constexpr float kMinMass = 1e-6f;
constexpr float kMaxMass = 1e9f;
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
// The default material of 2D engines: some grip, no bounce.
constexpr float kFriction = 0.4f;

bool finite(float f) { return std::isfinite(f); }
bool finite(Vec2 v) { return finite(v.x) && finite(v.y); }

b2Vec2 toB2(Vec2 v) { return b2Vec2(v.x, v.y); }
Vec2 toVec(const b2Vec2& v) { return Vec2(v.x, v.y); }

// A pose in the plane; the angle in radians.
struct Pose2 {
  Vec2 p{0.0f};
  float a = 0.0f;
};

Vec2 rotate(float a, Vec2 v) {
  const float c = std::cos(a), s = std::sin(a);
  return {c * v.x - s * v.y, s * v.x + c * v.y};
}
// Reads b as a pose in a's frame and gives it in the frame a lives in. With a at (1, 0) turned by
// 90 degrees and b at (2, 0), the result sits at (1, 2).
Pose2 compose(const Pose2& a, const Pose2& b) { return {a.p + rotate(a.a, b.p), a.a + b.a}; }
// Composing this in front of a world pose gives that pose relative to a, which is how colliders
// find their place in a body.
Pose2 inverse(const Pose2& a) { return {rotate(-a.a, -a.p), -a.a}; }

// The turn about z of a rotation: where it takes the x axis.
float angleOf(Quat q) {
  // A tilt about x alone leaves this axis where it is and gives 0, so only the part that shows in
  // the plane counts.
  const Vec3 x = q * Vec3(1, 0, 0);
  return std::atan2(x.y, x.x);
}

Pose2 objectPose(const Transform& t) {
  const Vec3 p = t.position();
  return {{p.x, p.y}, angleOf(t.rotation())};
}

// Takes an angle to its nearest equivalent around zero, so two angles a full turn apart have a
// difference of about 0.
float wrapPi(float a) { return std::remainder(a, 2.0f * kPi); }

// The tolerances absorb rounding from composing poses, which would otherwise cause needless
// teleports and fixture rebuilds. A NaN in either pose makes the comparison false, so such poses
// count as different.
bool samePose(const Pose2& a, const Pose2& b) {
  return glm::length(a.p - b.p) < 1e-5f && std::abs(wrapPi(a.a - b.a)) < 1e-6f;
}

Vec2 scale2(const Transform& t) {
  const Vec3 s = t.lossyScale();
  return {s.x, s.y};
}

// Negative input becomes 0; only NaN and infinities take the fallback.
float sane(float v, float fallback) { return finite(v) ? std::max(0.0f, v) : fallback; }

int16 groupIndex(int group) {
  // A shared negative group index keeps fixtures apart in Box2D.
  if (group == 0) return 0;
  // The sign of the group doesn't matter: 3 and -3 both give -3 and so share a group. The clamp
  // keeps the value inside int16, which puts magnitudes above 32767 together in the last group.
  return static_cast<int16>(-std::clamp(std::abs(group), 1, 32767));
}

}  // namespace

struct BodyState;

// What the world knows of one enabled collider. While attached, it has either a body or a
// staticBody, and its fixture sits on that one. The params, offset, scale and trigger are copies
// that syncTransforms compares with the component to see when the fixture is out of date.
struct ColliderState {
  Collider2D* owner = nullptr;
  WorldImpl* world = nullptr;
  uint32_t id = 0;
  BodyState* body = nullptr;
  b2Body* staticBody = nullptr;  // its own static body when no 2D body carries it
  b2Fixture* fixture = nullptr;
  Pose2 inBody;  // the collider object's frame in the body object's frame
  // Settings the fixture was built from.
  Collider2D::ShapeParams params;
  Vec2 offset{0.0f};
  Vec2 scale{1.0f};
  bool trigger = false;
};

// What the world knows of one enabled rigidbody. WorldImpl owns it through bodies; the collider
// list, writeOrder and the joints hold plain pointers that removeBody must clear before the record
// goes.
struct BodyState {
  Rigidbody2D* owner = nullptr;
  WorldImpl* world = nullptr;
  // Grows with registration and settles ties between bodies of equal depth, so the write order is
  // repeatable.
  uint32_t order = 0;
  int depth = 0;
  b2Body* body = nullptr;
  std::vector<ColliderState*> colliders;
  // In the body's frame; applyMass keeps it current for kinematic bodies too.
  Vec2 com{0.0f};
  float z = 0.0f;  // the object's depth, which the plane leaves alone
  // Velocity before the solver ran. Contacts report this, since a collision may already have
  // stopped the body by the time they are collected.
  Vec2 preStepVelocity{0.0f};

  Pose2 pose() const { return {toVec(body->GetPosition()), body->GetAngle()}; }
  bool dynamic() const { return !owner->isKinematic(); }
};

// A hinge that is registered but perhaps not built: joint stays null until the bodies it needs are
// in the world.
struct JointState {
  HingeJoint2D* owner = nullptr;
  WorldImpl* world = nullptr;
  b2RevoluteJoint* joint = nullptr;
  BodyState* own = nullptr;
  BodyState* connected = nullptr;  // null: the world
  // The connectedBody the joint was made with, null for the world. A difference from the
  // component's present value triggers a rebuild.
  Rigidbody2D* builtFor = nullptr;
  bool builtCollide = false;
};

namespace {

bool isDynamic(const BodyState* b) { return b && b->dynamic(); }

}  // namespace

// Box2D's own begin and end of a touch: the contacts touching now, in the order they began.
struct TouchListener : b2ContactListener {
  std::vector<b2Contact*> touching;
  void BeginContact(b2Contact* c) override { touching.push_back(c); }
  // Box2D also calls this when a touching contact dies with its fixture or body, so the list holds
  // no pointers to freed contacts.
  void EndContact(b2Contact* c) override { std::erase(touching, c); }
};

// Tells the shared ContactTracker which 2D types and callbacks to use. Both callback arrays run in
// the order enter, stay, exit.
struct ContactKinds {
  using State = ColliderState;
  using Point = ContactPoint2D;
  using Velocity = Vec2;
  using Collision = Collision2D;
  using ColliderT = Collider2D;
  using BodyT = Rigidbody2D;
  static constexpr void (Component::*onCollision[3])(const Collision2D&) = {
      &Component::onCollisionEnter2D, &Component::onCollisionStay2D, &Component::onCollisionExit2D};
  static constexpr void (Component::*onTrigger[3])(Collider2D&) = {
      &Component::onTriggerEnter2D, &Component::onTriggerStay2D, &Component::onTriggerExit2D};
};

struct WorldImpl {
  WorldImpl();
  ~WorldImpl();

  TouchListener listener;               // outlives the world, which tells it nothing on the way out
  b2World world{b2Vec2(0.0f, -9.81f)};  // destroyed after the rest, with every body and fixture
  b2Body* anchorBody = nullptr;         // what joints without a connected body hold on to
  Vec2 gravity{0.0f, -9.81f};

  std::vector<std::unique_ptr<BodyState>> bodies;  // registration order
  std::vector<BodyState*> writeOrder;              // parents before children
  std::vector<std::unique_ptr<ColliderState>> colliders;
  std::vector<std::unique_ptr<JointState>> joints;
  // Ids only grow, and collectContacts uses them to decide which collider of a pair comes first.
  uint32_t nextColliderId = 1;
  uint32_t nextBodyOrder = 1;

  // Box2D reports every pair it already does as touching; a dropped contact exits at once.
  ContactTracker<ContactKinds> contacts{0};

  // Bodies.
  BodyState* addBody(Rigidbody2D& rb);
  void removeBody(BodyState* bs, bool rehome);
  BodyState* bodyOn(const GameObject& go) const;
  BodyState* findBodyFor(const GameObject& go) const;
  void gatherColliders(GameObject& go, BodyState* bs, bool root);
  void applyMass(BodyState& bs);
  void switchKinematic(BodyState& bs);
  void refilter(BodyState& bs);
  void teleport(BodyState& bs, const Pose2& pose);
  void prepareBody(BodyState& bs);
  void finishBody(BodyState& bs);
  void sortWriteOrder();

  // Colliders.
  ColliderState* addCollider(Collider2D& c);
  void removeCollider(ColliderState* cs, bool notify);
  void attach(ColliderState& cs, BodyState* bs);
  void detach(ColliderState& cs, bool updateBodyMass = true);
  void createFixture(ColliderState& cs, b2Body& target);
  void updateColliderPose(ColliderState& cs);
  // Joints.
  JointState* addJoint(HingeJoint2D& j);
  void removeJoint(JointState* js);
  void buildPendingJoints();
  void buildJoint(JointState& js, BodyState* own, BodyState* connected);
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
  // Box2D's sleep would leave resting bodies out of the simulation until something woke them.
  world.SetAllowSleeping(false);  // no sleeping: the same inputs give the same run
  world.SetContactListener(&listener);
  b2BodyDef def;
  def.type = b2_staticBody;
  anchorBody = world.CreateBody(&def);
}

WorldImpl::~WorldImpl() {
  // The Box2D world frees its bodies, fixtures and joints itself; the components only forget.
  for (auto& js : joints) js->owner->state_.set(nullptr);
  // A component that outlives the world then finds a null state_ and doesn't call back into freed
  // memory from its destructor.
  for (auto& cs : colliders) cs->owner->state_.set(nullptr);
  for (auto& bs : bodies) bs->owner->state_.set(nullptr);
}

// ---- bodies -----------------------------------------------------------------------------------

BodyState* WorldImpl::bodyOn(const GameObject& go) const {
  // A rigidbody without a state, such as a disabled one, is passed over, so it neither carries
  // colliders nor blocks another body on the same object.
  for (const auto& c : go.components())
    if (auto* rb = dynamic_cast<Rigidbody2D*>(c.get()))
      if (BodyState* bs = rb->state_.get()) return bs;
  return nullptr;
}

// Starts at the object itself and climbs, so the nearest registered body wins over those further
// up.
BodyState* WorldImpl::findBodyFor(const GameObject& go) const {
  for (const GameObject* o = &go; o; o = o->parent())
    if (BodyState* bs = bodyOn(*o)) return bs;
  return nullptr;
}

// Only one registered body per object is accepted. A second one gets null and keeps a null state_,
// so its methods act as if it were not in the world.
BodyState* WorldImpl::addBody(Rigidbody2D& rb) {
  if (bodyOn(rb.gameObject())) {
    logLine("Rigidbody2D on '" + rb.gameObject().name() + "' ignored: the object already has one");
    return nullptr;
  }
  auto owned = std::make_unique<BodyState>();
  BodyState& bs = *owned;
  bs.owner = &rb;
  bs.world = this;
  bs.order = nextBodyOrder++;
  const Pose2 pose = objectPose(rb.transform());
  b2BodyDef def;
  def.type = rb.kinematic_ ? b2_kinematicBody : b2_dynamicBody;
  def.position = toB2(pose.p);
  def.angle = pose.a;
  def.allowSleep = false;
  def.userData.pointer = reinterpret_cast<uintptr_t>(&bs);
  bs.body = world.CreateBody(&def);
  bs.z = rb.transform().position().z;
  bodies.push_back(std::move(owned));
  writeOrder.push_back(&bs);
  rb.state_.set(&bs);
  prepareBody(bs);
  // Takes over colliders registered earlier, whether they stood still or belonged to a body higher
  // up.
  gatherColliders(rb.gameObject(), &bs, true);
  // Needed even after gathering: with no collider to attach, nothing has set the mass yet.
  applyMass(bs);
  return &bs;
}

// Walks down the hierarchy from the new body. The root flag skips the check for a body on the
// starting object, which would find bs itself and end the walk at once.
void WorldImpl::gatherColliders(GameObject& go, BodyState* bs, bool root) {
  if (!root && bodyOn(go)) return;  // a body further down keeps its own colliders
  for (const auto& c : go.components()) {
    auto* col = dynamic_cast<Collider2D*>(c.get());
    ColliderState* cs = col ? col->state_.get() : nullptr;
    if (cs && cs->body != bs) {
      // Detaching first also recomputes the mass of the body that loses the collider.
      detach(*cs);
      attach(*cs, bs);
    }
  }
  for (Transform* child : go.transform().children())
    gatherColliders(child->gameObject(), bs, false);
}

// Order matters here. Joints go first, because DestroyBody frees attached joints and would leave
// JointState pointers dangling. With rehome false, the colliders become static without a search
// through parent objects.
void WorldImpl::removeBody(BodyState* bs, bool rehome) {
  tearDownJointsOf(bs);
  // A copy, since detach erases from bs->colliders while the loop runs. The masses are left alone
  // because this body is about to go.
  std::vector<ColliderState*> moved = bs->colliders;
  for (ColliderState* cs : moved) detach(*cs, false);
  world.DestroyBody(bs->body);
  // Must happen before the colliders look for a new home, or findBodyFor would find this body
  // again.
  bs->owner->state_.set(nullptr);
  std::erase(writeOrder, bs);
  std::erase_if(bodies, [&](const auto& u) { return u.get() == bs; });
  // Its colliders now belong to a body further up, or stand still.
  for (ColliderState* cs : moved)
    attach(*cs, rehome ? findBodyFor(cs->owner->gameObject()) : nullptr);
}

// Spreads the body's set mass evenly over its solid area. For mass 4 and a 2 by 1 box centred at
// (1, 0), the area is 2, the centroid (1, 0) and the inertia about it 4 * (4 + 1) / 12, about
// 1.67. Must run after each fixture change and after SetType, since Box2D then puts in a mass
// worked out from density.
void WorldImpl::applyMass(BodyState& bs) {
  const Rigidbody2D& rb = *bs.owner;
  b2Body& b = *bs.body;
  // Area, centroid and inertia of the solid fixtures at unit density.
  float area = 0.0f;
  Vec2 weighted(0.0f);
  float inertiaAtOrigin = 0.0f;
  for (b2Fixture* f = b.GetFixtureList(); f; f = f->GetNext()) {
    if (f->IsSensor()) continue;
    // At unit density the mass equals the area. The inertia is about the body origin, so these
    // values can simply be added across fixtures.
    b2MassData md;
    f->GetShape()->ComputeMass(&md, 1.0f);
    area += md.mass;
    weighted += md.mass * toVec(md.center);
    inertiaAtOrigin += md.I;
  }
  const float m = rb.mass_;
  Vec2 centroid(0.0f);
  float inertiaAtCentroid = 0.1f * m;  // a body without solids turns like a small disc
  if (area > 0.0f) {
    centroid = weighted / area;
    inertiaAtCentroid = (m / area) * (inertiaAtOrigin - area * glm::dot(centroid, centroid));
  }
  const Vec2 com = rb.autoCenterOfMass_ ? centroid : rb.centerOfMass_;
  // Moves the inertia from the centroid to the chosen centre of mass. In the example above, a
  // centre set at (0, 0) adds 4 * 1 and gives about 5.67. The floor keeps the inertia positive
  // even for tiny shapes.
  const Vec2 d = centroid - com;
  const float inertia = std::max(inertiaAtCentroid + m * glm::dot(d, d), 1e-6f * m + 1e-9f);
  bs.com = com;
  if (rb.kinematic_) return;  // Box2D gives kinematic bodies no mass
  b2MassData md;
  md.mass = m;
  md.center = toB2(com);
  // Box2D subtracts this same term to get back to the centre of mass.
  md.I = inertia + m * glm::dot(com, com);  // Box2D takes it about the body origin
  b.SetMassData(&md);
}

void WorldImpl::switchKinematic(BodyState& bs) {
  b2Body& b = *bs.body;
  b.SetType(bs.owner->kinematic_ ? b2_kinematicBody : b2_dynamicBody);
  // Box2D moves kinematic bodies by their velocity, so a body switched while moving would
  // otherwise drift on with setVelocity no longer able to stop it.
  b.SetLinearVelocity(b2Vec2(0, 0));
  b.SetAngularVelocity(0.0f);
  applyMass(bs);  // SetType put Box2D's own mass back
}

// Changes the filter in place and keeps the fixtures. Box2D then checks existing contacts against
// the new group.
void WorldImpl::refilter(BodyState& bs) {
  for (ColliderState* cs : bs.colliders) {
    b2Filter f = cs->fixture->GetFilterData();
    f.groupIndex = groupIndex(bs.owner->collisionGroup_);
    cs->fixture->SetFilterData(f);
  }
}

// Jumps without sweeping through what lies between, and leaves the velocity as it was.
void WorldImpl::teleport(BodyState& bs, const Pose2& pose) {
  bs.body->SetTransform(toB2(pose.p), pose.a);
}

// Copies the component's plain fields in before the solver runs, so writing drag or gravityScale
// needs no setter. Called for each body in every step, and once on registration.
void WorldImpl::prepareBody(BodyState& bs) {
  const Rigidbody2D& rb = *bs.owner;
  b2Body& b = *bs.body;
  b.SetLinearDamping(sane(rb.drag, 0.0f));
  b.SetAngularDamping(sane(rb.angularDrag, 0.0f));
  // Negative values pass, which lets a body fall upwards.
  b.SetGravityScale(finite(rb.gravityScale) ? rb.gravityScale : 1.0f);
  bs.preStepVelocity = toVec(b.GetLinearVelocity());
}

void WorldImpl::finishBody(BodyState& bs) {
  if (!bs.dynamic()) return;  // a kinematic body stays where code put it
  const Pose2 pose = bs.pose();
  if (!finite(pose.p) || !finite(pose.a)) return;  // never hand a broken pose to the scene
  // The rotation written is a pure turn about z, and the stored z puts back the depth that Box2D
  // doesn't know.
  bs.owner->transform().setWorldPoseFromPhysics(Vec3(pose.p, bs.z),
                                                glm::angleAxis(pose.a, Vec3(0, 0, 1)));
}

// Writing a parent moves its children along, so a child's own pose has to be written after it.
// Depths are counted anew in each step because objects can be reparented in between.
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
    // Shifts back past deeper bodies, and past equally deep ones registered later. Depths 1, 0, 1
    // become 0, 1, 1, with the two at depth 1 in registration order.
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

ColliderState* WorldImpl::addCollider(Collider2D& c) {
  auto owned = std::make_unique<ColliderState>();
  ColliderState& cs = *owned;
  cs.owner = &c;
  cs.world = this;
  cs.id = nextColliderId++;
  // These copies must be filled in before attach, because createFixture builds from them and not
  // from the component.
  cs.params = c.shapeParams();
  cs.offset = c.offset;
  cs.scale = scale2(c.transform());
  cs.trigger = c.isTrigger;
  colliders.push_back(std::move(owned));
  contacts.track(cs);
  c.state_.set(&cs);
  attach(cs, findBodyFor(c.gameObject()));
  return &cs;
}

// Builds the fixture from the recorded settings and cs.inBody, so both must be current. It stores
// the new fixture without freeing an old one; callers destroy that first. The mass is left to the
// caller too.
void WorldImpl::createFixture(ColliderState& cs, b2Body& target) {
  const Collider2D::ShapeParams& p = cs.params;
  // Sizes use the absolute scale while the offset keeps its sign, so a mirrored object mirrors its
  // collider's place. On one axis, size 2, offset 0.5 and scale -3 give a half extent of 3 and an
  // offset of -1.5.
  const Vec2 s = glm::abs(finite(cs.scale) ? cs.scale : Vec2(1.0f));
  // Zero and non-finite sizes end at the minimum extent, so a flat or broken collider still makes
  // a valid shape.
  auto extent = [](float v) { return finite(v) ? std::max(kMinExtent, std::abs(v)) : kMinExtent; };
  const Vec2 offset =
      finite(cs.offset) ? cs.offset * (finite(cs.scale) ? cs.scale : Vec2(1.0f)) : Vec2(0.0f);
  const Pose2 local = compose(cs.inBody, Pose2{offset, 0.0f});
  b2FixtureDef fd;
  fd.density = cs.trigger ? 0.0f : 1.0f;  // sensors carry no mass
  fd.friction = kFriction;
  fd.restitution = 0.0f;
  fd.isSensor = cs.trigger;
  fd.userData.pointer = reinterpret_cast<uintptr_t>(&cs);
  // A collider without a body has no group and collides by Box2D's default filter.
  fd.filter.groupIndex = cs.body ? groupIndex(cs.body->owner->collisionGroup_) : 0;
  b2PolygonShape box;
  b2CircleShape circle;
  if (p.kind == Collider2D::ShapeParams::Box) {
    box.SetAsBox(extent(p.size.x * s.x * 0.5f), extent(p.size.y * s.y * 0.5f), toB2(local.p),
                 local.a);
    fd.shape = &box;
  } else {
    // A circle can't become an ellipse, so the larger axis decides: radius 0.5 with scale (2, 3)
    // gives 1.5.
    circle.m_radius = extent(p.radius * std::max(s.x, s.y));
    circle.m_p = toB2(local.p);
    fd.shape = &circle;
  }
  // Box2D clones the shape, so the local box or circle needn't live past this call.
  cs.fixture = target.CreateFixture(&fd);
}

// Expects a detached collider. With a body, the shape joins that body's fixtures; with null, the
// collider gets a static body at its own pose.
void WorldImpl::attach(ColliderState& cs, BodyState* bs) {
  cs.body = bs;
  const Pose2 worldPose = objectPose(cs.owner->transform());
  if (bs) {
    // Both poses come from the scene, not from Box2D. During syncTransforms the body may not have
    // been teleported yet, and mixing the two would shift the collider by the distance it is about
    // to move.
    cs.inBody = compose(inverse(objectPose(bs->owner->transform())), worldPose);
    bs->colliders.push_back(&cs);
    createFixture(cs, *bs->body);
    applyMass(*bs);  // a new fixture made Box2D work out its own mass
    return;
  }
  b2BodyDef def;
  def.type = b2_staticBody;
  def.position = toB2(worldPose.p);
  def.angle = worldPose.a;
  cs.staticBody = world.CreateBody(&def);
  cs.inBody = Pose2{};
  createFixture(cs, *cs.staticBody);
}

// Undoes attach and leaves the record ready for another one. updateBodyMass is false when the body
// is being removed, as its mass no longer matters.
void WorldImpl::detach(ColliderState& cs, bool updateBodyMass) {
  if (cs.fixture) {
    // Goes before the static body, whose destruction would free the fixture as well and leave this
    // pointer dangling.
    cs.fixture->GetBody()->DestroyFixture(cs.fixture);
    cs.fixture = nullptr;
  }
  if (cs.staticBody) {
    world.DestroyBody(cs.staticBody);
    cs.staticBody = nullptr;
  }
  if (BodyState* bs = cs.body) {
    std::erase(bs->colliders, &cs);
    if (updateBodyMass) applyMass(*bs);
    cs.body = nullptr;
  }
}

// A static body can simply be moved, but a collider on a rigidbody has its place baked into the
// shape, so moving it within the body means a new fixture.
void WorldImpl::updateColliderPose(ColliderState& cs) {
  const Pose2 worldPose = objectPose(cs.owner->transform());
  BodyState* bs = cs.body;
  if (!bs) {
    cs.staticBody->SetTransform(toB2(worldPose.p), worldPose.a);
    return;
  }
  const Pose2 inBody = compose(inverse(objectPose(bs->owner->transform())), worldPose);
  // When the whole body moves, its colliders keep their relative pose and stop here. Rebuilding
  // would end their touches and drop their contacts.
  if (samePose(inBody, cs.inBody)) return;
  cs.inBody = inBody;
  bs->body->DestroyFixture(cs.fixture);
  createFixture(cs, *bs->body);
  applyMass(*bs);
}

void WorldImpl::removeCollider(ColliderState* cs, bool notify) {
  // The tracker lets go while the record is still whole; the erase below frees it.
  contacts.forget(*cs, notify);
  detach(*cs);
  cs->owner->state_.set(nullptr);
  std::erase_if(colliders, [&](const auto& u) { return u.get() == cs; });
  // Delivered last, when the world's lists no longer hold the collider and callbacks can run code
  // of their own. During a delivery already under way, the notices are not started from here.
  if (!contacts.delivering()) contacts.deliverNotices();
}

// ---- joints -----------------------------------------------------------------------------------

JointState* WorldImpl::addJoint(HingeJoint2D& j) {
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

// Returns the hinge to its pending state, so the next buildPendingJoints tries again if it is
// still registered.
void WorldImpl::tearDownJoint(JointState& js) {
  if (js.joint) world.DestroyJoint(js.joint);
  js.joint = nullptr;
  js.own = js.connected = nullptr;
  js.builtFor = nullptr;
}

void WorldImpl::tearDownJointsOf(const BodyState* bs) {
  for (auto& js : joints)
    if (js->joint && (js->own == bs || js->connected == bs)) tearDownJoint(*js);
}

// Makes the hinges that can be made now and rebuilds those whose settings changed. Called at the
// end of a sync, when body poses are current, and again before a step to catch later changes.
void WorldImpl::buildPendingJoints() {
  for (auto& js : joints) {
    HingeJoint2D& j = *js->owner;
    // Box2D fixes the two bodies and collideConnected when a joint is created, so changing either
    // needs a new joint. Limits and motor can change in place through applyJoint.
    if (js->joint && (j.connectedBody != js->builtFor || j.enableCollision != js->builtCollide))
      tearDownJoint(*js);
    if (js->joint) continue;
    BodyState* own = bodyOn(j.gameObject());
    if (!own) continue;
    BodyState* connected = nullptr;
    if (j.connectedBody) {
      connected = j.connectedBody->state_.get();
      if (!connected || connected == own) continue;  // waits until the other body is in the world
    }
    buildJoint(*js, own, connected);
  }
}

void WorldImpl::buildJoint(JointState& js, BodyState* own, BodyState* connected) {
  const HingeJoint2D& j = *js.owner;
  // The connected side is body A, so the joint angle tells how far the hinge's own body has turned
  // relative to it.
  b2Body* a = connected ? connected->body : anchorBody;
  b2Body* b = own->body;
  const Vec2 s = scale2(j.transform());
  const Vec2 anchor = finite(j.anchor) ? j.anchor * (finite(s) ? s : Vec2(1.0f)) : Vec2(0.0f);
  // The anchor is given on the hinge's own body. Going through world space finds the same point on
  // the other body, so the joint starts without pulling them together.
  const b2Vec2 worldAnchor = b->GetWorldPoint(toB2(anchor));
  b2RevoluteJointDef def;
  def.bodyA = a;
  def.bodyB = b;
  def.localAnchorA = a->GetLocalPoint(worldAnchor);
  def.localAnchorB = toB2(anchor);
  // Makes the pose at build time the zero angle. With the own body at 30 degrees and the other at
  // 10, the reference is 20 and the joint reads 0. Limits count from there, and a rebuild sets a
  // new zero.
  def.referenceAngle = b->GetAngle() - a->GetAngle();
  def.collideConnected = j.enableCollision;
  js.joint = static_cast<b2RevoluteJoint*>(world.CreateJoint(&def));
  js.own = own;
  js.connected = connected;
  js.builtFor = j.connectedBody;
  js.builtCollide = j.enableCollision;
  applyJoint(js);
}

// Run for each built hinge in every step, so edits to limits and motor take effect without a
// rebuild. The component works in degrees, Box2D in radians.
void WorldImpl::applyJoint(JointState& js) {
  const HingeJoint2D& j = *js.owner;
  b2RevoluteJoint& r = *js.joint;
  float lo = finite(j.limits.min) ? j.limits.min : 0.0f;
  float hi = finite(j.limits.max) ? j.limits.max : 0.0f;
  // Box2D requires lower <= upper, so limits of 45 and -45 are taken as -45 to 45.
  if (lo > hi) std::swap(lo, hi);
  r.SetLimits(lo * kDeg2Rad, hi * kDeg2Rad);
  r.EnableLimit(j.useLimits);
  r.SetMotorSpeed(finite(j.motor.motorSpeed) ? j.motor.motorSpeed * kDeg2Rad : 0.0f);
  r.SetMaxMotorTorque(sane(j.motor.maxMotorTorque, 0.0f));
  r.EnableMotor(j.useMotor);
}

// ---- stepping ---------------------------------------------------------------------------------

void WorldImpl::syncTransforms() {
  // Colliders come before bodies because they read the moved flag, which the body loop clears on
  // its own objects.
  for (size_t i = 0; i < colliders.size(); ++i) {
    ColliderState& cs = *colliders[i];
    Collider2D& c = *cs.owner;
    const Transform& t = c.transform();
    const bool moved = t.movedByCode();
    // World scale is read again only for moved transforms; otherwise the recorded one stands in
    // and compares as equal.
    const Vec2 scale = moved ? scale2(t) : cs.scale;
    const Collider2D::ShapeParams params = c.shapeParams();
    if (!(params == cs.params) || c.offset != cs.offset || c.isTrigger != cs.trigger ||
        scale != cs.scale) {
      // A changed shape, offset, scale or trigger flag needs a new fixture. Attaching anew also
      // picks the right body, so the move handling below can be skipped.
      detach(cs);
      cs.params = params;
      cs.offset = c.offset;
      cs.trigger = c.isTrigger;
      cs.scale = scale;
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
      // Depth is taken from the scene only when code moved the object, and finishBody writes it
      // back after the steps.
      bs.z = t.position().z;
      t.clearMovedByCode();
    } else if (!bs.dynamic()) {
      // A kinematic body below a moving parent goes where its transform went.
      const Pose2 want = objectPose(t);
      if (!samePose(want, bs.pose())) teleport(bs, want);
    }
  }
  // Clears the flags the body loop didn't reach, such as those of colliders on child objects. Left
  // set, they would make the next sync treat the same move as new.
  for (auto& cs : colliders) cs->owner->transform().clearMovedByCode();
  buildPendingJoints();
}

// Settings go in first, then the solver runs, then poses go out, parents first. Edits to
// transforms are not read here, so syncTransforms has to come before.
void WorldImpl::step(float dt) {
  // Written as a negated comparison so that NaN is turned away along with zero and negative times.
  if (!(dt > 0.0f) || !finite(dt)) return;
  buildPendingJoints();
  for (auto& js : joints)
    if (js->joint) applyJoint(*js);
  for (auto& bs : bodies) prepareBody(*bs);
  world.Step(dt, kVelocityIterations, kPositionIterations);
  sortWriteOrder();
  for (BodyState* bs : writeOrder) finishBody(*bs);
}

// Rebuilds the tracker's current list from the touches Box2D holds now; dispatch then works from
// it.
void WorldImpl::collectContacts() {
  contacts.clear();
  for (b2Contact* c : listener.touching) {
    auto* c0 = reinterpret_cast<ColliderState*>(c->GetFixtureA()->GetUserData().pointer);
    auto* c1 = reinterpret_cast<ColliderState*>(c->GetFixtureB()->GetUserData().pointer);
    // Two colliders on one body don't touch each other here. Two without a body both have null, so
    // they are skipped as well, triggers included.
    if (!c0 || !c1 || c0 == c1 || c0->body == c1->body) continue;
    const bool trigger = c0->trigger || c1->trigger;
    // Solid pairs count only when at least one side is dynamic; a trigger pair has no such
    // condition.
    if (!trigger && !isDynamic(c0->body) && !isDynamic(c1->body)) continue;
    // Box2D may order the fixtures either way. Putting the smaller id first gives a pair the same
    // two sides from step to step.
    const bool swap = c1->id < c0->id;
    const ColliderState* a = swap ? c1 : c0;
    const ColliderState* b = swap ? c0 : c1;
    const Vec2 va = a->body ? a->body->preStepVelocity : Vec2(0.0f);
    const Vec2 vb = b->body ? b->body->preStepVelocity : Vec2(0.0f);
    // The velocity of b as seen from a. If a moves at (3, 0) towards a resting b, this is (-3, 0).
    contacts.addPair(*a, *b, trigger, vb - va);
    // Sensors only report overlap and have no contact points to read.
    if (trigger) continue;
    b2WorldManifold wm;
    c->GetWorldManifold(&wm);
    // Box2D's normal points from fixture A to fixture B; ours from b towards a.
    const Vec2 normal = swap ? toVec(wm.normal) : -toVec(wm.normal);
    const int n = c->GetManifold()->pointCount;
    // The points belong to the pair added just above. A negative separation means the shapes
    // overlap there.
    for (int k = 0; k < n; ++k) contacts.addPoint({toVec(wm.points[k]), normal, wm.separations[k]});
  }
}

void WorldImpl::dispatchContacts() {
  if (contacts.delivering()) return;  // not from inside a callback
  collectContacts();
  contacts.dispatch();
}

}  // namespace physics2d_detail

using physics2d_detail::BodyState;
using physics2d_detail::ColliderState;
using physics2d_detail::JointState;
using physics2d_detail::WorldImpl;

namespace {
bool finiteVec(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
b2Vec2 b2v(Vec2 v) { return b2Vec2(v.x, v.y); }
Vec2 vec(const b2Vec2& v) { return Vec2(v.x, v.y); }
}  // namespace

// ---- PhysicsWorld2D ---------------------------------------------------------------------------

PhysicsWorld2D::PhysicsWorld2D() : impl_(std::make_unique<WorldImpl>()) {}
// Defined here because the unique_ptr needs the complete WorldImpl to destroy it.
PhysicsWorld2D::~PhysicsWorld2D() = default;

Vec2 PhysicsWorld2D::gravity() const { return impl_->gravity; }

void PhysicsWorld2D::setGravity(Vec2 g) {
  if (!finiteVec(g)) return;
  impl_->gravity = g;
  impl_->world.SetGravity(b2v(g));
}

void PhysicsWorld2D::syncTransforms() { impl_->syncTransforms(); }
void PhysicsWorld2D::step(float dt) { impl_->step(dt); }
void PhysicsWorld2D::dispatchContacts() { impl_->dispatchContacts(); }
int PhysicsWorld2D::bodyCount() const { return static_cast<int>(impl_->bodies.size()); }
int PhysicsWorld2D::colliderCount() const { return static_cast<int>(impl_->colliders.size()); }

// Counts built joints only; a hinge still waiting for a body is left out.
int PhysicsWorld2D::jointCount() const {
  int n = 0;
  for (const auto& js : impl_->joints) n += js->joint ? 1 : 0;
  return n;
}

// ---- Rigidbody2D ------------------------------------------------------------------------------

Rigidbody2D::~Rigidbody2D() {
  // Normally gone with onDisable already; the object's other components may be half torn down.
  if (BodyState* bs = state_.get()) bs->world->removeBody(bs, false);
}

void Rigidbody2D::onEnable() {
  // The check keeps an already registered body from being added twice.
  if (!state_.get()) engine().physics2d().impl_->addBody(*this);
}

void Rigidbody2D::onDisable() {
  if (BodyState* bs = state_.get()) bs->world->removeBody(bs, true);
}

void Rigidbody2D::onDestroy() {
  // Joints that held on to this body hold on to the world from now on.
  for (const auto& o : scene().objects())
    for (HingeJoint2D* j : o->getComponents<HingeJoint2D>())
      if (j->connectedBody == this) j->connectedBody = nullptr;
}

void Rigidbody2D::setMass(float mass) {
  if (!std::isfinite(mass)) return;
  // Clamped before the comparison, so the stored mass stays positive and in range: 0 becomes 1e-6.
  // Without a registered body it is only stored, and addBody applies it later.
  mass = std::clamp(mass, physics2d_detail::kMinMass, physics2d_detail::kMaxMass);
  if (mass == mass_) return;
  mass_ = mass;
  if (BodyState* bs = state_.get()) bs->world->applyMass(*bs);
}

void Rigidbody2D::setKinematic(bool kinematic) {
  if (kinematic == kinematic_) return;
  kinematic_ = kinematic;
  if (BodyState* bs = state_.get()) bs->world->switchKinematic(*bs);
}

void Rigidbody2D::setCollisionGroup(int group) {
  if (group == collisionGroup_) return;
  collisionGroup_ = group;
  if (BodyState* bs = state_.get()) bs->world->refilter(*bs);
}

Vec2 Rigidbody2D::velocity() const {
  const BodyState* bs = state_.get();
  return bs ? vec(bs->body->GetLinearVelocity()) : Vec2(0.0f);
}

void Rigidbody2D::setVelocity(Vec2 v) {
  BodyState* bs = state_.get();
  // Without a registered body there is nowhere to keep a velocity, so the call has no effect. A
  // kinematic body ignores it and follows its transform instead.
  if (!bs || kinematic_ || !finiteVec(v)) return;
  bs->body->SetLinearVelocity(b2v(v));
}

float Rigidbody2D::angularVelocity() const {
  const BodyState* bs = state_.get();
  return bs ? bs->body->GetAngularVelocity() * kRad2Deg : 0.0f;
}

void Rigidbody2D::setAngularVelocity(float degreesPerSecond) {
  BodyState* bs = state_.get();
  if (!bs || kinematic_ || !std::isfinite(degreesPerSecond)) return;
  bs->body->SetAngularVelocity(degreesPerSecond * kDeg2Rad);
}

Vec2 Rigidbody2D::centerOfMass() const {
  // The value last worked out by applyMass. Unregistered, an automatic centre can't be known and
  // reads as zero.
  if (const BodyState* bs = state_.get()) return bs->com;
  return autoCenterOfMass_ ? Vec2(0.0f) : centerOfMass_;
}

void Rigidbody2D::setCenterOfMass(Vec2 local) {
  if (!finiteVec(local)) return;
  if (!autoCenterOfMass_ && local == centerOfMass_) return;
  // From here on, collider changes no longer move the centre, until resetCenterOfMass makes it
  // automatic again.
  autoCenterOfMass_ = false;
  centerOfMass_ = local;
  if (BodyState* bs = state_.get()) bs->world->applyMass(*bs);
}

void Rigidbody2D::resetCenterOfMass() {
  if (autoCenterOfMass_) return;
  autoCenterOfMass_ = true;
  if (BodyState* bs = state_.get()) bs->world->applyMass(*bs);
}

Vec2 Rigidbody2D::worldCenterOfMass() const {
  if (const BodyState* bs = state_.get()) return vec(bs->body->GetWorldPoint(b2v(bs->com)));
  const Vec3 p = transform().transformPoint(Vec3(centerOfMass(), 0.0f));
  return Vec2(p.x, p.y);
}

Vec2 Rigidbody2D::position() const {
  // A registered body answers with Box2D's pose, so a transform edit shows here only after
  // syncTransforms.
  if (const BodyState* bs = state_.get()) return vec(bs->body->GetPosition());
  const Vec3 p = transform().position();
  return Vec2(p.x, p.y);
}

float Rigidbody2D::rotation() const {
  // Box2D's angle isn't wrapped and can pass a full turn; 450 degrees reads as 90.
  if (const BodyState* bs = state_.get()) return wrapDegrees360(bs->body->GetAngle() * kRad2Deg);
  return transform().eulerAngles().z;
}

void Rigidbody2D::setPosition(Vec2 p) {
  if (!finiteVec(p)) return;
  BodyState* bs = state_.get();
  if (!bs) {
    transform().setPosition(Vec3(p, transform().position().z));
    return;
  }
  const float a = bs->body->GetAngle();
  // Both sides are set at once. If only Box2D were moved, the next sync would send a kinematic
  // body back to its old transform. The angle is kept, and so is the depth.
  bs->body->SetTransform(b2v(p), a);
  transform().setWorldPoseFromPhysics(Vec3(p, bs->z), glm::angleAxis(a, Vec3(0, 0, 1)));
}

void Rigidbody2D::setRotation(float degrees) {
  if (!std::isfinite(degrees)) return;
  BodyState* bs = state_.get();
  const float a = degrees * kDeg2Rad;
  if (!bs) {
    transform().setRotation(glm::angleAxis(a, Vec3(0, 0, 1)));
    return;
  }
  const b2Vec2 p = bs->body->GetPosition();
  // Turns about the body's origin, not its centre of mass, and updates Box2D and the scene
  // together as setPosition does.
  bs->body->SetTransform(p, a);
  transform().setWorldPoseFromPhysics(Vec3(p.x, p.y, bs->z), glm::angleAxis(a, Vec3(0, 0, 1)));
}

void Rigidbody2D::addForce(Vec2 force, ForceMode2D mode) {
  BodyState* bs = state_.get();
  if (!bs || kinematic_ || !finiteVec(force)) return;
  // A force acts over the next step, while an impulse changes the velocity at once. With mass 2,
  // an impulse of 4 adds 2 to the speed; a force of 4 over a 0.02 second step adds 0.04.
  if (mode == ForceMode2D::Force)
    bs->body->ApplyForceToCenter(b2v(force), true);
  else
    bs->body->ApplyLinearImpulseToCenter(b2v(force), true);
}

void Rigidbody2D::addForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode2D mode) {
  BodyState* bs = state_.get();
  if (!bs || kinematic_ || !finiteVec(force) || !finiteVec(worldPoint)) return;
  // Off the centre of mass, the push also turns the body.
  if (mode == ForceMode2D::Force)
    bs->body->ApplyForce(b2v(force), b2v(worldPoint), true);
  else
    bs->body->ApplyLinearImpulse(b2v(force), b2v(worldPoint), true);
}

void Rigidbody2D::addTorque(float torque, ForceMode2D mode) {
  BodyState* bs = state_.get();
  if (!bs || kinematic_ || !std::isfinite(torque)) return;
  if (mode == ForceMode2D::Force)
    bs->body->ApplyTorque(torque, true);
  else
    bs->body->ApplyAngularImpulse(torque, true);
}

// ---- colliders --------------------------------------------------------------------------------

Collider2D::~Collider2D() {
  // No notices on this path, as the collider is already being destroyed; onDisable asks for them.
  if (ColliderState* cs = state_.get()) cs->world->removeCollider(cs, false);
}

void Collider2D::onEnable() {
  if (!state_.get()) engine().physics2d().impl_->addCollider(*this);
}

void Collider2D::onDisable() {
  if (ColliderState* cs = state_.get()) cs->world->removeCollider(cs, true);
}

const std::string& Collider2D::tag() const { return gameObject().tag(); }

Rigidbody2D* Collider2D::attachedRigidbody() const {
  const ColliderState* cs = state_.get();
  // Null for a collider that stands still on its own, as well as for a disabled one.
  return cs && cs->body ? cs->body->owner : nullptr;
}

// A fresh copy of the size on each call; syncTransforms compares it with the recorded one to
// notice edits.
Collider2D::ShapeParams BoxCollider2D::shapeParams() const {
  ShapeParams p;
  p.kind = ShapeParams::Box;
  p.size = size;
  return p;
}

Collider2D::ShapeParams CircleCollider2D::shapeParams() const {
  ShapeParams p;
  p.kind = ShapeParams::Circle;
  p.radius = radius;
  return p;
}

// ---- HingeJoint2D -----------------------------------------------------------------------------

HingeJoint2D::~HingeJoint2D() {
  if (JointState* js = state_.get()) js->world->removeJoint(js);
}

void HingeJoint2D::onEnable() {
  if (!state_.get()) engine().physics2d().impl_->addJoint(*this);
}

void HingeJoint2D::onDisable() {
  if (JointState* js = state_.get()) js->world->removeJoint(js);
}

// Degrees turned since the joint was built, 0 while it is pending. The angle isn't wrapped, so
// repeated turns add up.
float HingeJoint2D::jointAngle() const {
  const JointState* js = state_.get();
  return js && js->joint ? js->joint->GetJointAngle() * kRad2Deg : 0.0f;
}

float HingeJoint2D::jointSpeed() const {
  const JointState* js = state_.get();
  return js && js->joint ? js->joint->GetJointSpeed() * kRad2Deg : 0.0f;
}

bool HingeJoint2D::built() const {
  const JointState* js = state_.get();
  return js && js->joint;
}

}  // namespace tv
