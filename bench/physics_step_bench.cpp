// The game's physics step beside Bullet alone stepping the same world. The match's Bullet world
// is copied once play is under way (shapes, bodies, joints, the collision rules as a table of
// pairs) into a plain Bullet world with no game code. Each frame the game runs as it does in a
// match; every physics step it takes is then stepped again by the copy from the same state (the
// poses, velocities, forces and joint limits Bullet had at the start of that step), so both do the
// same work. game_us_per_step counts everything the game does per physics step (scene passes, the
// computer players, the physics wrapper, Bullet), bullet_us_per_step Bullet's step alone, and
// bullet_share their ratio.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "content/GameScene.h"
#include "match/MainScript.h"
#include "match/MatchLaunch.h"
#include "match/StoredKeys.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics3d_detail.h"
#include "platform/prefs.h"
#include "platform/scene.h"

namespace {

using Clock = std::chrono::steady_clock;

double microseconds(Clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

// A world that can run one internal step on its own: the state it starts from is set by hand, so
// the gravity and kinematic bookkeeping of stepSimulation are already in it.
class ReplayWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  void singleStep(btScalar dt) {
    internalSingleStepSimulation(dt);
    clearForces();
  }
};

// What one object had at the start of a step.
struct ObjectState {
  btTransform pose;
  btVector3 linear, angular, force, torque;
};

class BulletOnly;

// The copy's pair rules: the game's filter asked once for every pair of objects.
struct PairTable : btOverlapFilterCallback {
  std::vector<char> allowed;
  size_t n = 0;
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    const auto i = static_cast<size_t>(a->getUserIndex()),
               j = static_cast<size_t>(b->getUserIndex());
    return i < n && j < n && allowed[i * n + j];
  }
};

std::unique_ptr<btCollisionShape> copyShape(const btCollisionShape& s,
                                            std::vector<std::unique_ptr<btCollisionShape>>& keep) {
  std::unique_ptr<btCollisionShape> c;
  switch (s.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      const auto& b = static_cast<const btBoxShape&>(s);
      c = std::make_unique<btBoxShape>(b.getHalfExtentsWithMargin());
      break;
    }
    case SPHERE_SHAPE_PROXYTYPE:
      c = std::make_unique<btSphereShape>(static_cast<const btSphereShape&>(s).getRadius());
      break;
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& cap = static_cast<const btCapsuleShape&>(s);
      const btScalar r = cap.getRadius(), h = cap.getHalfHeight() * 2;
      if (cap.getUpAxis() == 0)
        c = std::make_unique<btCapsuleShapeX>(r, h);
      else if (cap.getUpAxis() == 2)
        c = std::make_unique<btCapsuleShapeZ>(r, h);
      else
        c = std::make_unique<btCapsuleShape>(r, h);
      break;
    }
    case COMPOUND_SHAPE_PROXYTYPE: {
      const auto& from = static_cast<const btCompoundShape&>(s);
      auto compound = std::make_unique<btCompoundShape>(false);
      for (int i = 0; i < from.getNumChildShapes(); ++i) {
        auto child = copyShape(*from.getChildShape(i), keep);
        if (!child) return nullptr;
        compound->addChildShape(from.getChildTransform(i), child.get());
        keep.push_back(std::move(child));
      }
      c = std::move(compound);
      break;
    }
    default:
      return nullptr;
  }
  c->setMargin(s.getMargin());
  c->setLocalScaling(s.getLocalScaling());
  return c;
}

