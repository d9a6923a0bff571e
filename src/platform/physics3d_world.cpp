#include "platform/physics3d_detail.h"

#include <mutex>

#include "platform/engine.h"
#include "platform/physics_world_handle_impl.h"

// The world: its set-up, the steps, the contacts and the queries.
namespace tv {
namespace physics_detail {

namespace {

const PhysicMaterial kDefaultMaterial{};

float combine(float a, float b, CombineMode mode) {
  switch (mode) {
    case CombineMode::Average:
      return 0.5f * (a + b);
    case CombineMode::Minimum:
      return std::min(a, b);
    case CombineMode::Multiply:
      return a * b;
    case CombineMode::Maximum:
      return std::max(a, b);
  }
  return 0.5f * (a + b);
}

CombineMode stronger(CombineMode a, CombineMode b) {
  return static_cast<int>(a) > static_cast<int>(b) ? a : b;
}

const PhysicMaterial& materialOf(const btCollisionObjectWrapper* w) {
  const btCollisionShape* s = w ? w->getCollisionShape() : nullptr;
  const auto* cs = s ? static_cast<const ColliderState*>(s->getUserPointer()) : nullptr;
  if (cs && cs->owner && cs->owner->material) return *cs->owner->material;
  return kDefaultMaterial;
}

// Runs for every contact point Bullet adds or refreshes, so a material's change shows at once.
bool onContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                    const btCollisionObjectWrapper* w1, int, int) {
  const PhysicMaterial& m0 = materialOf(w0);
  const PhysicMaterial& m1 = materialOf(w1);
  const float friction = combine(m0.dynamicFriction, m1.dynamicFriction,
                                 stronger(m0.frictionCombine, m1.frictionCombine));
  const float bounce =
      combine(m0.bounciness, m1.bounciness, stronger(m0.bounceCombine, m1.bounceCombine));
  cp.m_combinedFriction = finite(friction) ? std::max(0.0f, friction) : 0.6f;
  cp.m_combinedRestitution = finite(bounce) ? std::clamp(bounce, 0.0f, 1.0f) : 0.0f;
  return true;
}

// What a swept body may stop at, as Bullet's own sweep decides it: not itself, not a trigger, not
// what the filters keep it apart from, and not something it is moving away from.
struct SweepHits : btCollisionWorld::ClosestConvexResultCallback {
  SweepHits(btCollisionObject* self, const btVector3& from, const btVector3& to,
            btOverlappingPairCache* pairs, btDispatcher* dispatcher)
      : ClosestConvexResultCallback(from, to), me(self), pairCache(pairs), dispatch(dispatcher) {}

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& hit, bool worldNormal) override {
    if (hit.m_hitCollisionObject == me || !hit.m_hitCollisionObject->hasContactResponse())
      return 1.0f;
    if (hit.m_hitNormalLocal.dot(m_convexToWorld - m_convexFromWorld) >= -allowedPenetration)
      return 1.0f;
    return ClosestConvexResultCallback::addSingleResult(hit, worldNormal);
  }

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (proxy->m_clientObject == me || !ClosestConvexResultCallback::needsCollision(proxy))
      return false;
    if (pairCache->getOverlapFilterCallback() &&
        !pairCache->needsBroadphaseCollision(proxy, me->getBroadphaseHandle()))
      return false;
    auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
    return dispatch->needsCollision(me, other) && dispatch->needsResponse(me, other);
  }

  btCollisionObject* me;
  btOverlappingPairCache* pairCache;
  btDispatcher* dispatch;
  btScalar allowedPenetration = 0.0f;
};

