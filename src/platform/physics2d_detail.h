#pragma once
// The 2D world's own types, shared by its source files: the run-time state of bodies, colliders
// and joints and the world that owns them. Not for use outside the physics layer.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/body_registry.h"
#include "platform/contacts.h"
#include "platform/joint_registry.h"
#include "platform/physics2d.h"
#include "platform/scene.h"
#include "platform/world_member_impl.h"

namespace tv {
namespace physics2d_detail {

constexpr float kMinExtent = 0.005f;  // Box2D needs a polygon of some area
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
// The default material of 2D engines: some grip, no bounce.
constexpr float kFriction = 0.4f;

inline bool finite(float f) { return std::isfinite(f); }
inline bool finite(Vec2 v) { return finite(v.x) && finite(v.y); }

inline b2Vec2 toB2(Vec2 v) { return b2Vec2(v.x, v.y); }
inline Vec2 toVec(const b2Vec2& v) { return Vec2(v.x, v.y); }

// A pose in the plane; the angle in radians.
struct Pose2 {
  Vec2 p{0.0f};
  float a = 0.0f;
};

inline Vec2 rotate(float a, Vec2 v) {
  const float c = std::cos(a), s = std::sin(a);
  return {c * v.x - s * v.y, s * v.x + c * v.y};
}
inline Pose2 compose(const Pose2& a, const Pose2& b) { return {a.p + rotate(a.a, b.p), a.a + b.a}; }
inline Pose2 inverse(const Pose2& a) { return {rotate(-a.a, -a.p), -a.a}; }

// The turn about z of a rotation: where it takes the x axis.
inline float angleOf(Quat q) {
  const Vec3 x = q * Vec3(1, 0, 0);
  return std::atan2(x.y, x.x);
}

inline Pose2 objectPose(const Transform& t) {
  const Vec3 p = t.position();
  return {{p.x, p.y}, angleOf(t.rotation())};
}

inline float wrapPi(float a) { return std::remainder(a, 2.0f * kPi); }

inline bool samePose(const Pose2& a, const Pose2& b) {
  return glm::length(a.p - b.p) < 1e-5f && std::abs(wrapPi(a.a - b.a)) < 1e-6f;
}

inline Vec2 scale2(const Transform& t) {
  const Vec3 s = t.lossyScale();
  return {s.x, s.y};
}

inline float sane(float v, float fallback) { return finite(v) ? std::max(0.0f, v) : fallback; }

inline int16 groupIndex(int group) {
  // A shared negative group index keeps fixtures apart in Box2D.
  if (group == 0) return 0;
  return static_cast<int16>(-std::clamp(std::abs(group), 1, 32767));
}

struct BodyState;

struct ColliderState : ColliderEntry<Collider2D, WorldImpl, BodyState, Vec2> {
  b2Body* staticBody = nullptr;  // its own static body when no 2D body carries it
  b2Fixture* fixture = nullptr;
  Pose2 inBody;  // the collider object's frame in the body object's frame
};

struct BodyState : BodyEntry<Rigidbody2D, WorldImpl> {
  b2Body* body = nullptr;
  std::vector<ColliderState*> colliders;
  Vec2 com{0.0f};
  float z = 0.0f;  // the object's depth, which the plane leaves alone
  Vec2 preStepVelocity{0.0f};

  Pose2 pose() const { return {toVec(body->GetPosition()), body->GetAngle()}; }
  bool dynamic() const { return !owner->isKinematic(); }
};

struct JointState : JointEntry<HingeJoint2D, WorldImpl, BodyState, Rigidbody2D> {
  b2RevoluteJoint* joint = nullptr;
  bool builtCollide = false;

  bool built() const { return joint != nullptr; }
  bool matches() const {
    return owner->connectedBody == builtFor && owner->enableCollision == builtCollide;
  }
};

inline bool isDynamic(const BodyState* b) { return b && b->dynamic(); }

// Box2D's own begin and end of a touch: the contacts touching now, in the order they began.
struct TouchListener : b2ContactListener {
  std::vector<b2Contact*> touching;
  void BeginContact(b2Contact* c) override { touching.push_back(c); }
  void EndContact(b2Contact* c) override { std::erase(touching, c); }
};

struct ContactKinds : ContactKindsBase<ColliderState, Collision2D> {
  static constexpr OnCollision onCollision[3] = {
      &Component::onCollisionEnter2D, &Component::onCollisionStay2D, &Component::onCollisionExit2D};
  static constexpr OnTrigger onTrigger[3] = {
      &Component::onTriggerEnter2D, &Component::onTriggerStay2D, &Component::onTriggerExit2D};
};

struct WorldImpl
    : JointRegistry<WorldImpl, JointState, BodyRegistry<WorldImpl, BodyState, ColliderState>> {
  WorldImpl();
  ~WorldImpl();
  static WorldImpl& of(Engine& engine);  // the world the engine runs

  TouchListener listener;               // outlives the world, which tells it nothing on the way out
  b2World world{b2Vec2(0.0f, -9.81f)};  // destroyed after the rest, with every body and fixture
  b2Body* anchorBody = nullptr;         // what joints without a connected body hold on to
  Vec2 gravity{0.0f, -9.81f};
  void setGravity(Vec2 g);  // a non-finite one is refused

  // Box2D reports every pair it already does as touching; a dropped contact exits at once.
  ContactTracker<ContactKinds> contacts{0};

  // Bodies.
  BodyState* addBody(Rigidbody2D& rb);
  std::vector<ColliderState*> releaseBody(BodyState& bs);
  void applyMass(BodyState& bs);
  void updateMass(BodyState& bs) { applyMass(bs); }  // the centroid is worked out with the mass
  void switchKinematic(BodyState& bs);
  void refilter(BodyState& bs);
  void teleport(BodyState& bs, const Pose2& pose);
  void jumpTo(BodyState& bs, const Transform& t);
  void follow(BodyState& bs, const Transform& t);
  void prepareBody(BodyState& bs, float dt = 0.0f);
  void finishBody(BodyState& bs);

  // Colliders.
  static Vec2 colliderScale(const Transform& t) { return scale2(t); }
  static Vec2 colliderOffset(const Collider2D& c) { return c.offset; }
  void buildShape(ColliderState& /*cs*/) {}  // the fixture is built as the collider is attached
  void attach(ColliderState& cs, BodyState* bs);
  void detach(ColliderState& cs, bool updateBodyMass = true);
  void createFixture(ColliderState& cs, b2Body& target);
  void updateColliderPose(ColliderState& cs);
  // Joints.
  void buildJoint(JointState& js);
  void destroyJoint(JointState& js);
  void applyJoint(JointState& js, bool settingsChanged);

  // Steps and contacts.
  void advance(float dt);
  void collectContacts();
};

}  // namespace physics2d_detail
}  // namespace tv