// The copy of the game's world.
class BulletOnly {
 public:
  // False when the game's world holds something the copy does not know how to build.
  bool copy(btDiscreteDynamicsWorld& game) {
    world_.setGravity(game.getGravity());
    world_.getSolverInfo() = game.getSolverInfo();
    world_.setForceUpdateAllAabbs(false);
    world_.getPairCache()->setOverlapFilterCallback(&pairs_);
    const btCollisionObjectArray& objects = game.getCollisionObjectArray();
    const int n = objects.size();
    for (int i = 0; i < n; ++i) {
      const btCollisionObject& o = *objects[i];
      auto shape = copyShape(*o.getCollisionShape(), shapes_);
      if (!shape) return false;
      std::unique_ptr<btCollisionObject> c;
      if (const btRigidBody* rb = btRigidBody::upcast(&o)) {
        const btScalar inv = rb->getInvMass();
        const btVector3 invI = rb->getInvInertiaDiagLocal();
        auto recip = [](btScalar v) { return v > 0 ? 1 / v : btScalar(0); };
        btRigidBody::btRigidBodyConstructionInfo info(
            recip(inv), nullptr, shape.get(),
            btVector3(recip(invI.x()), recip(invI.y()), recip(invI.z())));
        auto body = std::make_unique<btRigidBody>(info);
        body->setFlags(rb->getFlags());
        body->setGravity(rb->getGravity());
        body->setDamping(rb->getLinearDamping(), rb->getAngularDamping());
        body->setLinearFactor(rb->getLinearFactor());
        body->setAngularFactor(rb->getAngularFactor());
        c = std::move(body);
      } else {
        c = std::make_unique<btCollisionObject>();
        c->setCollisionShape(shape.get());
      }
      c->setCollisionFlags(o.getCollisionFlags() & ~btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
      c->setWorldTransform(o.getWorldTransform());
      c->setInterpolationWorldTransform(o.getWorldTransform());
      c->setFriction(o.getFriction());
      c->setRestitution(o.getRestitution());
      c->setCcdMotionThreshold(o.getCcdMotionThreshold());
      c->setCcdSweptSphereRadius(o.getCcdSweptSphereRadius());
      c->setActivationState(DISABLE_DEACTIVATION);
      c->setUserIndex(i);
      shapes_.push_back(std::move(shape));
      from_.push_back(&o);
      to_.push_back(c.get());
      objects_.push_back(std::move(c));
    }
    // The game's rules for every pair, asked once.
    pairs_.n = static_cast<size_t>(n);
    pairs_.allowed.assign(pairs_.n * pairs_.n, 0);
    btOverlapFilterCallback* rules = game.getPairCache()->getOverlapFilterCallback();
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        btBroadphaseProxy* a = objects[i]->getBroadphaseHandle();
        btBroadphaseProxy* b = objects[j]->getBroadphaseHandle();
        pairs_.allowed[static_cast<size_t>(i) * pairs_.n + static_cast<size_t>(j)] =
            i != j && a && b && (!rules || rules->needBroadphaseCollision(a, b));
      }
    for (int i = 0; i < n; ++i) {
      const btBroadphaseProxy* h = objects[i]->getBroadphaseHandle();
      const int group = h ? h->m_collisionFilterGroup : btBroadphaseProxy::DefaultFilter;
      const int mask = h ? h->m_collisionFilterMask : btBroadphaseProxy::AllFilter;
      if (btRigidBody* rb = btRigidBody::upcast(to_[static_cast<size_t>(i)]))
        world_.addRigidBody(rb, group, mask);
      else
        world_.addCollisionObject(to_[static_cast<size_t>(i)], group, mask);
    }
    for (int i = 0; i < game.getNumConstraints(); ++i) {
      auto* j = dynamic_cast<btGeneric6DofSpring2Constraint*>(game.getConstraint(i));
      if (!j) return false;
      btRigidBody* a = copied(&j->getRigidBodyA());
      btRigidBody* b = copied(&j->getRigidBodyB());
      if (!a) return false;
      auto c = std::make_unique<btGeneric6DofSpring2Constraint>(
          *a, b ? *b : btTypedConstraint::getFixedBody(), j->getFrameOffsetA(),
          j->getFrameOffsetB(), j->getRotationOrder());
      from6_.push_back(j);
      to6_.push_back(c.get());
      copyLimits(*j, *c);
      const bool linkedCollide = j->getRigidBodyA().checkCollideWithOverride(&j->getRigidBodyB());
      world_.addConstraint(c.get(), !linkedCollide);
      joints_.push_back(std::move(c));
    }
    objectCount_ = n;
    constraintCount_ = game.getNumConstraints();
    return true;
  }

  // Still the world that was copied: no object or joint came or went.
  bool matches(const btDiscreteDynamicsWorld& game) const {
    const btCollisionObjectArray& objects = game.getCollisionObjectArray();
    if (objects.size() != objectCount_ || game.getNumConstraints() != constraintCount_)
      return false;
    for (int i = 0; i < objectCount_; ++i)
      if (objects[i] != from_[static_cast<size_t>(i)]) return false;
    return true;
  }

