#pragma once
// The bookkeeping of bodies and colliders, the same in both physics worlds: which states a world
// keeps, the body on an object or on the nearest ancestor with one, handing the colliders below a
// new body to it, the settings a collider's shape is built from and when it is built again, how
// bodies and colliders follow the objects code moved, and the order in which poses are written
// back (parents before children, so a child's pose is set under its parent's new one).
//
// World derives from BodyRegistry<World, Body, Collider> and has:
//   addBody(BodyOwner&): builds the library's side of a new body
//   colliderScale(const Transform&), colliderOffset(const ColliderOwner&): static; the scale and
//                       the offset in the object's frame a collider's shape is built for
//   buildShape(Collider&): builds the library's shape from the collider's settings
//   attach(Collider&, Body*) and detach(Collider&, bool updateBodyMass = true)
//   updateColliderPose(Collider&): the collider's object moved, on the same body
//   jumpTo(Body&, const Transform&): code moved the body's object; the body goes there at once
//   follow(Body&, const Transform&): a body whose object code did not move; a kinematic one goes
//                       where its transform went
//   tearDownJointsOf(const Body*)
//   releaseBody(Body&): takes the body out of the library and detaches its colliders (without
//                       updating its mass); returns those colliders
//   contacts: a ContactTracker over Collider
// Body derives from BodyEntry and Collider from ColliderEntry; their owners keep their states in a
// RuntimeSlot `state_` (see WorldMember).
#include <algorithm>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/log.h"
#include "platform/physics_edits.h"
#include "platform/scene.h"

namespace tv {

// The fields every run-time state starts with: the component it is for and the world keeping it.
template <class Owner, class World>
struct WorldEntry {
  Owner* owner = nullptr;
  World* world = nullptr;
};

template <class Owner, class World>
struct BodyEntry : WorldEntry<Owner, World> {
  uint32_t order = 0;  // registration order: breaks ties of depth in the write order
  int depth = 0;       // the object's ancestors, counted before each write-back
};

template <class Owner, class World, class Body, class Vec>
struct ColliderEntry : WorldEntry<Owner, World> {
  uint32_t id = 0;       // never 0, never reused by the world
  Body* body = nullptr;  // null: the collider stands still in the world
  // The settings the shape was built from; a change to any of them builds it again.
  typename Owner::ShapeParams params;
  Vec offset{0.0f};  // in the object's frame, unscaled
  Vec scale{1.0f};   // the object's lossy scale
  bool trigger = false;
};

template <class World, class Body, class Collider>
class BodyRegistry {
 public:
  using BodyOwner = std::remove_pointer_t<decltype(std::declval<Body&>().owner)>;
  using ColliderOwner = std::remove_pointer_t<decltype(std::declval<Collider&>().owner)>;

  std::vector<std::unique_ptr<Body>> bodies;  // registration order
  std::vector<Body*> writeOrder;              // parents before children
  std::vector<std::unique_ptr<Collider>> colliders;

  int bodyCount() const { return static_cast<int>(bodies.size()); }
  int colliderCount() const { return static_cast<int>(colliders.size()); }

  // The body on the object itself, other than exclude.
  Body* bodyOn(const GameObject& go, const Body* exclude = nullptr) const {
    for (const auto& c : go.components()) {
      if (auto* rb = dynamic_cast<BodyOwner*>(c.get())) {
        Body* bs = rb->state_.get();
        if (bs && bs != exclude) return bs;
      }
    }
    return nullptr;
  }

  // The body that carries a collider on the object: its own, or the nearest ancestor's.
  Body* findBodyFor(const GameObject& go) const {
    for (const GameObject* o = &go; o; o = o->parent())
      if (Body* bs = bodyOn(*o)) return bs;
    return nullptr;
  }

  // Hands the colliders on the object and below it to bs, except those below another body.
  void gatherColliders(GameObject& go, Body* bs, bool root) {
    if (!root && bodyOn(go)) return;  // a body further down keeps its own colliders
    for (const auto& c : go.components()) {
      auto* col = dynamic_cast<ColliderOwner*>(c.get());
      Collider* cs = col ? col->state_.get() : nullptr;
      if (cs && cs->body != bs) {
        self().detach(*cs);
        self().attach(*cs, bs);
      }
    }
    for (Transform* child : go.transform().children())
      gatherColliders(child->gameObject(), bs, false);
  }

  // A new collider: its shape is built from the component's settings and it goes to the body that
  // carries it, or stands still.
  Collider* addCollider(ColliderOwner& c) {
    Collider& cs = newCollider(c);
    cs.params = c.shapeParams();
    cs.offset = World::colliderOffset(c);
    cs.scale = World::colliderScale(c.transform());
    cs.trigger = c.isTrigger;
    self().buildShape(cs);
    self().attach(cs, findBodyFor(c.gameObject()));
    return &cs;
  }

