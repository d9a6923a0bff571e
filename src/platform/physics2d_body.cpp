#include "platform/physics2d_detail.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics_guard.h"

// 2D bodies: mass, centre of mass, drag and gravity, poses and forces.
namespace tv {
namespace physics2d_detail {

// ---- bodies -----------------------------------------------------------------------------------

BodyState* WorldImpl::bodyOn(const GameObject& go) const {
  for (const auto& c : go.components())
    if (auto* rb = dynamic_cast<Rigidbody2D*>(c.get()))
      if (BodyState* bs = rb->state_.get()) return bs;
  return nullptr;
}

BodyState* WorldImpl::findBodyFor(const GameObject& go) const {
  for (const GameObject* o = &go; o; o = o->parent())
    if (BodyState* bs = bodyOn(*o)) return bs;
  return nullptr;
}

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
  gatherColliders(rb.gameObject(), &bs, true);
  applyMass(bs);
  return &bs;
}

void WorldImpl::gatherColliders(GameObject& go, BodyState* bs, bool root) {
  if (!root && bodyOn(go)) return;  // a body further down keeps its own colliders
  for (const auto& c : go.components()) {
    auto* col = dynamic_cast<Collider2D*>(c.get());
    ColliderState* cs = col ? col->state_.get() : nullptr;
    if (cs && cs->body != bs) {
      detach(*cs);
      attach(*cs, bs);
    }
  }
  for (Transform* child : go.transform().children())
    gatherColliders(child->gameObject(), bs, false);
}

void WorldImpl::removeBody(BodyState* bs, bool rehome) {
  tearDownJointsOf(bs);
  std::vector<ColliderState*> moved = bs->colliders;
  for (ColliderState* cs : moved) detach(*cs, false);
  world.DestroyBody(bs->body);
  bs->owner->state_.set(nullptr);
  std::erase(writeOrder, bs);
  std::erase_if(bodies, [&](const auto& u) { return u.get() == bs; });
  // Its colliders now belong to a body further up, or stand still.
  for (ColliderState* cs : moved)
    attach(*cs, rehome ? findBodyFor(cs->owner->gameObject()) : nullptr);
}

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
    inertiaAtCentroid = (m / area) * (inertiaAtOrigin - area * glm::dot(centroid, centroid));
  }
  const Vec2 com = rb.autoCenterOfMass_ ? centroid : rb.centerOfMass_;
  const Vec2 d = centroid - com;
  const float inertia = std::max(inertiaAtCentroid + m * glm::dot(d, d), 1e-6f * m + 1e-9f);
  bs.com = com;
  if (rb.kinematic_) return;  // Box2D gives kinematic bodies no mass
  b2MassData md;
  md.mass = m;
  md.center = toB2(com);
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
    b2Filter f = cs->fixture->GetFilterData();
    f.groupIndex = groupIndex(bs.owner->collisionGroup_);
    cs->fixture->SetFilterData(f);
  }
}

void WorldImpl::teleport(BodyState& bs, const Pose2& pose) {
  bs.body->SetTransform(toB2(pose.p), pose.a);
}

void WorldImpl::prepareBody(BodyState& bs) {
  const Rigidbody2D& rb = *bs.owner;
  b2Body& b = *bs.body;
  b.SetLinearDamping(sane(rb.drag, 0.0f));
  b.SetAngularDamping(sane(rb.angularDrag, 0.0f));
  b.SetGravityScale(finite(rb.gravityScale) ? rb.gravityScale : 1.0f);
  bs.preStepVelocity = toVec(b.GetLinearVelocity());
}

void WorldImpl::finishBody(BodyState& bs) {
  if (!bs.dynamic()) return;  // a kinematic body stays where code put it
  const Pose2 pose = bs.pose();
  // Never hand a broken pose to the scene.
  if (!guardFinite(finite(pose.p) && finite(pose.a), "the pose after a step",
                   bs.owner->gameObject()))
    return;
  bs.owner->transform().setWorldPoseFromPhysics(Vec3(pose.p, bs.z),
                                                glm::angleAxis(pose.a, Vec3(0, 0, 1)));
}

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
    while (j > 0 &&
           (writeOrder[j - 1]->depth > x->depth ||
            (writeOrder[j - 1]->depth == x->depth && writeOrder[j - 1]->order > x->order))) {
      writeOrder[j] = writeOrder[j - 1];
      --j;
    }
    writeOrder[j] = x;
  }
}

}  // namespace physics2d_detail

