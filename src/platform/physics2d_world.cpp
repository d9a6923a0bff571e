#include "platform/physics2d_detail.h"

#include "platform/engine.h"
#include "platform/physics_world_handle_impl.h"

// The 2D world: its set-up, the steps and the contacts.
namespace tv {
namespace physics2d_detail {

// ---- world ------------------------------------------------------------------------------------

WorldImpl::WorldImpl() {
  world.SetAllowSleeping(false);  // no sleeping: the same inputs give the same run
  world.SetContactListener(&listener);
  b2BodyDef def;
  def.type = b2_staticBody;
  anchorBody = world.CreateBody(&def);
}

WorldImpl::~WorldImpl() {
  // The Box2D world frees its bodies, fixtures and joints itself; the components only forget.
  for (auto& js : joints) js->owner->state_.set(nullptr);
  for (auto& cs : colliders) cs->owner->state_.set(nullptr);
  for (auto& bs : bodies) bs->owner->state_.set(nullptr);
}

WorldImpl& WorldImpl::of(Engine& engine) { return *engine.physics2d().impl_; }

// ---- stepping ---------------------------------------------------------------------------------

void WorldImpl::setGravity(Vec2 g) {
  if (!finite(g)) return;
  gravity = g;
  world.SetGravity(toB2(g));
}

void WorldImpl::advance(float dt) {
  // Every 2D collider sits on a Box2D body of its own: with only the joints' anchor there is
  // nothing to step, and a scene without 2D physics need not pay for Box2D's passes and timers.
  if (world.GetBodyCount() <= 1) return;
  world.Step(dt, kVelocityIterations, kPositionIterations);
}

void WorldImpl::collectContacts() {
  contacts.clear();
  for (b2Contact* c : listener.touching) {
    // Box2D keeps a fixture's user data as an integer; ours is the collider state's address.
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the integer holds a pointer we stored
    auto* c0 = reinterpret_cast<ColliderState*>(c->GetFixtureA()->GetUserData().pointer);
    // NOLINTNEXTLINE(performance-no-int-to-ptr): as above
    auto* c1 = reinterpret_cast<ColliderState*>(c->GetFixtureB()->GetUserData().pointer);
    if (!c0 || !c1 || c0 == c1 || c0->body == c1->body) continue;
    const bool trigger = c0->trigger || c1->trigger;
    if (!trigger && !isDynamic(c0->body) && !isDynamic(c1->body)) continue;
    const bool swap = c1->id < c0->id;
    const ColliderState* a = swap ? c1 : c0;
    const ColliderState* b = swap ? c0 : c1;
    const Vec2 va = a->body ? a->body->preStepVelocity : Vec2(0.0f);
    const Vec2 vb = b->body ? b->body->preStepVelocity : Vec2(0.0f);
    contacts.addPair(*a, *b, trigger, vb - va);
    if (trigger) continue;
    b2WorldManifold wm;
    c->GetWorldManifold(&wm);
    // Box2D's normal points from fixture A to fixture B; ours from b towards a.
    const Vec2 normal = swap ? toVec(wm.normal) : -toVec(wm.normal);
    const int n = c->GetManifold()->pointCount;
    for (int k = 0; k < n; ++k) contacts.addPoint({toVec(wm.points[k]), normal, wm.separations[k]});
  }
}

}  // namespace physics2d_detail

using physics2d_detail::WorldImpl;

template class PhysicsWorldHandle<WorldImpl, Vec2>;

}  // namespace tv