  // The state of the game's world as its step begins (Bullet's pre-tick).
  void capture() {
    std::vector<ObjectState> s(from_.size());
    for (size_t i = 0; i < from_.size(); ++i) {
      const btCollisionObject& o = *from_[i];
      s[i].pose = o.getWorldTransform();
      if (const btRigidBody* rb = btRigidBody::upcast(&o)) {
        s[i].linear = rb->getLinearVelocity();
        s[i].angular = rb->getAngularVelocity();
        s[i].force = rb->getTotalForce();
        s[i].torque = rb->getTotalTorque();
      }
    }
    steps_.push_back(std::move(s));
    for (size_t i = 0; i < from6_.size(); ++i) copyLimits(*from6_[i], *to6_[i]);
  }

  // Steps the copy from every state captured since the last call; the time of the steps alone.
  double replay(btScalar dt) {
    double us = 0.0;
    for (const auto& s : steps_) {
      drift(s);
      for (size_t i = 0; i < to_.size(); ++i) {
        btCollisionObject& c = *to_[i];
        c.setWorldTransform(s[i].pose);
        c.setInterpolationWorldTransform(s[i].pose);
        if (btRigidBody* rb = btRigidBody::upcast(&c)) {
          rb->setLinearVelocity(s[i].linear);
          rb->setAngularVelocity(s[i].angular);
          rb->clearForces();
          rb->applyCentralForce(s[i].force);
          rb->applyTorque(s[i].torque);
        }
      }
      const auto t0 = Clock::now();
      world_.singleStep(dt);
      us += microseconds(Clock::now() - t0);
    }
    steps_.clear();
    return us;
  }

  size_t pendingSteps() const { return steps_.size(); }
  // How far, at most, a body of the copy ended a step from where the game's ended it (the next
  // step's start), the median over the steps: near 0 when both did the same work.
  double medianDriftMetres() {
    if (drifts_.empty()) return 0.0;
    std::nth_element(drifts_.begin(), drifts_.begin() + static_cast<long>(drifts_.size() / 2),
                     drifts_.end());
    return drifts_[drifts_.size() / 2];
  }

 private:
  void drift(const std::vector<ObjectState>& next) {
    if (!stepped_) {
      stepped_ = true;
      return;
    }
    double most = 0.0;
    for (size_t i = 0; i < to_.size(); ++i)
      if (const btRigidBody* rb = btRigidBody::upcast(to_[i]); rb && rb->getInvMass() > 0)
        most = std::max(
            most,
            static_cast<double>(
                (to_[i]->getWorldTransform().getOrigin() - next[i].pose.getOrigin()).length()));
    drifts_.push_back(most);
  }

  btRigidBody* copied(const btRigidBody* from) const {
    for (size_t i = 0; i < from_.size(); ++i)
      if (from_[i] == from) return btRigidBody::upcast(to_[i]);
    return nullptr;
  }

