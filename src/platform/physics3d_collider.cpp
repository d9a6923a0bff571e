/*
 * Builds a Bullet shape and volume from a collider's parameters, then puts the shape into the
 * world in one of three ways. A solid on a body becomes a child of that body's compound shape, a
 * trigger on a body gets a kinematic object of its own, and a collider without a body becomes a
 * static object. The shape must exist before attach() hands it to Bullet. User pointers set on
 * shapes and objects let resolve() turn contacts and ray hits back into colliders.
 */
#include "platform/physics3d_detail.h"

#include "platform/engine.h"

// Colliders: their shapes and where they sit on their bodies or in the world.
namespace tv {
namespace physics_detail {

// ---- colliders --------------------------------------------------------------------------------

void WorldImpl::buildShape(ColliderState& cs) {
  const Collider::ShapeParams& p = cs.params;
  // Mirrored scales count by size only, and a non-finite scale falls back to 1.
  const Vec3 s = glm::abs(finite(cs.scale) ? cs.scale : Vec3(1.0f));
  auto extent = [](float v) { return finite(v) ? std::max(kMinExtent, std::abs(v)) : kMinExtent; };
  switch (p.kind) {
    case Collider::ShapeParams::Box: {
      // Size is the full edge and Bullet takes halves: size 2 at scale 3 gives a half extent of 3.
      const Vec3 half(extent(p.size.x * s.x * 0.5f), extent(p.size.y * s.y * 0.5f),
                      extent(p.size.z * s.z * 0.5f));
      auto box = std::make_unique<btBoxShape>(toBt(half));
      // The default rounding of 4 cm would swallow small boxes.
      box->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
      cs.volume = 8.0f * half.x * half.y * half.z;
      cs.shape = std::move(box);
      break;
    }
    case Collider::ShapeParams::Sphere: {
      // A sphere cannot be stretched, so the largest axis scale sets its radius.
      const float r = extent(p.radius * std::max({s.x, s.y, s.z}));
      cs.shape = std::make_unique<btSphereShape>(r);
      cs.volume = 4.0f / 3.0f * kPi * r * r * r;
      break;
    }
    case Collider::ShapeParams::Capsule: {
      const int d = (p.direction >= 0 && p.direction <= 2) ? p.direction : 1;
      // The two axes across the capsule scale its radius: for direction 1 these are axes 2 and 0.
      const float radial = std::max(s[(d + 1) % 3], s[(d + 2) % 3]);
      const float r = extent(p.radius * radial);
      const float len = extent(p.height * s[d]);
      // The height includes both caps but Bullet wants the middle part: height 2 with radius 0.5
      // leaves 1. A height below the diameter leaves 0, which is a sphere.
      const float cylinder = std::max(0.0f, len - 2.0f * r);
      if (d == 0)
        cs.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
      else if (d == 2)
        cs.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
      else
        cs.shape = std::make_unique<btCapsuleShape>(r, cylinder);
      cs.volume = kPi * r * r * cylinder + 4.0f / 3.0f * kPi * r * r * r;
      break;
    }
  }
  cs.shape->setUserPointer(&cs);
}

Pose WorldImpl::colliderWorldPose(const ColliderState& cs) const {
  const Vec3 c = finite(cs.offset) ? cs.offset : Vec3(0.0f);
  // The scale keeps its sign here, so mirroring an object moves an off-centre collider to the
  // other side.
  return compose(objectPose(cs.owner->transform()), translation(c * cs.scale));
}

void WorldImpl::attach(ColliderState& cs, BodyState* bs) {
  cs.body = bs;
  const Pose worldPose = colliderWorldPose(cs);
  if (bs && !cs.trigger) {
    cs.inBody = compose(inverse(objectPose(bs->owner->transform())), worldPose);
    bs->solids.push_back(&cs);
    // Compound children are placed from the centre of mass, not the object's origin: with com at
    // (0, 1, 0), a collider at the origin becomes a child at (0, -1, 0).
    bs->shape->addChildShape(toBt(compose(translation(-bs->com), cs.inBody)), cs.shape.get());
    updateMass(*bs);
    return;
  }
  auto o = std::make_unique<btCollisionObject>();
  o->setCollisionShape(cs.shape.get());
  o->setUserPointer(&cs);
  o->setUserIndex(kColliderObject);
  // Bullet calls the contact callback, which mixes the materials, only for objects with this flag.
  int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (cs.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (bs) {
    // A trigger on a body rides along as its own object: the solver must not push it.
    cs.inBody = compose(inverse(objectPose(bs->owner->transform())), worldPose);
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    o->setCollisionFlags(flags);
    // Bullet refreshes the boxes of active objects only, so a trigger that rides along must never
    // fall asleep.
    o->setActivationState(DISABLE_DEACTIVATION);
    o->setWorldTransform(toBt(compose(bs->objPose(), cs.inBody)));
    bs->triggers.push_back(&cs);
  } else {
    cs.inBody = Pose{};
    flags |= btCollisionObject::CF_STATIC_OBJECT;
    o->setCollisionFlags(flags);
    o->setActivationState(ISLAND_SLEEPING);  // its box is refreshed only when it is moved
    o->setWorldTransform(toBt(worldPose));
  }
  cs.object = std::move(o);
  world->addCollisionObject(cs.object.get());
}

void WorldImpl::detach(ColliderState& cs, bool updateBodyMass) {
  if (cs.object) {
    // The world keeps a plain pointer, so the object leaves it before being freed.
    world->removeCollisionObject(cs.object.get());
    cs.object.reset();
  }
  if (BodyState* bs = cs.body) {
    // Only solids are in the compound shape; a trigger skips this and is just dropped from the
    // body's list below.
    if (std::find(bs->solids.begin(), bs->solids.end(), &cs) != bs->solids.end()) {
      bs->shape->removeChildShape(cs.shape.get());
      std::erase(bs->solids, &cs);
      if (updateBodyMass) updateMass(*bs);
    }
    std::erase(bs->triggers, &cs);
    cs.body = nullptr;
  }
}

void WorldImpl::updateColliderPose(ColliderState& cs) {
  const Pose worldPose = colliderWorldPose(cs);
  BodyState* bs = cs.body;
  if (!bs) {
    cs.object->setWorldTransform(toBt(worldPose));
    // A static object sleeps, so the step would leave its box at the old place.
    world->updateSingleAabb(cs.object.get());
    return;
  }
  const Pose inBody = compose(inverse(objectPose(bs->owner->transform())), worldPose);
  // The stored pose stays as it was on a skip, so tiny moves add up until they exceed the
  // tolerance and are applied.
  if (samePose(inBody, cs.inBody)) return;
  cs.inBody = inBody;
  if (cs.trigger) {
    cs.object->setWorldTransform(toBt(compose(bs->objPose(), cs.inBody)));
    return;
  }
  const int n = bs->shape->getNumChildShapes();
  for (int i = 0; i < n; ++i) {
    // Children are found by pointer because removing one can change the indices of others.
    if (bs->shape->getChildShape(i) == cs.shape.get())
      bs->shape->updateChildTransform(i, toBt(compose(translation(-bs->com), cs.inBody)));
  }
  updateMass(*bs);
}

ColliderState* WorldImpl::resolve(const btCollisionObject* o, int childIndex) const {
  if (!o) return nullptr;
  if (o->getUserIndex() == kColliderObject) return static_cast<ColliderState*>(o->getUserPointer());
  if (o->getUserIndex() != kBodyObject) return nullptr;
  const auto* bs = static_cast<const BodyState*>(o->getUserPointer());
  const int n = bs->shape->getNumChildShapes();
  if (childIndex < 0 || childIndex >= n) {
    // Without a usable index only a lone child is unambiguous; otherwise the result is null, and
    // callers drop the contact or hit.
    if (n != 1) return nullptr;
    childIndex = 0;
  }
  return static_cast<ColliderState*>(bs->shape->getChildShape(childIndex)->getUserPointer());
}

}  // namespace physics_detail

using physics_detail::ColliderState;

template class WorldMember<Collider, ColliderState>;
template class ColliderBase<Collider, ColliderState, Rigidbody, ColliderShape>;

// ---- colliders --------------------------------------------------------------------------------

Collider::ShapeParams BoxCollider::shapeParams() const {
  return {.kind = ShapeParams::Box, .size = size};
}

Collider::ShapeParams SphereCollider::shapeParams() const {
  return {.kind = ShapeParams::Sphere, .radius = radius};
}

Collider::ShapeParams CapsuleCollider::shapeParams() const {
  return {.kind = ShapeParams::Capsule, .radius = radius, .height = height, .direction = direction};
}

}  // namespace tv
