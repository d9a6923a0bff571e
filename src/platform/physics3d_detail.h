#pragma once
// The 3D world's own types, shared by its source files: the run-time state of bodies, colliders
// and joints and the world that owns them. Not for use outside the physics layer.
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/body_registry.h"
#include "platform/contacts.h"
#include "platform/joint_registry.h"
#include "platform/physics3d.h"
#include "platform/scene.h"
#include "platform/world_member_impl.h"

namespace tv {
namespace physics_detail {

// Shapes closer than this count as touching (a contact offset, as game engines keep one).
constexpr float kTouchDistance = 0.01f;
constexpr int kExitGraceSteps = 2;
constexpr float kMinExtent = 1e-4f;
// What a Bullet object's user index says its user pointer is.
constexpr int kBodyObject = 1;
constexpr int kColliderObject = 2;

inline btVector3 toBt(Vec3 v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 toVec(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion toBt(Quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat toQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

inline bool finite(float f) { return std::isfinite(f); }
inline bool finite(Vec3 v) { return finite(v.x) && finite(v.y) && finite(v.z); }
inline bool finite(Quat q) { return finite(q.x) && finite(q.y) && finite(q.z) && finite(q.w); }

struct Pose {
  Vec3 p{0.0f};
  Quat q = identityQuat();
};

inline Pose compose(const Pose& a, const Pose& b) {
  return {a.p + a.q * b.p, glm::normalize(a.q * b.q)};
}
inline Pose inverse(const Pose& a) {
  const Quat qi = glm::conjugate(a.q);
  return {qi * (-a.p), qi};
}
inline Pose translation(Vec3 v) { return {v, identityQuat()}; }
inline btTransform toBt(const Pose& p) { return btTransform(toBt(p.q), toBt(p.p)); }
inline Pose toPose(const btTransform& t) {
  return {toVec(t.getOrigin()), glm::normalize(toQuat(t.getRotation()))};
}
inline Pose objectPose(const Transform& t) { return {t.position(), t.rotation()}; }

inline bool samePose(const Pose& a, const Pose& b) {
  const float d = glm::length(a.p - b.p);
  const float dq = std::abs(glm::dot(a.q, b.q));
  return d < 1e-5f && dq > 1.0f - 1e-7f;
}

struct BodyState;

// Its offset is the collider's centre.
struct ColliderState : ColliderEntry<Collider, WorldImpl, BodyState, Vec3> {
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // a static collider, or a trigger riding on a body
  Pose inBody;  // the collider's frame relative to the body object's frame
  float volume = 0.0f;
};

struct BodyState : BodyEntry<Rigidbody, WorldImpl> {
  std::unique_ptr<btCompoundShape> shape;
  std::unique_ptr<btRigidBody> body;
  std::vector<ColliderState*> solids;    // children of the compound shape
  std::vector<ColliderState*> triggers;  // own collision objects that follow the body
  Vec3 com{0.0f};                        // applied centre of mass, object frame
  Vec3 autoCom{0.0f};
  uint32_t comRevision = 0;
  Pose prevPose, curPose;
  Vec3 preStepVelocity{0.0f};
  Vec3 pendingLinearAccel{0.0f}, pendingAngularAccel{0.0f};
  bool movedKinematic = false;  // movePosition since the last step: the step writes the pose back
  Vec3 gravityApplied{0.0f};
  Vec3 linearFactor{1.0f};
  Vec3 angularFactor{1.0f};
  bool ccd = false;

  Pose comPose() const { return toPose(body->getWorldTransform()); }
  // Read many times a step (the replay's recording, the players' balance, the followers) and
  // worked out once: kept until Bullet's step or place() moves the body.
  Pose objPose() const {
    if (!objPoseKept_) {
      const Pose c = comPose();
      objPose_ = {c.p - c.q * com, c.q};
      objPoseKept_ = true;
    }
    return objPose_;
  }
  // Every pose the game gives Bullet's body goes through here.
  void place(const btTransform& x, bool interpolated) {
    body->setWorldTransform(x);
    if (interpolated) body->setInterpolationWorldTransform(x);
    objPoseKept_ = false;
  }
  void bulletMoved() { objPoseKept_ = false; }
  bool dynamic() const { return !owner->isKinematic(); }

 private:
  mutable Pose objPose_;
  mutable bool objPoseKept_ = false;
};

struct JointSettings {
  float lo = 0, hi = 0, swing1 = 0, swing2 = 0, twistBounce = 0, swing1Bounce = 0, swing2Bounce = 0;
  float erp = 0, cfm = 0;
  bool operator==(const JointSettings&) const = default;
};

// The body is the jointed part.
struct JointState : JointEntry<CharacterJoint, WorldImpl, BodyState, Rigidbody> {
  std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
  Pose frameInPart;       // joint frame in the part object's frame
  Pose frameInConnected;  // ... in the connected object's frame, or in the world
  uint32_t partComRevision = 0, connectedComRevision = 0;
  JointSettings applied;
  bool hasApplied = false;

  bool built() const { return constraint != nullptr; }
  bool matches() const { return owner->connectedBody == builtFor; }
};

struct Side {
  BodyState* body = nullptr;
  bool trigger = false;
  bool valid = false;
};

inline Side sideOf(const btCollisionObject* o) {
  if (!o) return {};
  if (o->getUserIndex() == kBodyObject)
    return {static_cast<BodyState*>(o->getUserPointer()), false, true};
  if (o->getUserIndex() == kColliderObject) {
    const auto* cs = static_cast<const ColliderState*>(o->getUserPointer());
    return {cs->body, cs->trigger, true};
  }
  return {};
}

inline bool isDynamic(const BodyState* b) { return b && b->dynamic(); }

// The pairs a game engine reports: at least one body; never two parts of one body; solid pairs
// need a dynamic body (kinematic and static do not touch), triggers take any body.
inline bool pairAllowed(const Side& a, const Side& b) {
  if (!a.valid || !b.valid) return false;
  if (!a.body && !b.body) return false;
  if (a.body == b.body) return false;
  if (a.body && b.body && a.body->owner->collisionGroup() != 0 &&
      a.body->owner->collisionGroup() == b.body->owner->collisionGroup())
    return false;
  if (a.trigger || b.trigger) return true;
  return isDynamic(a.body) || isDynamic(b.body);
}

struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    return pairAllowed(sideOf(static_cast<const btCollisionObject*>(p0->m_clientObject)),
                       sideOf(static_cast<const btCollisionObject*>(p1->m_clientObject)));
  }
};

struct RawPoint {
  uint64_t key;
  ColliderState* a;
  ColliderState* b;
  bool trigger;
  ContactPoint cp;
};

struct ContactKinds : ContactKindsBase<ColliderState, Collision> {
  static constexpr OnCollision onCollision[3] = {
      &Component::onCollisionEnter, &Component::onCollisionStay, &Component::onCollisionExit};
  static constexpr OnTrigger onTrigger[3] = {&Component::onTriggerEnter, &Component::onTriggerStay,
                                             &Component::onTriggerExit};
};

struct WorldImpl
    : JointRegistry<WorldImpl, JointState, BodyRegistry<WorldImpl, BodyState, ColliderState>> {
  WorldImpl();
  ~WorldImpl();
  static WorldImpl& of(Engine& engine);  // the world the engine runs

  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  PairFilter filter;
  Vec3 gravity{0.0f, -9.81f, 0.0f};
  void setGravity(Vec3 g);  // a non-finite one is refused

  std::vector<RawPoint> raw;  // this step's contact points, reused from step to step
  // The runs of points of one pair that Bullet gave one after another (a manifold's points are
  // one pair's): (pair key, index into raw of the run's first point).
  std::vector<std::pair<uint64_t, uint32_t>> rawRuns;
  ContactTracker<ContactKinds> contacts{kExitGraceSteps};

  // Bodies.
  BodyState* addBody(Rigidbody& rb);
  std::vector<ColliderState*> releaseBody(BodyState& bs);
  void updateMass(BodyState& bs);
  void applyMass(BodyState& bs);
  void setCom(BodyState& bs, Vec3 com);
  void applyGravity(BodyState& bs);
  void switchKinematic(BodyState& bs);
  void refilter(BodyState& bs);
  void teleport(BodyState& bs, const Pose& pose);
  void moveKinematic(BodyState& bs, const Pose& pose);
  void jumpTo(BodyState& bs, const Transform& t) { teleport(bs, objectPose(t)); }
  void follow(BodyState& bs, const Transform& t);
  void updateFollowers(BodyState& bs);
  void prepareBody(BodyState& bs, float dt);
  void finishBody(BodyState& bs);

  // Colliders.
  static Vec3 colliderScale(const Transform& t) { return t.lossyScale(); }
  static Vec3 colliderOffset(const Collider& c) { return c.center; }
  void buildShape(ColliderState& cs);
  void attach(ColliderState& cs, BodyState* bs);
  void detach(ColliderState& cs, bool updateBodyMass = true);
  void updateColliderPose(ColliderState& cs);
  Pose colliderWorldPose(const ColliderState& cs) const;
  ColliderState* resolve(const btCollisionObject* o, int childIndex) const;

  // Joints.
  void buildJoint(JointState& js);
  void destroyJoint(JointState& js);
  void applyJoint(JointState& js, bool settingsChanged);
  void applyLimits(JointState& js);

  // Steps and contacts.
  void advance(float dt);
  void collectContacts();
};

}  // namespace physics_detail
}  // namespace tv