using physics2d_detail::BodyState;
using physics2d_detail::ColliderState;
using physics2d_detail::JointState;
using physics2d_detail::WorldImpl;

// ---- Rigidbody2D ------------------------------------------------------------------------------

Rigidbody2D::~Rigidbody2D() {
  // Normally gone with onDisable already; the object's other components may be half torn down.
  if (BodyState* bs = state_.get()) bs->world->removeBody(bs, false);
}

void Rigidbody2D::onEnable() {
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
  if (!guardFinite(std::isfinite(mass), "Rigidbody2D.setMass", gameObject())) return;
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
  return bs ? physics2d_detail::toVec(bs->body->GetLinearVelocity()) : Vec2(0.0f);
}

void Rigidbody2D::setVelocity(Vec2 v) {
  BodyState* bs = state_.get();
  if (!bs || kinematic_ ||
      !guardFinite(physics2d_detail::finite(v), "Rigidbody2D.setVelocity", gameObject()))
    return;
  bs->body->SetLinearVelocity(physics2d_detail::toB2(v));
}

float Rigidbody2D::angularVelocity() const {
  const BodyState* bs = state_.get();
  return bs ? bs->body->GetAngularVelocity() * kRad2Deg : 0.0f;
}

void Rigidbody2D::setAngularVelocity(float degreesPerSecond) {
  BodyState* bs = state_.get();
  if (!bs || kinematic_ ||
      !guardFinite(std::isfinite(degreesPerSecond), "Rigidbody2D.setAngularVelocity", gameObject()))
    return;
  bs->body->SetAngularVelocity(degreesPerSecond * kDeg2Rad);
}

Vec2 Rigidbody2D::centerOfMass() const {
  if (const BodyState* bs = state_.get()) return bs->com;
  return autoCenterOfMass_ ? Vec2(0.0f) : centerOfMass_;
}

void Rigidbody2D::setCenterOfMass(Vec2 local) {
  if (!guardFinite(physics2d_detail::finite(local), "Rigidbody2D.setCenterOfMass", gameObject()))
    return;
  if (!autoCenterOfMass_ && local == centerOfMass_) return;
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
  if (const BodyState* bs = state_.get()) return wrapDegrees360(bs->body->GetAngle() * kRad2Deg);
  return transform().eulerAngles().z;
}

void Rigidbody2D::setPosition(Vec2 p) {
  if (!guardFinite(physics2d_detail::finite(p), "Rigidbody2D.setPosition", gameObject())) return;
  BodyState* bs = state_.get();
  if (!bs) {
    transform().setPosition(Vec3(p, transform().position().z));
    return;
  }
  const float a = bs->body->GetAngle();
  bs->body->SetTransform(physics2d_detail::toB2(p), a);
  transform().setWorldPoseFromPhysics(Vec3(p, bs->z), glm::angleAxis(a, Vec3(0, 0, 1)));
}

void Rigidbody2D::setRotation(float degrees) {
  if (!guardFinite(std::isfinite(degrees), "Rigidbody2D.setRotation", gameObject())) return;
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
  BodyState* bs = state_.get();
  if (!bs || kinematic_ ||
      !guardFinite(physics2d_detail::finite(force), "Rigidbody2D.addForce", gameObject()))
    return;
  if (mode == ForceMode2D::Force)
    bs->body->ApplyForceToCenter(physics2d_detail::toB2(force), true);
  else
    bs->body->ApplyLinearImpulseToCenter(physics2d_detail::toB2(force), true);
}

void Rigidbody2D::addForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode2D mode) {
  BodyState* bs = state_.get();
  if (!bs || kinematic_ ||
      !guardFinite(physics2d_detail::finite(force), "Rigidbody2D.addForceAtPosition",
                   gameObject()) ||
      !physics2d_detail::finite(worldPoint))
    return;
  if (mode == ForceMode2D::Force)
    bs->body->ApplyForce(physics2d_detail::toB2(force), physics2d_detail::toB2(worldPoint), true);
  else
    bs->body->ApplyLinearImpulse(physics2d_detail::toB2(force), physics2d_detail::toB2(worldPoint),
                                 true);
}

void Rigidbody2D::addTorque(float torque, ForceMode2D mode) {
  BodyState* bs = state_.get();
  if (!bs || kinematic_ ||
      !guardFinite(std::isfinite(torque), "Rigidbody2D.addTorque", gameObject()))
    return;
  if (mode == ForceMode2D::Force)
    bs->body->ApplyTorque(torque, true);
  else
    bs->body->ApplyAngularImpulse(torque, true);
}

}  // namespace tv
