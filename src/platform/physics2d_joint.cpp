#include "platform/physics2d_detail.h"

#include "platform/engine.h"

// 2D hinge joints: built once both bodies are in the world, motor and limits read each step.
namespace tv {
namespace physics2d_detail {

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

void WorldImpl::buildPendingJoints() {
  for (auto& js : joints) {
    HingeJoint2D& j = *js->owner;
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
  b2Body* a = connected ? connected->body : anchorBody;
  b2Body* b = own->body;
  const Vec2 s = scale2(j.transform());
  const Vec2 anchor = finite(j.anchor) ? j.anchor * (finite(s) ? s : Vec2(1.0f)) : Vec2(0.0f);
  const b2Vec2 worldAnchor = b->GetWorldPoint(toB2(anchor));
  b2RevoluteJointDef def;
  def.bodyA = a;
  def.bodyB = b;
  def.localAnchorA = a->GetLocalPoint(worldAnchor);
  def.localAnchorB = toB2(anchor);
  def.referenceAngle = b->GetAngle() - a->GetAngle();
  def.collideConnected = j.enableCollision;
  js.joint = static_cast<b2RevoluteJoint*>(world.CreateJoint(&def));
  js.own = own;
  js.connected = connected;
  js.builtFor = j.connectedBody;
  js.builtCollide = j.enableCollision;
  applyJoint(js);
}

void WorldImpl::applyJoint(JointState& js) {
  const HingeJoint2D& j = *js.owner;
  b2RevoluteJoint& r = *js.joint;
  float lo = finite(j.limits.min) ? j.limits.min : 0.0f;
  float hi = finite(j.limits.max) ? j.limits.max : 0.0f;
  if (lo > hi) std::swap(lo, hi);
  r.SetLimits(lo * kDeg2Rad, hi * kDeg2Rad);
  r.EnableLimit(j.useLimits);
  r.SetMotorSpeed(finite(j.motor.motorSpeed) ? j.motor.motorSpeed * kDeg2Rad : 0.0f);
  r.SetMaxMotorTorque(sane(j.motor.maxMotorTorque, 0.0f));
  r.EnableMotor(j.useMotor);
}

}  // namespace physics2d_detail

using physics2d_detail::BodyState;
using physics2d_detail::ColliderState;
using physics2d_detail::JointState;
using physics2d_detail::WorldImpl;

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
