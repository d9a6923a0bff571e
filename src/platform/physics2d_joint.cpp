/*
 * Builds Box2D revolute joints for hinge components and feeds them their motor and limit settings.
 * buildJoint fixes the anchors and the zero angle from the poses at that moment, then calls
 * applyJoint, which can run again on a built joint to pick up changed fields.
 */
#include "platform/physics2d_detail.h"

#include "platform/engine.h"

// 2D hinge joints: built once both bodies are in the world, motor and limits read each step.
namespace tv {
namespace physics2d_detail {

// ---- joints -----------------------------------------------------------------------------------

void WorldImpl::destroyJoint(JointState& js) {
  if (js.joint) world.DestroyJoint(js.joint);
  js.joint = nullptr;
}

void WorldImpl::buildJoint(JointState& js) {
  const HingeJoint2D& j = *js.owner;
  // The own body is Box2D's body B. Joint angle and speed are B relative to A, which gives them
  // the sign the component promises.
  b2Body* a = js.connected ? js.connected->body : anchorBody;
  b2Body* b = js.body->body;
  const Vec2 s = scale2(j.transform());
  const Vec2 anchor = finite(j.anchor) ? j.anchor * (finite(s) ? s : Vec2(1.0f)) : Vec2(0.0f);
  const b2Vec2 worldAnchor = b->GetWorldPoint(toB2(anchor));
  b2RevoluteJointDef def;
  def.bodyA = a;
  def.bodyB = b;
  def.localAnchorA = a->GetLocalPoint(worldAnchor);
  def.localAnchorB = toB2(anchor);
  // Makes the present pose angle 0: bodies at 30 and 100 degrees give a reference of 70, and only
  // turning beyond that counts.
  def.referenceAngle = b->GetAngle() - a->GetAngle();
  def.collideConnected = j.enableCollision;
  js.joint = static_cast<b2RevoluteJoint*>(world.CreateJoint(&def));
  js.builtCollide = j.enableCollision;
  applyJoint(js, true);
}

// A hinge's limits and motor are plain fields, read before every step.
void WorldImpl::applyJoint(JointState& js, bool /*settingsChanged*/) {
  const HingeJoint2D& j = *js.owner;
  b2RevoluteJoint& r = *js.joint;
  float lo = finite(j.limits.min) ? j.limits.min : 0.0f;
  float hi = finite(j.limits.max) ? j.limits.max : 0.0f;
  // Box2D requires lower <= upper, so reversed limits are exchanged.
  if (lo > hi) std::swap(lo, hi);
  r.SetLimits(lo * kDeg2Rad, hi * kDeg2Rad);
  r.EnableLimit(j.useLimits);
  r.SetMotorSpeed(finite(j.motor.motorSpeed) ? j.motor.motorSpeed * kDeg2Rad : 0.0f);
  // A negative or non-finite torque becomes 0, which leaves the motor without strength.
  r.SetMaxMotorTorque(sane(j.motor.maxMotorTorque, 0.0f));
  r.EnableMotor(j.useMotor);
}

}  // namespace physics2d_detail

using physics2d_detail::JointState;

template class WorldMember<HingeJoint2D, JointState>;
template class JointBase<HingeJoint2D, JointState, Rigidbody2D>;

// ---- HingeJoint2D -----------------------------------------------------------------------------

float HingeJoint2D::jointAngle() const {
  // Reads 0 while the component has no state or its joint is not built yet.
  const JointState* js = state_.get();
  return js && js->joint ? js->joint->GetJointAngle() * kRad2Deg : 0.0f;
}

float HingeJoint2D::jointSpeed() const {
  const JointState* js = state_.get();
  return js && js->joint ? js->joint->GetJointSpeed() * kRad2Deg : 0.0f;
}

}  // namespace tv