  // Bodies and colliders whose objects code moved (or whose ancestors it moved) jump to them;
  // kinematic bodies follow their transforms; colliders whose settings changed are built again.
  void syncTransforms() {
    // With no physics edit since the last full sync no collider setting changed and no body's or
    // collider's object was moved by code: only the kinematic bodies look, to follow a parent that
    // physics moved.
    const uint64_t edits = physicsEdits();
    if (edits == syncedEdits_) {
      for (auto& bs : bodies) self().follow(*bs, bs->owner->transform());
      return;
    }
    for (size_t i = 0; i < colliders.size(); ++i) {
      Collider& cs = *colliders[i];
      const ColliderOwner& c = *cs.owner;
      const Transform& t = c.transform();
      const bool moved = t.movedByCode();
      const auto scale = moved ? World::colliderScale(t) : cs.scale;
      const auto params = c.shapeParams();
      const auto offset = World::colliderOffset(c);
      if (!(params == cs.params) || offset != cs.offset || c.isTrigger != cs.trigger ||
          scale != cs.scale) {
        self().detach(cs);
        cs.params = params;
        cs.offset = offset;
        cs.trigger = c.isTrigger;
        cs.scale = scale;
        self().buildShape(cs);
        self().attach(cs, findBodyFor(c.gameObject()));
        continue;
      }
      if (!moved) continue;
      Body* want = findBodyFor(c.gameObject());  // reparenting can hand it to another body
      if (want != cs.body) {
        self().detach(cs);
        self().attach(cs, want);
        continue;
      }
      self().updateColliderPose(cs);
    }
    for (auto& bs : bodies) {
      Transform& t = bs->owner->transform();
      if (t.movedByCode()) {
        self().jumpTo(*bs, t);
        t.clearMovedByCode();
      } else {
        self().follow(*bs, t);
      }
    }
    for (auto& cs : colliders) cs->owner->transform().clearMovedByCode();
    // An edit made during this sync is looked at in the next one.
    syncedEdits_ = edits;
  }

  void sortWriteOrder() {
    for (Body* bs : writeOrder) {
      int d = 0;
      for (const Transform* t = bs->owner->transform().parent(); t; t = t->parent()) ++d;
      bs->depth = d;
    }
    // Nearly sorted from the last step: insertion sort, no allocation.
    for (size_t i = 1; i < writeOrder.size(); ++i) {
      Body* x = writeOrder[i];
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

  // The body leaves: its joints come apart and its colliders belong to a body further up (with
  // rehome) or stand still.
  void removeBody(Body* bs, bool rehome) {
    notePhysicsEdit();
    self().tearDownJointsOf(bs);
    const std::vector<Collider*> moved = self().releaseBody(*bs);
    bs->owner->state_.set(nullptr);
    std::erase(writeOrder, bs);
    std::erase_if(bodies, [&](const auto& u) { return u.get() == bs; });
    for (Collider* cs : moved)
      self().attach(*cs, rehome ? findBodyFor(cs->owner->gameObject()) : nullptr);
  }

  // The collider leaves; with notify, whatever it touched hears the exit.
  void removeCollider(Collider* cs, bool notify) {
    notePhysicsEdit();
    self().contacts.forget(*cs, notify);
    self().detach(*cs);
    cs->owner->state_.set(nullptr);
    std::erase_if(colliders, [&](const auto& u) { return u.get() == cs; });
    if (!self().contacts.delivering()) self().contacts.deliverNotices();
  }

  // How the components join and leave (see WorldMember): a disabled body's colliders go to a body
  // further up and a disabled collider's contacts hear their exits; a destroyed one's do not.
  void enter(BodyOwner& rb) { self().addBody(rb); }
  void enter(ColliderOwner& c) { addCollider(c); }
  void leave(Body* bs, bool disabled) { removeBody(bs, disabled); }
  void leave(Collider* cs, bool disabled) { removeCollider(cs, disabled); }

 protected:
  // A new body's state, registered; null (and a log line) when the object has a body already.
  // The world builds the library's body and gathers the colliders.
  Body* newBody(BodyOwner& rb) {
    if (bodyOn(rb.gameObject())) {
      logLine(rb.typeName() + " on '" + rb.gameObject().name() +
              "' ignored: the object already has one");
      return nullptr;
    }
    auto owned = std::make_unique<Body>();
    Body* bs = owned.get();
    bs->owner = &rb;
    bs->world = &self();
    bs->order = nextBodyOrder_++;
    bodies.push_back(std::move(owned));
    writeOrder.push_back(bs);
    rb.state_.set(bs);
    rb.transform().watchForPhysics();
    notePhysicsEdit();
    return bs;
  }

  // A new collider's state, registered and tracked for contacts. The world builds its shape and
  // attaches it.
  Collider& newCollider(ColliderOwner& c) {
    auto owned = std::make_unique<Collider>();
    Collider& cs = *owned;
    cs.owner = &c;
    cs.world = &self();
    cs.id = nextColliderId_++;
    colliders.push_back(std::move(owned));
    self().contacts.track(cs);
    c.state_.set(&cs);
    c.transform().watchForPhysics();
    notePhysicsEdit();
    return cs;
  }

 private:
  World& self() { return static_cast<World&>(*this); }

  uint32_t nextColliderId_ = 1;
  uint32_t nextBodyOrder_ = 1;
  uint64_t syncedEdits_ = 0;  // the physics edits counted when the last full sync began
};

}  // namespace tv