  static void copyLimits(btGeneric6DofSpring2Constraint& from, btGeneric6DofSpring2Constraint& to) {
    for (int i = 0; i < 3; ++i) *to.getRotationalLimitMotor(i) = *from.getRotationalLimitMotor(i);
    *to.getTranslationalLimitMotor() = *from.getTranslationalLimitMotor();
    for (int axis = 0; axis < 3; ++axis) {
      to.setParam(BT_CONSTRAINT_STOP_ERP, from.getTranslationalLimitMotor()->m_stopERP[axis], axis);
      to.setParam(BT_CONSTRAINT_STOP_ERP, from.getRotationalLimitMotor(axis)->m_stopERP, axis + 3);
      to.setParam(BT_CONSTRAINT_STOP_CFM, from.getRotationalLimitMotor(axis)->m_stopCFM, axis + 3);
    }
  }

  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_{&config_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  ReplayWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
  PairTable pairs_;
  std::vector<std::unique_ptr<btCollisionShape>> shapes_;
  std::vector<std::unique_ptr<btCollisionObject>> objects_;
  std::vector<std::unique_ptr<btGeneric6DofSpring2Constraint>> joints_;
  std::vector<const btCollisionObject*> from_;
  std::vector<btCollisionObject*> to_;
  std::vector<btGeneric6DofSpring2Constraint*> from6_, to6_;
  std::vector<std::vector<ObjectState>> steps_;
  std::vector<double> drifts_;
  bool stepped_ = false;
  int objectCount_ = 0, constraintCount_ = 0;
};

struct Capture {
  BulletOnly* copy = nullptr;
  btDiscreteDynamicsWorld* game = nullptr;
  double us = 0.0;  // the capture's own time, taken off the game's
  bool stale = false;
  Clock::time_point stepStart{};
  double inStepUs = 0.0;  // the game world's own steps, from the end of the capture to Bullet's
                          // post-tick: the Bullet part of the game's time
};

void onGameStep(btDynamicsWorld* world, btScalar) {
  auto* c = static_cast<Capture*>(world->getWorldUserInfo());
  const auto t0 = Clock::now();
  if (c->copy->matches(*c->game))
    c->copy->capture();
  else
    c->stale = true;
  c->stepStart = Clock::now();
  c->us += microseconds(c->stepStart - t0);
}

void onGameStepEnd(btDynamicsWorld* world, btScalar) {
  auto* c = static_cast<Capture*>(world->getWorldUserInfo());
  c->inStepUs += microseconds(Clock::now() - c->stepStart);
}

void BM_GameStepBesideBulletOnly(benchmark::State& state) {
  tv::Log::instance().setEcho(false);
  tv::Engine engine(std::make_unique<tv::MemoryPrefs>());
  tv::GameScene built = tv::buildGameScene(engine);
  engine.runSeconds(0.3);
  engine.prefs().set(tv::keys::powerUpStatus_, 1);  // off: the world keeps the same objects
  tv::MainScript& main = built.mainObj->require<tv::MainScript>();
  tv::launchMatch(main, tv::MatchMode::CpuVsCpu);
  engine.runSeconds(3.0);  // past the kick-off: the ball is in play

  btDiscreteDynamicsWorld& game = *tv::physics_detail::WorldImpl::of(engine).world;
  auto copy = std::make_unique<BulletOnly>();
  if (!copy->copy(game)) {
    state.SkipWithError("the match's world holds a shape or joint the copy cannot build");
    return;
  }
  Capture capture{copy.get(), &game};
  game.setInternalTickCallback(&onGameStep, &capture, true);
  game.setInternalTickCallback(&onGameStepEnd, &capture, false);

  double gameUs = 0.0, bulletUs = 0.0, gameBulletUs = 0.0;
  int steps = 0, recopies = 0;
  for (auto _ : state) {
    capture.us = 0.0;
    capture.inStepUs = 0.0;
    const auto t0 = Clock::now();
    engine.frame(tv::Engine::kHeadlessFrame);
    const double frameUs = microseconds(Clock::now() - t0) - capture.us;
    if (capture.stale) {  // a goal's restart rebuilt something: copy again, count nothing
      state.PauseTiming();
      copy = std::make_unique<BulletOnly>();
      capture = {copy.get(), &game};
      if (!copy->copy(game)) {
        state.SkipWithError("the match's world changed into one the copy cannot build");
        break;
      }
      ++recopies;
      state.ResumeTiming();
      continue;
    }
    const int taken = static_cast<int>(copy->pendingSteps());
    bulletUs += copy->replay(static_cast<btScalar>(tv::Clock::kFixedDeltaTime));
    gameUs += frameUs;
    gameBulletUs += capture.inStepUs;
    steps += taken;
    if (main.gameEndFlag) break;
  }
  game.setInternalTickCallback(nullptr);
  game.setInternalTickCallback(nullptr, nullptr, true);
  if (steps > 0) {
    state.counters["game_us_per_step"] = gameUs / steps;
    state.counters["bullet_us_per_step"] = bulletUs / steps;
    state.counters["bullet_share"] = bulletUs / gameUs;
    // The game's world stepping inside the game, and the rest of the game's time per step.
    state.counters["game_bullet_us_per_step"] = gameBulletUs / steps;
    state.counters["game_outside_bullet_us_per_step"] = (gameUs - gameBulletUs) / steps;
    state.counters["copy_drift_m"] = copy->medianDriftMetres();
  }
  state.counters["steps"] = steps;
  state.counters["recopies"] = recopies;
}
BENCHMARK(BM_GameStepBesideBulletOnly)->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace
