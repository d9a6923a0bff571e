/*
 * Turns collider settings into Box2D fixtures. With a body, the fixture sits on that body at the
 * collider's pose relative to the body's object; without one, the collider gets a static Box2D
 * body of its own. Box2D works out its own mass when a fixture comes or goes, so the component's
 * mass is applied again afterwards, unless the caller of detach declines.
 */
#include "platform/physics2d_detail.h"

#include "platform/engine.h"

// 2D colliders: their fixtures, on their bodies or standing in the world.
namespace tv {
namespace physics2d_detail {

// ---- colliders --------------------------------------------------------------------------------

void WorldImpl::createFixture(ColliderState& cs, b2Body& target) {
  const Collider2D::ShapeParams& p = cs.params;
  // Sizes use the scale without its sign, while the offset below keeps it: a mirrored object flips
  // the offset but does not get a negative extent.
  const Vec2 s = glm::abs(finite(cs.scale) ? cs.scale : Vec2(1.0f));
  auto extent = [](float v) { return finite(v) ? std::max(kMinExtent, std::abs(v)) : kMinExtent; };
  const Vec2 offset =
      finite(cs.offset) ? cs.offset * (finite(cs.scale) ? cs.scale : Vec2(1.0f)) : Vec2(0.0f);
  const Pose2 local = compose(cs.inBody, Pose2{offset, 0.0f});
  b2FixtureDef fd;
  fd.density = cs.trigger ? 0.0f : 1.0f;  // sensors carry no mass
  fd.friction = kFriction;
  fd.restitution = 0.0f;
  fd.isSensor = cs.trigger;
  fd.userData.pointer = reinterpret_cast<uintptr_t>(&cs);
  fd.filter.groupIndex = cs.body ? groupIndex(cs.body->owner->collisionGroup_) : 0;
  b2PolygonShape box;
  b2CircleShape circle;
  if (p.kind == Collider2D::ShapeParams::Box) {
    box.SetAsBox(extent(p.size.x * s.x * 0.5f), extent(p.size.y * s.y * 0.5f), toB2(local.p),
                 local.a);
    fd.shape = &box;
  } else {
    // A circle stays round under uneven scale by taking the larger factor: radius 0.5 at scale (2,
    // 3) becomes 1.5.
    circle.m_radius = extent(p.radius * std::max(s.x, s.y));
    circle.m_p = toB2(local.p);
    fd.shape = &circle;
  }
  // CreateFixture copies the shape, so the local box and circle may go out of scope.
  cs.fixture = target.CreateFixture(&fd);
}

void WorldImpl::attach(ColliderState& cs, BodyState* bs) {
  cs.body = bs;
  const Pose2 worldPose = objectPose(cs.owner->transform());
  if (bs) {
    // Measured between the two transforms, not against the Box2D body.
    cs.inBody = compose(inverse(objectPose(bs->owner->transform())), worldPose);
    bs->colliders.push_back(&cs);
    createFixture(cs, *bs->body);
    applyMass(*bs);  // a new fixture made Box2D work out its own mass
    return;
  }
  b2BodyDef def;
  def.type = b2_staticBody;
  def.position = toB2(worldPose.p);
  def.angle = worldPose.a;
  cs.staticBody = world.CreateBody(&def);
  cs.inBody = Pose2{};
  createFixture(cs, *cs.staticBody);
}

// Leaves the collider with no fixture, static body or owner, ready for attach. Pass false for
// updateBodyMass when the body itself is going away.
void WorldImpl::detach(ColliderState& cs, bool updateBodyMass) {
  if (cs.fixture) {
    cs.fixture->GetBody()->DestroyFixture(cs.fixture);
    cs.fixture = nullptr;
  }
  if (cs.staticBody) {
    world.DestroyBody(cs.staticBody);
    cs.staticBody = nullptr;
  }
  if (BodyState* bs = cs.body) {
    std::erase(bs->colliders, &cs);
    if (updateBodyMass) applyMass(*bs);
    cs.body = nullptr;
  }
}

void WorldImpl::updateColliderPose(ColliderState& cs) {
  const Pose2 worldPose = objectPose(cs.owner->transform());
  BodyState* bs = cs.body;
  if (!bs) {
    cs.staticBody->SetTransform(toB2(worldPose.p), worldPose.a);
    return;
  }
  const Pose2 inBody = compose(inverse(objectPose(bs->owner->transform())), worldPose);
  // Moving together with the body leaves this relative pose unchanged, so the fixture and its
  // contacts survive.
  if (samePose(inBody, cs.inBody)) return;
  cs.inBody = inBody;
  // A Box2D fixture cannot be shifted within its body, so it is destroyed and built again; its
  // current touches end with it.
  bs->body->DestroyFixture(cs.fixture);
  createFixture(cs, *bs->body);
  applyMass(*bs);
}

}  // namespace physics2d_detail

using physics2d_detail::ColliderState;

template class WorldMember<Collider2D, ColliderState>;
template class ColliderBase<Collider2D, ColliderState, Rigidbody2D, ColliderShape2D>;

// ---- colliders --------------------------------------------------------------------------------

const std::string& Collider2D::tag() const { return gameObject().tag(); }

Collider2D::ShapeParams BoxCollider2D::shapeParams() const {
  return {.kind = ShapeParams::Box, .size = size};
}

Collider2D::ShapeParams CircleCollider2D::shapeParams() const {
  return {.kind = ShapeParams::Circle, .radius = radius};
}

}  // namespace tv
