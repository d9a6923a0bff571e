/*
 * Keeps a Rigidbody2D and its Box2D body in agreement. A new body starts at its object's pose,
 * gathers its colliders and gets a mass worked out from their fixtures. Around a step, prepareBody
 * copies the component's plain fields into Box2D and finishBody carries the resulting pose back to
 * the transform. The component's own methods work straight on the Box2D body; without one, poses
 * are read from and written to the transform, while velocities read as zero.
 */
#include "platform/physics2d_detail.h"

#include "platform/engine.h"
#include "platform/physics_guard.h"
#include "platform/rigidbody_base_impl.h"

// 2D bodies: mass, centre of mass, drag and gravity, poses and forces.
namespace tv {
namespace physics2d_detail {

// ---- bodies -----------------------------------------------------------------------------------

BodyState* WorldImpl::addBody(Rigidbody2D& rb) {
  BodyState* created = newBody(rb);
  if (!created) return nullptr;
  BodyState& bs = *created;
  const Pose2 pose = objectPose(rb.transform());
  b2BodyDef def;
  def.type = rb.kinematic_ ? b2_kinematicBody : b2_dynamicBody;
  def.position = toB2(pose.p);
  def.angle = pose.a;
  def.allowSleep = false;
  def.userData.pointer = reinterpret_cast<uintptr_t>(&bs);
  bs.body = world.CreateBody(&def);
  bs.z = rb.transform().position().z;
  prepareBody(bs);
  gatherColliders(rb.gameObject(), &bs, true);
  // Needed even though attach does the same: with no collider to gather, nothing else would
  // replace Box2D's own mass for the new body.
  applyMass(bs);
  return &bs;
}

std::vector<ColliderState*> WorldImpl::releaseBody(BodyState& bs) {
  // A copy, because detach erases from bs.colliders while the loop runs. The caller gets back the
  // colliders that now have no body.
  std::vector<ColliderState*> moved = bs.colliders;
  // The fixtures go first: DestroyBody would free them as well and leave the collider states with
  // dangling pointers. The mass is left alone, as the body is about to vanish.
  for (ColliderState* cs : moved) detach(*cs, false);
  world.DestroyBody(bs.body);
  return moved;
}

// The fixtures only supply proportions; the total is scaled to the mass set on the component. A 2
// by 1 box has area 2 and inertia 0.833 at unit density, so with mass 6 both grow threefold, to 6
// and 2.5.
void WorldImpl::applyMass(BodyState& bs) {
  const Rigidbody2D& rb = *bs.owner;
  b2Body& b = *bs.body;
  // Area, centroid and inertia of the solid fixtures at unit density.
  float area = 0.0f;
  Vec2 weighted(0.0f);
  float inertiaAtOrigin = 0.0f;
  for (b2Fixture* f = b.GetFixtureList(); f; f = f->GetNext()) {
    if (f->IsSensor()) continue;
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
    // ComputeMass gives inertia about the body origin. The parallel axis theorem takes it to the
    // centroid, and m / area turns unit density into the real mass.
    inertiaAtCentroid = (m / area) * (inertiaAtOrigin - area * glm::dot(centroid, centroid));
  }
  const Vec2 com = rb.autoCenterOfMass_ ? centroid : rb.centerOfMass_;
  const Vec2 d = centroid - com;
  // Moves the inertia on to the chosen centre: mass 2 with a centre 0.5 off the centroid adds 2 *
  // 0.25 = 0.5. The floor keeps it above zero.
  const float inertia = std::max(inertiaAtCentroid + m * glm::dot(d, d), 1e-6f * m + 1e-9f);
  // Stored before the kinematic return, since worldCenterOfMass reads it for kinematic bodies too.
  bs.com = com;
  if (rb.kinematic_) return;  // Box2D gives kinematic bodies no mass
  b2MassData md;
  md.mass = m;
  md.center = toB2(com);
  // SetMassData subtracts this same term again, so leaving it out would make the inertia too small
  // or even negative.
  md.I = inertia + m * glm::dot(com, com);  // Box2D takes it about the body origin
  b.SetMassData(&md);
}

void WorldImpl::switchKinematic(BodyState& bs) {
  b2Body& b = *bs.body;
  b.SetType(bs.owner->kinematic_ ? b2_kinematicBody : b2_dynamicBody);
  b.SetLinearVelocity(b2Vec2(0, 0));
  b.SetAngularVelocity(0.0f);
  applyMass(bs);  // SetType put Box2D's own mass back
}

void WorldImpl::refilter(BodyState& bs) {
  for (ColliderState* cs : bs.colliders) {
    // Changes the group index in a copy, so the category and mask bits stay as they are.
    // SetFilterData also has existing contacts filtered again.
    b2Filter f = cs->fixture->GetFilterData();
    f.groupIndex = groupIndex(bs.owner->collisionGroup_);
    cs->fixture->SetFilterData(f);
  }
}

// Only the pose changes; the velocity is kept.
void WorldImpl::teleport(BodyState& bs, const Pose2& pose) {
  bs.body->SetTransform(toB2(pose.p), pose.a);
}

void WorldImpl::jumpTo(BodyState& bs, const Transform& t) {
  teleport(bs, objectPose(t));
  bs.z = t.position().z;
}

void WorldImpl::follow(BodyState& bs, const Transform& t) {
  if (bs.dynamic()) return;
  // A kinematic body below a moving parent goes where its transform went.
  const Pose2 want = objectPose(t);
  if (!samePose(want, bs.pose())) teleport(bs, want);
}

// sane() turns negative damping into 0 and non-finite damping into its fallback. A negative
// gravity scale is let through and makes the body rise.
void WorldImpl::prepareBody(BodyState& bs, float /*dt*/) {  // Box2D damps by the step itself
  const Rigidbody2D& rb = *bs.owner;
  b2Body& b = *bs.body;
  b.SetLinearDamping(sane(rb.drag, 0.0f));
  b.SetAngularDamping(sane(rb.angularDrag, 0.0f));
  b.SetGravityScale(finite(rb.gravityScale) ? rb.gravityScale : 1.0f);
  // Taken before the solver changes it; collectContacts works out the relative velocity of a
  // contact from this value.
  bs.preStepVelocity = toVec(b.GetLinearVelocity());
}

void WorldImpl::finishBody(BodyState& bs) {
  if (!bs.dynamic()) return;  // a kinematic body stays where code put it
  const Pose2 pose = bs.pose();
  // Never hand a broken pose to the scene.
  if (!guardFinite(finite(pose.p) && finite(pose.a), "the pose after a step",
                   bs.owner->gameObject()))
    return;
  // The plane knows no depth, so z comes from the value remembered in bs.z, and the rotation
  // handed over is a pure turn about z.
  bs.owner->transform().setWorldPoseFromPhysics(Vec3(pose.p, bs.z),
                                                glm::angleAxis(pose.a, Vec3(0, 0, 1)));
}

}  // namespace physics2d_detail

// Emits the template members for this type here, where the headers with their definitions are
// included.
template class WorldMember<Rigidbody2D, physics2d_detail::BodyState>;
template class RigidbodyBase<Rigidbody2D, Vec2, physics2d_detail::BodyState, HingeJoint2D>;

using physics2d_detail::BodyState;

// ---- Rigidbody2D ------------------------------------------------------------------------------

Vec2 Rigidbody2D::velocity() const {
  const BodyState* bs = state_.get();
  return bs ? physics2d_detail::toVec(bs->body->GetLinearVelocity()) : Vec2(0.0f);
}

void Rigidbody2D::setVelocity(Vec2 v) {
  if (BodyState* bs = movable(physics2d_detail::finite(v), "setVelocity"))
    bs->body->SetLinearVelocity(physics2d_detail::toB2(v));
}

float Rigidbody2D::angularVelocity() const {
  const BodyState* bs = state_.get();
  return bs ? bs->body->GetAngularVelocity() * kRad2Deg : 0.0f;
}

void Rigidbody2D::setAngularVelocity(float degreesPerSecond) {
  if (BodyState* bs = movable(std::isfinite(degreesPerSecond), "setAngularVelocity"))
    bs->body->SetAngularVelocity(degreesPerSecond * kDeg2Rad);
}

Vec2 Rigidbody2D::worldCenterOfMass() const {
  if (const BodyState* bs = state_.get())
    return physics2d_detail::toVec(bs->body->GetWorldPoint(physics2d_detail::toB2(bs->com)));
  const Vec3 p = transform().transformPoint(Vec3(centerOfMass(), 0.0f));
  return Vec2(p.x, p.y);
}

Vec2 Rigidbody2D::position() const {
  if (const BodyState* bs = state_.get()) return physics2d_detail::toVec(bs->body->GetPosition());
  const Vec3 p = transform().position();
  return Vec2(p.x, p.y);
}

float Rigidbody2D::rotation() const {
  // Box2D's angle keeps counting past a full turn, so 370 degrees has to be wrapped to 10.
  if (const BodyState* bs = state_.get()) return wrapDegrees360(bs->body->GetAngle() * kRad2Deg);
  return transform().eulerAngles().z;
}

void Rigidbody2D::setPosition(Vec2 p) {
  if (!accepts(physics2d_detail::finite(p), "setPosition")) return;
  BodyState* bs = state_.get();
  if (!bs) {
    transform().setPosition(Vec3(p, transform().position().z));
    return;
  }
  const float a = bs->body->GetAngle();
  bs->body->SetTransform(physics2d_detail::toB2(p), a);
  // The transform follows at once, so code reading it before the next step already sees the new
  // place.
  transform().setWorldPoseFromPhysics(Vec3(p, bs->z), glm::angleAxis(a, Vec3(0, 0, 1)));
}

void Rigidbody2D::setRotation(float degrees) {
  if (!accepts(std::isfinite(degrees), "setRotation")) return;
  BodyState* bs = state_.get();
  const float a = degrees * kDeg2Rad;
  if (!bs) {
    transform().setRotation(glm::angleAxis(a, Vec3(0, 0, 1)));
    return;
  }
  const b2Vec2 p = bs->body->GetPosition();
  bs->body->SetTransform(p, a);
  transform().setWorldPoseFromPhysics(Vec3(p.x, p.y, bs->z), glm::angleAxis(a, Vec3(0, 0, 1)));
}

void Rigidbody2D::addForce(Vec2 force, ForceMode2D mode) {
  BodyState* bs = movable(physics2d_detail::finite(force), "addForce");
  if (!bs) return;
  const b2Vec2 f = physics2d_detail::toB2(force);
  if (mode == ForceMode2D::Force)
    bs->body->ApplyForceToCenter(f, true);
  else
    bs->body->ApplyLinearImpulseToCenter(f, true);
}

// Off the centre of mass a force also turns the body: 10 N upwards, 0.5 m to the right of the
// centre, adds a torque of 5 Nm counter-clockwise.
void Rigidbody2D::addForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode2D mode) {
  BodyState* bs = movable(physics2d_detail::finite(force), "addForceAtPosition");
  if (!bs || !physics2d_detail::finite(worldPoint)) return;
  const b2Vec2 f = physics2d_detail::toB2(force);
  const b2Vec2 at = physics2d_detail::toB2(worldPoint);
  if (mode == ForceMode2D::Force)
    bs->body->ApplyForce(f, at, true);
  else
    bs->body->ApplyLinearImpulse(f, at, true);
}

void Rigidbody2D::addTorque(float torque, ForceMode2D mode) {
  BodyState* bs = movable(std::isfinite(torque), "addTorque");
  if (!bs) return;
  if (mode == ForceMode2D::Force)
    bs->body->ApplyTorque(torque, true);
  else
    bs->body->ApplyAngularImpulse(torque, true);
}

}  // namespace tv
