/*
 * Ties each rigidbody to a Bullet body and keeps both poses and velocities in step. Bullet places
 * a body by its centre of mass while the game uses the object's origin, so poses are shifted by
 * `com` on the way in and out. Around each step, prepareBody feeds settings, drag and stored
 * accelerations into Bullet, and finishBody checks the resulting pose and passes it to the
 * transform. Setters called between steps act on the Bullet body directly, or leave work in
 * BodyState for the next prepareBody. Mass, centre and inertia are derived from the solid
 * colliders, so they must be redone when those change.
 */
#include "platform/physics3d_detail.h"

#include "platform/engine.h"
#include "platform/physics_guard.h"
#include "platform/rigidbody_base_impl.h"

// Rigidbodies: mass, centre of mass, drag and gravity, poses and forces.
namespace tv {
namespace physics_detail {

// ---- bodies -----------------------------------------------------------------------------------

BodyState* WorldImpl::addBody(Rigidbody& rb) {
  BodyState* created = newBody(rb);
  if (!created) return nullptr;
  BodyState& bs = *created;
  bs.shape = std::make_unique<btCompoundShape>(false);
  const Pose pose = objectPose(rb.transform());
  // No motion state: the pose is read from and written to the body itself. The inertia of 1 is a
  // placeholder until applyMass runs.
  btRigidBody::btRigidBodyConstructionInfo info(rb.mass_, nullptr, bs.shape.get(),
                                                btVector3(1, 1, 1));
  info.m_linearDamping = 0;  // drag is applied the engine's way in prepareBody
  info.m_angularDamping = 0;
  info.m_startWorldTransform = toBt(pose);
  bs.body = std::make_unique<btRigidBody>(info);
  btRigidBody& b = *bs.body;
  b.setUserPointer(&bs);
  b.setUserIndex(kBodyObject);
  // Bullet calls its contact-added hook only for pairs in which an object carries this flag.
  b.setCollisionFlags(b.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  // Without this flag addRigidBody would overwrite the body's own gravity with the world's.
  b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  b.setActivationState(DISABLE_DEACTIVATION);  // no sleeping: the same inputs give the same match
  b.setSleepingThresholds(0, 0);
  bs.prevPose = bs.curPose = pose;
  // Must precede addRigidBody, which picks the collision group from the static and kinematic
  // flags. No colliders are attached yet, so the inertia is the fallback one; updateMass below
  // replaces it.
  applyMass(bs);
  world->addRigidBody(&b);
  gatherColliders(rb.gameObject(), &bs, true);
  updateMass(bs);
  return &bs;
}

// Takes the body out of the world and hands back its colliders, solids first, so the caller can
// place them elsewhere. The list is a copy, so the loop does not walk the body's own lists while
// detach runs.
std::vector<ColliderState*> WorldImpl::releaseBody(BodyState& bs) {
  world->removeRigidBody(bs.body.get());
  std::vector<ColliderState*> moved = bs.solids;
  moved.insert(moved.end(), bs.triggers.begin(), bs.triggers.end());
  for (ColliderState* cs : moved) detach(*cs, false);
  return moved;
}

// The automatic centre is the average of the solid colliders' positions weighted by volume:
// volumes 1 at x = 0 and 3 at x = 2 give x = 1.5. Triggers carry no weight. The centre is set
// before applyMass because the inertia is taken about it.
void WorldImpl::updateMass(BodyState& bs) {
  const Rigidbody& rb = *bs.owner;
  float totalVolume = 0.0f;
  Vec3 centroid(0.0f);
  for (const ColliderState* cs : bs.solids) {
    totalVolume += cs->volume;
    centroid += cs->volume * cs->inBody.p;
  }
  bs.autoCom = totalVolume > 0.0f ? centroid / totalVolume : Vec3(0.0f);
  setCom(bs, rb.autoCenterOfMass_ ? bs.autoCom : rb.centerOfMass_);
  applyMass(bs);
}

void WorldImpl::applyMass(BodyState& bs) {
  const Rigidbody& rb = *bs.owner;
  btRigidBody& b = *bs.body;
  int flags = b.getCollisionFlags() &
              ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
  if (rb.kinematic_) {
    b.setMassProps(0, btVector3(0, 0, 0));
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;  // setMassProps(0) would make it static
  } else {
    // Inertia about the centre of mass from the colliders, each weighted by its volume: each
    // shape's own from Bullet, moved to the centre by the parallel-axis rule. Not the compound's
    // calculateLocalInertia: that treats the whole as its bounding box (a lone sphere would turn
    // like a cube, 1/6 m d^2 instead of 1/10).
    float totalVolume = 0.0f;
    for (const ColliderState* cs : bs.solids) totalVolume += cs->volume;
    Vec3 inertia(0.0f);
    if (totalVolume > 0.0f) {
      for (const ColliderState* cs : bs.solids) {
        // Mass is shared out by volume: 4 kg over volumes 1 and 3 gives 1 kg and 3 kg.
        const float m = rb.mass_ * cs->volume / totalVolume;
        btVector3 local;
        cs->shape->calculateLocalInertia(m, local);
        const glm::mat3 r = glm::mat3_cast(cs->inBody.q);
        const Vec3 d = cs->inBody.p - bs.com;
        for (int k = 0; k < 3; ++k) {
          // The diagonal of R * local * R^T, with column j of r as the shape's axis j. The
          // off-diagonal terms are dropped, so the principal axes stay those of the object.
          for (int j = 0; j < 3; ++j) inertia[k] += r[j][k] * r[j][k] * local[j];
          // An offset adds nothing about its own axis: m = 1 and d = (2, 0, 0) add 0 about x and 4
          // about y and z.
          inertia[k] += m * (glm::dot(d, d) - d[k] * d[k]);
        }
      }
    } else {
      // 0.4 m r^2 with r = 0.5.
      inertia = Vec3(0.1f * rb.mass_);  // a body without colliders spins like a small ball
    }
    // Bullet reads an inertia of 0 as infinite, which would lock that axis.
    inertia = glm::max(inertia, Vec3(1e-6f * rb.mass_ + 1e-9f));
    b.setMassProps(rb.mass_, toBt(inertia));
  }
  // Written after setMassProps, which changes the static flag itself.
  b.setCollisionFlags(flags);
  b.updateInertiaTensor();
  // This also gives a new body its first gravity, as the world's is disabled for it.
  applyGravity(bs);
}

// Moves the centre of mass while the object stays where it is: the collider offsets and the body's
// origin shift in opposite directions. The object's pose has to be read before `com` changes.
void WorldImpl::setCom(BodyState& bs, Vec3 com) {
  if (com == bs.com) return;
  btRigidBody& b = *bs.body;
  const Pose obj = bs.objPose();
  // The velocity belongs to the old centre; the new one moves by the spin as well.
  const Vec3 shift = obj.q * (com - bs.com);
  // With a spin of 2 rad/s about z, a shift of 1 along x adds 2 along y.
  b.setLinearVelocity(b.getLinearVelocity() + b.getAngularVelocity().cross(toBt(shift)));
  bs.com = com;
  const int n = bs.shape->getNumChildShapes();
  for (int i = 0; i < n; ++i) {
    const auto* cs =
        static_cast<const ColliderState*>(bs.shape->getChildShape(i)->getUserPointer());
    // Children are stored relative to the centre: a collider at x = 2 with the centre at 1.5 sits
    // at 0.5. The compound's bounds are recalculated once, with the last child.
    bs.shape->updateChildTransform(i, toBt(compose(translation(-com), cs->inBody)), i == n - 1);
  }
  bs.place(toBt(compose(obj, translation(com))), true);
  b.updateInertiaTensor();
  ++bs.comRevision;
}

void WorldImpl::applyGravity(BodyState& bs) {
  const Vec3 g = bs.owner->useGravity ? gravity : Vec3(0.0f);
  bs.body->setGravity(toBt(g));
  // Remembered so that prepareBody calls again only after gravity or useGravity changed.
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
  // Done while the body is out of the world, since adding it back reads the new flags.
  applyMass(bs);
  b.setLinearVelocity(btVector3(0, 0, 0));
  b.setAngularVelocity(btVector3(0, 0, 0));
  b.setInterpolationLinearVelocity(btVector3(0, 0, 0));
  b.setInterpolationAngularVelocity(btVector3(0, 0, 0));
  // Bullet derives a kinematic body's velocity from the gap between these two transforms; closing
  // it keeps the old motion from returning.
  b.setInterpolationWorldTransform(b.getWorldTransform());
  b.clearForces();
  bs.pendingLinearAccel = bs.pendingAngularAccel = Vec3(0.0f);
  bs.movedKinematic = false;
  world->addRigidBody(&b);
  b.setActivationState(DISABLE_DEACTIVATION);
}

// Jumps at once and keeps the velocity. Both step poses are set, so interpolation does not sweep
// from the old place, and the bounds are refreshed so queries before the next step find the body
// in the new one.
void WorldImpl::teleport(BodyState& bs, const Pose& pose) {
  btRigidBody& b = *bs.body;
  bs.place(toBt(compose(pose, translation(bs.com))), true);
  b.updateInertiaTensor();
  world->updateSingleAabb(&b);
  bs.prevPose = bs.curPose = pose;
  updateFollowers(bs);
}

void WorldImpl::moveKinematic(BodyState& bs, const Pose& pose) {
  // Only the target: Bullet derives the body's velocity from the last step's pose.
  bs.place(toBt(compose(pose, translation(bs.com))), false);
  updateFollowers(bs);
}

void WorldImpl::follow(BodyState& bs, const Transform& t) {
  // A target set by movePosition or moveRotation takes precedence over the transform until
  // finishBody clears the flag.
  if (!bs.owner->kinematic_ || bs.movedKinematic) return;
  // A kinematic body below a moving parent goes where its transform went.
  const Pose want = objectPose(t);
  if (!samePose(want, bs.objPose())) moveKinematic(bs, want);
}

// Triggers have collision objects of their own outside the compound, so they must be carried along
// whenever the body moves.
void WorldImpl::updateFollowers(BodyState& bs) {
  if (bs.triggers.empty()) return;
  const Pose obj = bs.objPose();
  for (ColliderState* cs : bs.triggers)
    cs->object->setWorldTransform(toBt(compose(obj, cs->inBody)));
}

void WorldImpl::prepareBody(BodyState& bs, float dt) {
  Rigidbody& rb = *bs.owner;
  btRigidBody& b = *bs.body;
  bs.prevPose = bs.curPose;
  const Vec3 g = rb.useGravity ? gravity : Vec3(0.0f);
  if (g != bs.gravityApplied) applyGravity(bs);
  const Vec3 factor(rb.freezeRotationX ? 0.0f : 1.0f, rb.freezeRotationY ? 0.0f : 1.0f,
                    rb.freezeRotationZ ? 0.0f : 1.0f);
  if (factor != bs.angularFactor) {
    b.setAngularFactor(toBt(factor));
    bs.angularFactor = factor;
  }
  const Vec3 linear(rb.freezePositionX ? 0.0f : 1.0f, rb.freezePositionY ? 0.0f : 1.0f,
                    rb.freezePositionZ ? 0.0f : 1.0f);
  if (linear != bs.linearFactor) {
    b.setLinearFactor(toBt(linear));
    bs.linearFactor = linear;
  }
  // Half extents of 0.5, 1 and 2 give r = 0.5: sweeping starts at 0.25 of motion per step, with a
  // sphere of radius 0.4 that fits inside the shape. A threshold of 0 turns it off.
  if (rb.continuousCollision != bs.ccd) {
    bs.ccd = rb.continuousCollision;
    btVector3 lo, hi;
    bs.shape->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 ext = (hi - lo) * 0.5f;
    const float r = std::max(kMinExtent, std::min({ext.x(), ext.y(), ext.z()}));
    b.setCcdMotionThreshold(bs.ccd ? r * 0.5f : 0.0f);
    b.setCcdSweptSphereRadius(bs.ccd ? r * 0.8f : 0.0f);
  }
  if (!rb.kinematic_) {
    btVector3 v = b.getLinearVelocity();
    btVector3 w = b.getAngularVelocity();
    // Negative or non-finite drag counts as none. Drag 2 with a step of 0.02 keeps 0.96 of the
    // velocity.
    const float drag = finite(rb.drag) ? std::max(0.0f, rb.drag) : 0.0f;
    const float angularDrag = finite(rb.angularDrag) ? std::max(0.0f, rb.angularDrag) : 0.0f;
    // Drag the game engine's way, v *= 1 - d dt; not setDamping, whose law is v *= (1 - d)^dt.
    v *= std::max(0.0f, 1.0f - drag * dt);
    // The floor at 0 makes a very large drag stop the body instead of reversing it.
    w *= std::max(0.0f, 1.0f - angularDrag * dt);
    // Added after the drag, so this step's acceleration is not damped. Setting a velocity bypasses
    // the freeze factors, hence the explicit product.
    v += toBt(bs.pendingLinearAccel * dt) * b.getLinearFactor();
    w += toBt(bs.pendingAngularAccel * dt) * b.getAngularFactor();
    b.setLinearVelocity(v);
    b.setAngularVelocity(w);
  }
  bs.pendingLinearAccel = bs.pendingAngularAccel = Vec3(0.0f);
  // Taken before Bullet adds gravity and forces and solves the contacts.
  bs.preStepVelocity = toVec(b.getLinearVelocity());
}

// On a non-finite pose it returns early, so curPose and the transform keep their last good values.
void WorldImpl::finishBody(BodyState& bs) {
  Rigidbody& rb = *bs.owner;
  btRigidBody& b = *bs.body;
  const Pose pose = bs.objPose();
  // Never hand a broken pose to the scene.
  if (!guardFinite(finite(pose.p) && finite(pose.q), "the pose after a step", rb.gameObject()))
    return;
  bs.curPose = pose;
  if (!rb.kinematic_) {
    const float maxW = finite(rb.maxAngularVelocity) ? std::max(0.0f, rb.maxAngularVelocity) : 0.0f;
    const btVector3 w = b.getAngularVelocity();
    const float mag = w.length();
    // Scales the length and keeps the axis: a spin of (6, 8, 0) with limit 7 becomes (4.2, 5.6,
    // 0).
    if (mag > maxW) b.setAngularVelocity(mag > 0 ? w * (maxW / mag) : btVector3(0, 0, 0));
    rb.transform().setWorldPoseFromPhysics(pose.p, pose.q);
  } else if (bs.movedKinematic) {
    // Only explicit moves are written back; in follow the transform was the source of the pose.
    rb.transform().setWorldPoseFromPhysics(pose.p, pose.q);
    bs.movedKinematic = false;
  }
  updateFollowers(bs);
}

}  // namespace physics_detail

template class WorldMember<Rigidbody, physics_detail::BodyState>;
template class RigidbodyBase<Rigidbody, Vec3, physics_detail::BodyState, CharacterJoint>;

using physics_detail::BodyState;
using physics_detail::Pose;

// ---- Rigidbody --------------------------------------------------------------------------------

Vec3 Rigidbody::velocity() const {
  const BodyState* bs = state_.get();
  return bs ? physics_detail::toVec(bs->body->getLinearVelocity()) : Vec3(0.0f);
}

void Rigidbody::setVelocity(Vec3 v) {
  if (BodyState* bs = movable(physics_detail::finite(v), "setVelocity"))
    bs->body->setLinearVelocity(physics_detail::toBt(v));
}

Vec3 Rigidbody::angularVelocity() const {
  const BodyState* bs = state_.get();
  return bs ? physics_detail::toVec(bs->body->getAngularVelocity()) : Vec3(0.0f);
}

void Rigidbody::setAngularVelocity(Vec3 w) {
  if (BodyState* bs = movable(physics_detail::finite(w), "setAngularVelocity"))
    bs->body->setAngularVelocity(physics_detail::toBt(w));
}

Vec3 Rigidbody::pointVelocity(Vec3 worldPoint) const {
  const BodyState* bs = state_.get();
  if (!bs || !physics_detail::finite(worldPoint)) return Vec3(0.0f);
  // Offset from the centre of mass, not the object's origin, as Bullet adds the spin's cross
  // product with it to the linear velocity.
  const btVector3 rel = physics_detail::toBt(worldPoint) - bs->body->getCenterOfMassPosition();
  return physics_detail::toVec(bs->body->getVelocityInLocalPoint(rel));
}

Vec3 Rigidbody::worldCenterOfMass() const {
  if (const BodyState* bs = state_.get())
    return physics_detail::toVec(bs->body->getCenterOfMassPosition());
  return transform().position() + transform().rotation() * centerOfMass();
}

Vec3 Rigidbody::position() const {
  const BodyState* bs = state_.get();
  // After movePosition this is already the target, while the transform changes only in finishBody.
  return bs ? bs->objPose().p : transform().position();
}

Quat Rigidbody::rotation() const {
  const BodyState* bs = state_.get();
  return bs ? bs->objPose().q : transform().rotation();
}

void Rigidbody::setPosition(Vec3 p) {
  if (!accepts(physics_detail::finite(p), "setPosition")) return;
  BodyState* bs = state_.get();
  if (!bs) {
    transform().setPosition(p);
    return;
  }
  Pose pose = bs->objPose();
  pose.p = p;
  bs->world->teleport(*bs, pose);
  // The transform is updated now, so readers need not wait for the next step.
  transform().setWorldPoseFromPhysics(pose.p, pose.q);
}

void Rigidbody::setRotation(Quat q) {
  // A quaternion of almost no length has no direction to normalize, so the call is dropped.
  if (!accepts(physics_detail::finite(q), "setRotation") || glm::length(q) < 1e-6f) return;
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

void Rigidbody::movePosition(Vec3 p) {
  BodyState* bs = state_.get();
  if (!bs || !kinematic_) {
    setPosition(p);
    return;
  }
  if (!accepts(physics_detail::finite(p), "movePosition")) return;
  // Starts from the pending target, so movePosition and moveRotation before the same step combine.
  Pose pose = bs->objPose();
  pose.p = p;
  bs->world->moveKinematic(*bs, pose);
  // Keeps follow from pulling the body back to its transform, and makes finishBody write the pose
  // out.
  bs->movedKinematic = true;
}

void Rigidbody::moveRotation(Quat q) {
  BodyState* bs = state_.get();
  if (!bs || !kinematic_) {
    setRotation(q);
    return;
  }
  if (!accepts(physics_detail::finite(q), "moveRotation") || glm::length(q) < 1e-6f) return;
  Pose pose = bs->objPose();
  pose.q = glm::normalize(q);
  bs->world->moveKinematic(*bs, pose);
  bs->movedKinematic = true;
}

Vec3 Rigidbody::renderPosition(float alpha) const {
  const BodyState* bs = state_.get();
  if (!bs) return transform().position();
  // The pose of the last finished step, not a kinematic target still to be reached.
  if (!interpolate || !std::isfinite(alpha)) return bs->curPose.p;
  return glm::mix(bs->prevPose.p, bs->curPose.p, std::clamp(alpha, 0.0f, 1.0f));
}

Quat Rigidbody::renderRotation(float alpha) const {
  const BodyState* bs = state_.get();
  if (!bs) return transform().rotation();
  if (!interpolate || !std::isfinite(alpha)) return bs->curPose.q;
  return glm::slerp(bs->prevPose.q, bs->curPose.q, std::clamp(alpha, 0.0f, 1.0f));
}

// Force gathers in Bullet until the next step; Impulse and VelocityChange alter the velocity at
// once.
void Rigidbody::addForce(Vec3 force, ForceMode mode) {
  BodyState* bs = movable(physics_detail::finite(force), "addForce");
  if (!bs) return;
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
      b.setLinearVelocity(b.getLinearVelocity() + f * b.getLinearFactor());
      break;
    case ForceMode::Acceleration:
      // Held until prepareBody multiplies it by the step: 10 over 0.02 s adds 0.2.
      bs->pendingLinearAccel += force;
      break;
  }
}

void Rigidbody::addRelativeForce(Vec3 force, ForceMode mode) { addForce(rotation() * force, mode); }

void Rigidbody::addTorque(Vec3 torque, ForceMode mode) {
  BodyState* bs = movable(physics_detail::finite(torque), "addTorque");
  if (!bs) return;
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
      // Skips the inertia, so the same value changes the spin of any body equally, apart from
      // frozen axes.
      b.setAngularVelocity(b.getAngularVelocity() + t * b.getAngularFactor());
      break;
    case ForceMode::Acceleration:
      bs->pendingAngularAccel += torque;
      break;
  }
}

void Rigidbody::addRelativeTorque(Vec3 torque, ForceMode mode) {
  addTorque(rotation() * torque, mode);
}

void Rigidbody::addForceAtPosition(Vec3 force, Vec3 worldPosition, ForceMode mode) {
  BodyState* bs = movable(physics_detail::finite(force), "addForceAtPosition");
  if (!bs || !guardFinite(physics_detail::finite(worldPosition), "Rigidbody.addForceAtPosition",
                          gameObject()))
    return;
  btRigidBody& b = *bs->body;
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
      // Multiplying by the mass cancels it in the linear part: mass 4 and a change of 1 give an
      // impulse of 4, hence a speed of 1. The turn from the offset still depends on the inertia.
      b.applyImpulse(f * mass_, rel);
      break;
    case ForceMode::Acceleration:
      b.applyForce(f * mass_, rel);
      break;
  }
}

void Rigidbody::wakeUp() {
  // Sleeping is disabled in addBody, so Bullet keeps that state and just resets its deactivation
  // timer.
  if (BodyState* bs = state_.get()) bs->body->activate(true);
}

}  // namespace tv
