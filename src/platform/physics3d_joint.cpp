/*
 * Joins a part to another body, or to the world, with a Bullet constraint that locks the three
 * linear axes and limits the three angular ones. buildJoint() derives the joint frame and stores
 * it relative to both objects, then applyJoint() sets the limits and later refits the frames when
 * a centre of mass changes. applyLimits() compares the cleaned settings with the last applied
 * ones, so unchanged limits neither touch Bullet nor wake the bodies.
 */
#include "platform/physics3d_detail.h"

#include "platform/engine.h"

// Character joints: built once both bodies are in the world, limits read each step.
namespace tv {
namespace physics_detail {

// ---- joints -----------------------------------------------------------------------------------

void WorldImpl::destroyJoint(JointState& js) {
  // The world must let go of the constraint before it is freed; with none built, the call does
  // nothing harmful.
  if (js.constraint) world->removeConstraint(js.constraint.get());
  js.constraint.reset();
  js.hasApplied = false;
}

void WorldImpl::buildJoint(JointState& js) {
  const CharacterJoint& j = *js.owner;
  const BodyState* part = js.body;
  const BodyState* connected = js.connected;
  Vec3 x = finite(j.axis) && glm::length(j.axis) > 1e-6f ? glm::normalize(j.axis) : Vec3(1, 0, 0);
  // Taking out the part along x makes y perpendicular: axis (1, 0, 0) with swing axis (1, 1, 0)
  // gives (0, 1, 0).
  Vec3 y = finite(j.swingAxis) ? j.swingAxis - x * glm::dot(x, j.swingAxis) : Vec3(0.0f);
  // A swing axis parallel to the twist axis leaves nothing, so a perpendicular is made from X, or
  // from Y when the twist axis is itself close to X.
  if (glm::length(y) < 1e-4f) {
    y = glm::cross(x, std::abs(x.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0));
  }
  y = glm::normalize(y);
  const Vec3 z = glm::cross(x, y);
  const Quat basis = glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
  const Vec3 anchor = finite(j.anchor) ? j.anchor : Vec3(0.0f);
  // Object poses carry no scale, so the anchor is scaled here.
  js.frameInPart = {anchor * j.transform().lossyScale(), basis};
  const Pose frameWorld = compose(part->objPose(), js.frameInPart);
  // Both frames describe the same world pose now, so the bodies' present relative pose becomes the
  // joint's zero angles.
  js.frameInConnected = connected ? compose(inverse(connected->objPose()), frameWorld) : frameWorld;
  const btTransform fa = toBt(compose(translation(-part->com), js.frameInPart));
  const btTransform fb =
      toBt(connected ? compose(translation(-connected->com), js.frameInConnected) : frameWorld);
  btRigidBody& rb = connected ? *connected->body : btTypedConstraint::getFixedBody();
  // Bullet's angles turn B's frame into A's: with the part as A they are the part's turn
  // relative to the connected body.
  js.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(*part->body, rb, fa, fb, RO_XYZ);
  for (int i = 0; i < 3; ++i) {
    // Equal lower and upper limits lock an axis; 0 to 2 are linear, 3 to 5 angular.
    js.constraint->setLimit(i, 0, 0);
    js.constraint->setParam(BT_CONSTRAINT_STOP_ERP, 0.8f, i);  // the socket itself stays tight
  }
  // These revisions belong to the frames just given to Bullet, so applyJoint() below does not set
  // them again.
  js.partComRevision = part->comRevision;
  js.connectedComRevision = connected ? connected->comRevision : 0;
  js.hasApplied = false;
  applyJoint(js, true);
  world->addConstraint(js.constraint.get(), !j.enableCollision);
}

void WorldImpl::applyJoint(JointState& js, bool settingsChanged) {
  if (!js.hasApplied || settingsChanged) applyLimits(js);
  // The world has no centre of mass to change, so its revision stays 0, as in buildJoint().
  const uint32_t connectedRev = js.connected ? js.connected->comRevision : 0;
  if (js.body->comRevision != js.partComRevision || connectedRev != js.connectedComRevision) {
    // Bullet keeps the frames relative to the centres of mass.
    const btTransform fa = toBt(compose(translation(-js.body->com), js.frameInPart));
    const btTransform fb =
        toBt(js.connected ? compose(translation(-js.connected->com), js.frameInConnected)
                          : js.frameInConnected);
    js.constraint->setFrames(fa, fb);
    js.partComRevision = js.body->comRevision;
    js.connectedComRevision = connectedRev;
  }
}

void WorldImpl::applyLimits(JointState& js) {
  const CharacterJoint& j = *js.owner;
  auto angle = [](float deg, float fallback) {
    // A non-finite angle keeps the last applied value instead of disturbing the joint.
    return finite(deg) ? std::clamp(deg, -180.0f, 180.0f) : fallback;
  };
  auto unit = [](float v) { return finite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; };
  JointSettings s;
  s.lo = angle(j.lowTwistLimit.limit, js.applied.lo);
  s.hi = angle(j.highTwistLimit.limit, js.applied.hi);
  // Bullet treats a lower limit above the upper as a free axis, so limits of 30 and -20 are
  // swapped to -20 and 30.
  if (s.lo > s.hi) std::swap(s.lo, s.hi);
  s.swing1 = std::abs(angle(j.swing1Limit.limit, js.applied.swing1));
  s.swing2 = std::abs(angle(j.swing2Limit.limit, js.applied.swing2));
  // Both twist limits share one Bullet axis with a single bounce, so the larger value wins.
  s.twistBounce =
      unit(std::max(j.lowTwistLimit.bounciness.get(), j.highTwistLimit.bounciness.get()));
  s.swing1Bounce = unit(j.swing1Limit.bounciness);
  s.swing2Bounce = unit(j.swing2Limit.bounciness);
  const float erp = j.limitErp, cfm = j.limitCfm;
  s.erp = finite(erp) ? std::clamp(erp, 0.0f, 1.0f) : 0.3f;
  s.cfm = finite(cfm) ? std::max(0.0f, cfm) : 0.0f;
  btGeneric6DofSpring2Constraint& c = *js.constraint;
  if (!js.hasApplied || !(s == js.applied)) {
    c.setLimit(3, s.lo * kDeg2Rad, s.hi * kDeg2Rad);
    // Swing limits are symmetric: 40 allows -40 to 40 degrees.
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
    // Sleeping bodies would not react to the new limits until something else woke them.
    js.body->body->activate(true);
    if (js.connected) js.connected->body->activate(true);
  }
}

}  // namespace physics_detail

using physics_detail::JointState;

template class WorldMember<CharacterJoint, JointState>;
template class JointBase<CharacterJoint, JointState, Rigidbody>;

// ---- CharacterJoint ---------------------------------------------------------------------------

float CharacterJoint::twistAngle() const {
  const JointState* js = state_.get();
  if (!js || !js->constraint) return 0.0f;
  // Bullet's angles are cached, so they are worked out again from the bodies' current poses before
  // reading.
  js->constraint->calculateTransforms();
  // Angle 0 is the twist, the axis that setLimit() numbers 3.
  return js->constraint->getAngle(0) * kRad2Deg;
}

}  // namespace tv