// Bullet sweeps a fast body only when its shape is convex, and every body here is a compound (its
// colliders are children), so continuous collision did nothing. This world sweeps a compound body
// that asks for it the way Bullet sweeps a convex one: a sphere of its swept radius from where it
// is to where it would be, and a hit stops the move at the hit for this step.
class SweptWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

 protected:
  void integrateTransforms(btScalar dt) override {
    btTransform predicted;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* body = m_nonStaticRigidBodies[i];
      body->setHitFraction(1.0f);
      if (!body->isActive() || body->isStaticOrKinematicObject()) continue;
      body->predictIntegratedTransform(dt, predicted);
      const btScalar motion2 =
          (predicted.getOrigin() - body->getWorldTransform().getOrigin()).length2();
      const btScalar threshold2 = body->getCcdSquareMotionThreshold();
      if (threshold2 > 0.0f && threshold2 < motion2 && sweep(*body, dt, predicted)) continue;
      body->proceedToTransform(predicted);
    }
  }

 private:
  // True when the body hit something on its way and was moved up to the hit.
  bool sweep(btRigidBody& body, btScalar dt, btTransform& predicted) {
    const btTransform& from = body.getWorldTransform();
    SweepHits hits(&body, from.getOrigin(), predicted.getOrigin(),
                   getBroadphase()->getOverlappingPairCache(), getDispatcher());
    btSphereShape sphere(body.getCcdSweptSphereRadius());
    hits.allowedPenetration = getDispatchInfo().m_allowedCcdPenetration;
    hits.m_collisionFilterGroup = body.getBroadphaseProxy()->m_collisionFilterGroup;
    hits.m_collisionFilterMask = body.getBroadphaseProxy()->m_collisionFilterMask;
    btTransform to = predicted;
    to.setBasis(from.getBasis());
    convexSweepTest(&sphere, from, to, hits);
    if (!hits.hasHit() || hits.m_closestHitFraction >= 1.0f) return false;
    body.setHitFraction(hits.m_closestHitFraction);
    body.predictIntegratedTransform(dt * body.getHitFraction(), predicted);
    body.setHitFraction(0.0f);
    body.proceedToTransform(predicted);
    return true;
  }
};

}  // namespace

// ---- world ------------------------------------------------------------------------------------

WorldImpl::WorldImpl() {
  // Bullet's default pools hold 4096 contact manifolds and 4096 pair algorithms (4.6 MB a
  // world); a match peaks near 45 manifolds and 150 pairs. What outgrows a pool comes from the
  // heap instead, so the sizes bound memory, never the physics.
  btDefaultCollisionConstructionInfo pools;
  pools.m_defaultMaxPersistentManifoldPoolSize = 256;
  pools.m_defaultMaxCollisionAlgorithmPoolSize = 512;
  config = std::make_unique<btDefaultCollisionConfiguration>(pools);
  dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
  broadphase = std::make_unique<btDbvtBroadphase>();
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  world =
      std::make_unique<SweptWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
  world->setGravity(toBt(gravity));
  world->setForceUpdateAllAabbs(false);  // statics update their boxes only when moved
  world->getPairCache()->setOverlapFilterCallback(&filter);
  world->getSolverInfo().m_numIterations = 10;
  // Bullet's one callback for the whole process, set once: simulations run worlds on several
  // threads at the same time.
  static std::once_flag callbackSet;
  std::call_once(callbackSet, [] { gContactAddedCallback = &onContactAdded; });
}

WorldImpl::~WorldImpl() {
  for (auto& js : joints) {
    tearDownJoint(*js);
    js->owner->state_.set(nullptr);
  }
  joints.clear();
  for (auto& cs : colliders) {
    detach(*cs, false);
    cs->owner->state_.set(nullptr);
  }
  colliders.clear();
  contacts.forgetAll();
  for (auto& bs : bodies) {
    world->removeRigidBody(bs->body.get());
    bs->owner->state_.set(nullptr);
  }
  bodies.clear();
  world.reset();
}

WorldImpl& WorldImpl::of(Engine& engine) { return *engine.physics().impl_; }

// ---- stepping ---------------------------------------------------------------------------------

void WorldImpl::setGravity(Vec3 g) {
  if (!finite(g)) return;
  gravity = g;
  world->setGravity(toBt(g));
  for (auto& bs : bodies) applyGravity(*bs);
}

void WorldImpl::advance(float dt) {
  world->stepSimulation(dt, 0, dt);  // exactly one step of dt
  for (auto& bs : bodies) bs->bulletMoved();
}

