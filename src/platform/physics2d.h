#pragma once
// 2D rigid bodies, box and circle colliders, triggers and motorised hinge joints on Box2D, for
// the older player bodies. A 2D body moves its object in the x-y plane and turns it about z;
// angles are in degrees, angular speeds in degrees per second (counter-clockwise positive),
// forces in newtons and torques in newton-metres. A continuous force acts for one step, an
// impulse at once; switching a body kinematic and back discards its motion. Contacts and
// triggers report enter, stay and exit to the components of both objects after each step.
#include <cstdint>
#include <memory>
#include <string>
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
class Rigidbody2D;
class Collider2D;
class HingeJoint2D;
class PhysicsWorld2D;

namespace physics2d_detail {
struct BodyState;
struct ColliderState;
struct JointState;
struct WorldImpl;

}  // namespace physics2d_detail

// Force: acts for one physics step (velocity changes by F * step / mass). Impulse: at once.
enum class ForceMode2D { Force, Impulse };

using ContactPoint2D = ContactPointOf<Vec2>;

// What a contact callback learns (see CollisionOf), with the receiver's own side as well.
struct Collision2D : CollisionOf<Collider2D, Rigidbody2D, Vec2, ContactPoint2D> {
  Collider2D* otherCollider = nullptr;    // the receiver's own collider
  Rigidbody2D* otherRigidbody = nullptr;  // the receiver's body
};

class Rigidbody2D
    : public RigidbodyBase<Rigidbody2D, Vec2, physics2d_detail::BodyState, HingeJoint2D> {
 public:
  // Read before every step.
  float drag = 0.0f;          // linear damping per second
  float angularDrag = 0.05f;  // angular damping per second
  float gravityScale = 1.0f;

  Vec2 velocity() const;
  void setVelocity(Vec2 v);
  float angularVelocity() const;  // degrees per second
  void setAngularVelocity(float degreesPerSecond);

  Vec2 worldCenterOfMass() const;

  // The object's pose as the body has it; the angle in degrees, 0 <= angle < 360.
  Vec2 position() const;
  float rotation() const;
  // Teleports.
  void setPosition(Vec2 p);
  void setRotation(float degrees);

  void addForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
  void addForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode2D mode = ForceMode2D::Force);
  void addTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

 private:
  friend struct physics2d_detail::WorldImpl;
  friend RigidbodyBase;
  static constexpr std::string_view kTypeName = "Rigidbody2D";
  static constexpr float kMinMass = 1e-6f;
  static constexpr float kMaxMass = 1e9f;
};

// What a 2D collider's shape is built from (its Collider2D::ShapeParams).
struct ColliderShape2D {
  enum Kind { Box, Circle } kind = Box;
  Vec2 size{1.0f};
  float radius = 0.5f;
  bool operator==(const ColliderShape2D&) const = default;
};

// A collider on an object with a 2D body, or below one, moves with that body; one without is
// static. Shapes scale with the object's lossy scale in x and y.
class Collider2D : public ColliderBase<Collider2D, physics2d_detail::ColliderState, Rigidbody2D,
                                       ColliderShape2D> {
 public:
  PhysicsSetting<Vec2> offset = Vec2(0.0f);  // in the object's frame

  // The tag the game compares: the collider's object's.
  const std::string& tag() const;

 private:
  friend struct physics2d_detail::WorldImpl;
};

class BoxCollider2D : public ComponentT<BoxCollider2D, Collider2D> {
 public:
  PhysicsSetting<Vec2> size = Vec2(1.0f);
  ShapeParams shapeParams() const override;
};

class CircleCollider2D : public ComponentT<CircleCollider2D, Collider2D> {
 public:
  PhysicsSetting<float> radius = 0.5f;
  ShapeParams shapeParams() const override;
};

struct JointMotor2D {
  float motorSpeed = 0.0f;          // degrees per second
  float maxMotorTorque = 10000.0f;  // newton-metres
};

// Degrees, relative to the angle the joint was built at.
struct JointAngleLimits2D {
  float min = 0.0f;
  float max = 359.0f;
};

// A hinge on the object's own 2D body, turning it against the connected body (or the world).
// The pose at the moment the joint is built counts as angle 0; the motor and limits are read
// before every step. A positive motor speed turns the own body counter-clockwise relative to
// the connected one.
class HingeJoint2D : public JointBase<HingeJoint2D, physics2d_detail::JointState, Rigidbody2D> {
 public:
  Vec2 anchor{0.0f};  // in the own object's frame
  bool useMotor = false;
  JointMotor2D motor;
  bool useLimits = false;
  JointAngleLimits2D limits;

  // The own body's turn relative to the connected body since the joint was built.
  float jointAngle() const;  // degrees
  float jointSpeed() const;  // degrees per second

 private:
  friend struct physics2d_detail::WorldImpl;
};

// Its members: see PhysicsWorldHandle.
class PhysicsWorld2D : public PhysicsWorldHandle<physics2d_detail::WorldImpl, Vec2> {};

}  // namespace tv
