#pragma once
// 3D rigid bodies, colliders, triggers, physic materials and character joints on Bullet, with the
// semantics the game's components rely on: a continuous force acts for one step, an impulse at
// once; switching a body kinematic and back discards its motion; contacts and triggers report
// enter, stay and exit to the components of both objects after each step.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/collision.h"
#include "platform/component.h"
#include "platform/math.h"
#include "platform/physics_world_handle.h"
#include "platform/rigidbody_base.h"
#include "platform/world_member.h"

namespace tv {

class GameObject;
class Rigidbody;
class CharacterJoint;
class PhysicsWorld;

namespace physics_detail {
struct BodyState;
struct ColliderState;
struct JointState;
struct WorldImpl;

}  // namespace physics_detail

// Force: acts for one physics step (velocity changes by F * step / mass). Impulse: at once
// (J / mass). VelocityChange and Acceleration are the same two without the mass.
enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

// When two materials differ, the later mode in this list wins.
enum class CombineMode { Average, Minimum, Multiply, Maximum };

// Shared by the colliders that use it; a change shows on their next contact.
struct PhysicMaterial {
  float dynamicFriction = 0.6f;
  float staticFriction = 0.6f;
  float bounciness = 0.0f;
  CombineMode frictionCombine = CombineMode::Average;
  CombineMode bounceCombine = CombineMode::Average;
};

using ContactPoint = ContactPointOf<Vec3>;

// What a contact callback learns about the other side (see CollisionOf).
struct Collision : CollisionOf<Collider, Rigidbody, Vec3, ContactPoint> {};

struct RaycastHit {
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
  float distance = 0.0f;
  Collider* collider = nullptr;
};

class Rigidbody : public RigidbodyBase<Rigidbody, Vec3, physics_detail::BodyState, CharacterJoint> {
 public:
  // Read before every step.
  float drag = 0.0f;          // linear damping per second
  float angularDrag = 0.05f;  // angular damping per second
  bool useGravity = true;
  float maxAngularVelocity = 7.0f;  // rad/s; the magnitude is clamped after each step
  bool interpolate = false;         // renderPosition/renderRotation blend the last two steps
  // While set, drawing places the object at the shown pose instead of its own; physics and every
  // reader of the pose keep the live one (a replay shows recorded poses over a match standing
  // still).
  bool showPose = false;
  Vec3 shownPosition{0.0f};
  Quat shownRotation = identityQuat();
  bool freezeRotationX = false, freezeRotationY = false, freezeRotationZ = false;  // world axes
  bool freezePositionX = false, freezePositionY = false, freezePositionZ = false;  // world axes
  bool continuousCollision = false;  // swept tests for a small fast body

  Vec3 velocity() const;
  void setVelocity(Vec3 v);
  Vec3 angularVelocity() const;
  void setAngularVelocity(Vec3 w);
  Vec3 pointVelocity(Vec3 worldPoint) const;

  Vec3 worldCenterOfMass() const;

  // The object's pose as the body has it.
  Vec3 position() const;
  Quat rotation() const;
  // Teleports.
  void setPosition(Vec3 p);
  void setRotation(Quat q);
  // A kinematic body travels there during the next step, pushing what is in the way.
  void movePosition(Vec3 p);
  void moveRotation(Quat q);
  // Pose between the last two steps (alpha 0 = the older, 1 = the latest).
  Vec3 renderPosition(float alpha) const;
  Quat renderRotation(float alpha) const;

  void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void addRelativeForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  void addRelativeTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  void addForceAtPosition(Vec3 force, Vec3 worldPosition, ForceMode mode = ForceMode::Force);
  void wakeUp();

 private:
  friend struct physics_detail::WorldImpl;
  friend RigidbodyBase;
  static constexpr std::string_view kTypeName = "Rigidbody";
  static constexpr float kMinMass = 1e-7f;
  static constexpr float kMaxMass = 1e9f;
};

// What a collider's shape is built from (its Collider::ShapeParams).
struct ColliderShape {
  enum Kind { Box, Sphere, Capsule } kind = Box;
  Vec3 size{1.0f};
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;
  bool operator==(const ColliderShape&) const = default;
};

// A collider on an object with a rigidbody, or below one, moves with that body; one without is
// static. Shapes scale with the object's lossy scale.
class Collider
    : public ColliderBase<Collider, physics_detail::ColliderState, Rigidbody, ColliderShape> {
 public:
  PhysicsSetting<Vec3> center = Vec3(0.0f);  // in the object's frame
  std::shared_ptr<PhysicMaterial> material;  // null: the default material

 private:
  friend struct physics_detail::WorldImpl;
};

class BoxCollider : public ComponentT<BoxCollider, Collider> {
 public:
  PhysicsSetting<Vec3> size = Vec3(1.0f);
  ShapeParams shapeParams() const override;
};

class SphereCollider : public ComponentT<SphereCollider, Collider> {
 public:
  PhysicsSetting<float> radius = 0.5f;
  ShapeParams shapeParams() const override;
};

class CapsuleCollider : public ComponentT<CapsuleCollider, Collider> {
 public:
  PhysicsSetting<float> radius = 0.5f;
  PhysicsSetting<float> height = 2.0f;  // end to end, caps included
  PhysicsSetting<int> direction = 1;    // axis of the object: 0 x, 1 y, 2 z
  ShapeParams shapeParams() const override;
};

// An angle in degrees with the bounce off it; contactDistance is kept for the game's data and
// has no effect (the solver's limits are always active).
struct SoftJointLimit {
  JointSetting limit = 0.0f;
  JointSetting bounciness = 0.0f;
  float contactDistance = 0.0f;
};

// A ball-and-socket joint with a twist axis, on the jointed part's object (which needs a
// rigidbody). The pose at the moment the joint is built counts as angle 0; the limits are read
// before the next step after one of them (of any joint) changed.
class CharacterJoint : public JointBase<CharacterJoint, physics_detail::JointState, Rigidbody> {
 public:
  Vec3 anchor{0.0f};                 // in the part's frame
  Vec3 axis{1.0f, 0.0f, 0.0f};       // twist axis, in the part's frame
  Vec3 swingAxis{0.0f, 1.0f, 0.0f};  // swing 1 turns about it; swing 2 about axis x swingAxis
  SoftJointLimit lowTwistLimit{-20.0f};
  SoftJointLimit highTwistLimit{70.0f};
  SoftJointLimit swing1Limit{40.0f};
  SoftJointLimit swing2Limit{40.0f};
  // How briskly the limits pull the part back in: the share of the error removed per step, and
  // the softness. Moving the twist window makes the part swing into it at this rate.
  JointSetting limitErp = 0.3f;
  JointSetting limitCfm = 0.0f;

  // Rotation of the part about the twist axis relative to the connected body, in degrees,
  // right-handed: with axis +x, a part hanging along -y swings its far end towards -z as the
  // angle grows.
  float twistAngle() const;

 private:
  friend struct physics_detail::WorldImpl;
};

// Gravity, the steps and the counts: see PhysicsWorldHandle.
class PhysicsWorld : public PhysicsWorldHandle<physics_detail::WorldImpl, Vec3> {
 public:
  int solverIterations() const;
  void setSolverIterations(int iterations);

  // The nearest non-trigger collider along the ray.
  bool raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit = nullptr) const;
};

}  // namespace tv