void WorldImpl::collectContacts() {
  raw.clear();
  contacts.clear();
  const int manifolds = dispatcher->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    const int n = m->getNumContacts();
    for (int k = 0; k < n; ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      ColliderState* c0 = resolve(m->getBody0(), pt.m_index0);
      ColliderState* c1 = resolve(m->getBody1(), pt.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      if ((!c0->body && !c1->body) || c0->body == c1->body) continue;
      const bool trigger = c0->trigger || c1->trigger;
      const float d = pt.getDistance();
      if (trigger) {
        if (d > 0.0f) continue;  // a trigger needs an overlap
      } else {
        if (!isDynamic(c0->body) && !isDynamic(c1->body)) continue;
        if (d > kTouchDistance) continue;
      }
      const bool swap = c1->id < c0->id;
      ColliderState* a = swap ? c1 : c0;
      ColliderState* b = swap ? c0 : c1;
      // Bullet's normal points from body 1 to body 0; ours from b towards a.
      Vec3 normal = toVec(pt.m_normalWorldOnB);
      if (swap) normal = -normal;
      ContactPoint cp;
      cp.point = 0.5f * (toVec(pt.getPositionWorldOnA()) + toVec(pt.getPositionWorldOnB()));
      cp.normal = normal;
      cp.separation = d;
      raw.push_back({(uint64_t(a->id) << 32) | b->id, a, b, trigger, cp});
    }
  }
  // The points go in by pair, and a pair's points in the order Bullet gave them. Points of one
  // pair come in runs, so the runs are sorted (by key, then by where they start) and each is
  // read out whole: the order of sorting every point by (key, index), a few times fewer entries.
  rawRuns.clear();
  for (uint32_t i = 0; i < raw.size(); ++i)
    if (i == 0 || raw[i].key != raw[i - 1].key) rawRuns.emplace_back(raw[i].key, i);
  if (!std::is_sorted(rawRuns.begin(), rawRuns.end())) std::sort(rawRuns.begin(), rawRuns.end());
  for (const auto& run : rawRuns) {
    for (uint32_t i = run.second; i < raw.size() && raw[i].key == run.first; ++i) {
      const RawPoint& r = raw[i];
      if (!contacts.lastPairIs(*r.a, *r.b)) {
        const Vec3 va = r.a->body ? r.a->body->preStepVelocity : Vec3(0.0f);
        const Vec3 vb = r.b->body ? r.b->body->preStepVelocity : Vec3(0.0f);
        contacts.addPair(*r.a, *r.b, r.trigger, vb - va);
      }
      contacts.addPoint(r.cp);
    }
  }
}

}  // namespace physics_detail

using physics_detail::ColliderState;
using physics_detail::WorldImpl;

template class PhysicsWorldHandle<WorldImpl, Vec3>;

// ---- PhysicsWorld -----------------------------------------------------------------------------

int PhysicsWorld::solverIterations() const { return impl_->world->getSolverInfo().m_numIterations; }

void PhysicsWorld::setSolverIterations(int iterations) {
  impl_->world->getSolverInfo().m_numIterations = std::clamp(iterations, 1, 255);
}

namespace {
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
  using ClosestRayResultCallback::ClosestRayResultCallback;
  int childIndex = -1;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)
      return false;  // triggers
    return o->getUserIndex() == physics_detail::kBodyObject ||
           o->getUserIndex() == physics_detail::kColliderObject;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    childIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
  }
};
}  // namespace

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit) const {
  if (!physics_detail::finite(origin) || !physics_detail::finite(direction) ||
      std::isnan(maxDistance) || maxDistance <= 0.0f)
    return false;
  const float len = glm::length(direction);
  if (!(len > 1e-8f)) return false;
  const Vec3 dir = direction / len;
  const float dist = std::min(maxDistance, 1e6f);
  const btVector3 from = physics_detail::toBt(origin);
  const btVector3 to = physics_detail::toBt(origin + dir * dist);
  RayCallback cb(from, to);
  impl_->world->rayTest(from, to, cb);
  if (!cb.hasHit()) return false;
  ColliderState* cs = impl_->resolve(cb.m_collisionObject, cb.childIndex);
  if (!cs) return false;
  if (hit) {
    hit->point = physics_detail::toVec(cb.m_hitPointWorld);
    hit->normal = glm::normalize(physics_detail::toVec(cb.m_hitNormalWorld));
    hit->distance = cb.m_closestHitFraction * dist;
    hit->collider = cs->owner;
  }
  return true;
}

}  // namespace tv
