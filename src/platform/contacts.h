#pragma once
// The contact bookkeeping both physics worlds share: which collider pairs touch, the enter, stay
// and exit reports to the components of both objects, and the exits owed when a collider leaves
// the world while it touches another.
//
// Kinds names the world's types and callbacks:
//   State      a collider's run-time state: `uint32_t id`, `owner` (the collider component) and
//              `body` (null, or a body state whose `owner` is the rigidbody component)
//   Collision  what a callback learns; its `contacts`, `relativeVelocity`, `collider` and
//              `rigidbody` give the tracker the point, velocity, collider and body types
//   onCollision[3], onTrigger[3]: the component callbacks for enter, stay and exit
#include <algorithm>
#include <cstdint>
#include <span>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/component.h"
#include "platform/scene.h"

namespace tv {

enum class ContactEvent { Enter = 0, Stay = 1, Exit = 2 };

// The start of a world's Kinds: the types, and the types of its callback tables.
template <class StateT, class CollisionT>
struct ContactKindsBase {
  using State = StateT;
  using Collision = CollisionT;
  using OnCollision = void (Component::*)(const Collision&);
  using OnTrigger = void (Component::*)(std::remove_pointer_t<decltype(Collision::collider)>&);
};

template <class Kinds>
class ContactTracker {
 public:
  using State = typename Kinds::State;
  using Collision = typename Kinds::Collision;
  using Point = typename decltype(Collision::contacts)::value_type;
  using Velocity = decltype(Collision::relativeVelocity);
  using ColliderT = std::remove_pointer_t<decltype(Collision::collider)>;
  using BodyT = std::remove_pointer_t<decltype(Collision::rigidbody)>;

  // exitGraceSteps: how many steps in a row a solid pair may drop out and still count as touching
  // (triggers always exit at once).
  explicit ContactTracker(int exitGraceSteps) : exitGraceSteps_(exitGraceSteps) {}

  // ---- colliders ----

  void track(State& s) { byId_[s.id] = &s; }
  State* alive(uint32_t id) const {
    if (id == 0) return nullptr;
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
  }
  // The collider's pairs end now; with notify, the other side hears the exit if it heard the
  // enter (at once, unless reports are running already).
  void forget(const State& s, bool notify) {
    auto* leavingBody = s.body ? s.body->owner : nullptr;
    ColliderT* leaving = s.owner;
    GameObject* leavingObject = nullptr;
    if (notify) leavingObject = leavingBody ? &leavingBody->gameObject() : &leaving->gameObject();
    std::erase_if(touching_, [&](const Pair& p) {
      const bool isA = p.idA == s.id;
      if (!isA && p.idB != s.id) return false;
      if (notify && (isA ? p.toldB : p.toldA))
        notices_.push_back({isA ? p.idB : p.idA, p.trigger, leavingObject, leaving, leavingBody});
      return true;
    });
    byId_.erase(s.id);
  }
  void forgetAll() { byId_.clear(); }
  bool delivering() const { return delivering_; }

  // ---- one step's pairs: clear, then add each touching pair with its points ----

  void clear() {
    points_.clear();
    current_.clear();
  }
  // a has the lower id; relVel is b's velocity minus a's, before the step.
  void addPair(const State& a, const State& b, bool trigger, Velocity relVel) {
    Pair e;
    e.key = (uint64_t(a.id) << 32) | b.id;
    e.idA = a.id;
    e.idB = b.id;
    e.trigger = trigger;
    e.first = static_cast<uint32_t>(points_.size());
    e.relVel = relVel;
    current_.push_back(e);
  }
  bool lastPairIs(const State& a, const State& b) const {
    return !current_.empty() && current_.back().idA == a.id && current_.back().idB == b.id;
  }
  // A point of the last pair added; its normal points from b towards a.
  void addPoint(const Point& p) {
    points_.push_back(p);
    ++current_.back().count;
  }

  // Compares the pairs added with the last step's and calls the callbacks. Not from inside one.
  void dispatch() {
    if (delivering_) return;
    const auto byKey = [](const Pair& l, const Pair& r) { return l.key < r.key; };
    // Pairs mostly come in sorted already (the 3D world adds them in key order).
    if (!std::is_sorted(current_.begin(), current_.end(), byKey))
      std::sort(current_.begin(), current_.end(), byKey);
    events_.clear();
    carried_.clear();
    size_t i = 0, j = 0;
    while (i < touching_.size() || j < current_.size()) {
      if (j == current_.size() || (i < touching_.size() && touching_[i].key < current_[j].key)) {
        Pair gone = touching_[i++];
        // A resting box chatters: its contact can drop out for a step while it still sits on
        // the surface. Such a pair stays touching, silently, for a few steps before it exits.
        if (!gone.trigger && gone.missingSteps < exitGraceSteps_) {
          ++gone.missingSteps;
          gone.count = 0;
          carried_.push_back(gone);
        } else {
          events_.push_back({ContactEvent::Exit, gone});
        }
      } else if (i == touching_.size() || current_[j].key < touching_[i].key) {
        events_.push_back({ContactEvent::Enter, current_[j++]});
      } else {
        Pair& now = current_[j];
        const Pair& before = touching_[i];
        const bool told = before.toldA || before.toldB;
        if (now.trigger != before.trigger || !told) {
          if (told) events_.push_back({ContactEvent::Exit, before});
          events_.push_back({ContactEvent::Enter, now});
        } else {
          now.toldA = before.toldA;
          now.toldB = before.toldB;
          events_.push_back({ContactEvent::Stay, now});
        }
        ++i;
        ++j;
      }
    }
    if (!carried_.empty()) {
      current_.insert(current_.end(), carried_.begin(), carried_.end());
      std::sort(current_.begin(), current_.end(), byKey);
    }
    touching_.swap(current_);
    delivering_ = true;
    for (const PairEvent& e : events_) {
      deliver(e);
      deliverNotices();
    }
    delivering_ = false;
  }

  // The exits owed by colliders that left the world.
  void deliverNotices() {
    const bool outer = !delivering_;
    delivering_ = true;
    // By index: an exit callback may make more colliders leave.
    for (size_t i = 0; i < notices_.size(); ++i) {
      const Notice n = notices_[i];
      State* receiver = alive(n.receiverId);
      if (!receiver) continue;
      if (n.trigger) {
        callReceivers(*receiver, kTriggerCalls, [&](Component& c) {
          (c.*Kinds::onTrigger[int(ContactEvent::Exit)])(*n.leaving);
        });
      } else {
        Collision col;
        col.gameObject = n.leavingObject;
        col.collider = n.leaving;
        col.rigidbody = n.leavingBody;
        if constexpr (requires { col.otherCollider; }) {
          col.otherCollider = receiver->owner;
          col.otherRigidbody = receiver->body ? receiver->body->owner : nullptr;
        }
        callReceivers(*receiver, kCollisionCalls,
                      [&](Component& c) { (c.*Kinds::onCollision[int(ContactEvent::Exit)])(col); });
      }
    }
    notices_.clear();
    if (outer) delivering_ = false;
  }

 private:
  struct Pair {
    uint64_t key = 0;
    uint32_t idA = 0, idB = 0;  // idA is the lower
    bool trigger = false;
    bool toldA = false, toldB = false;  // each side has heard the enter
    uint32_t first = 0, count = 0;
    Velocity relVel{0.0f};  // b's velocity minus a's
    int missingSteps =
        0;  // steps in a row the pair has not touched while still counted as touching
  };

  struct PairEvent {
    ContactEvent kind;
    Pair pair;
  };

  // An exit owed to the collider still there when the other one left the world.
  struct Notice {
    uint32_t receiverId;
    bool trigger;
    GameObject* leavingObject;
    ColliderT* leaving;
    BodyT* leavingBody;
  };

  void markTold(uint64_t key, bool sideA) {
    auto it = std::lower_bound(touching_.begin(), touching_.end(), key,
                               [](const Pair& p, uint64_t k) { return p.key < k; });
    if (it == touching_.end() || it->key != key) return;
    (sideA ? it->toldA : it->toldB) = true;
  }

  // The objects whose components hear a collider's contacts: its own and its body's.
  struct Receivers {
    GameObject* objects[2];
  };
  static Receivers receiversOf(const State& self) {
    Receivers r{{&self.owner->gameObject(), self.body ? &self.body->owner->gameObject() : nullptr}};
    if (r.objects[1] == r.objects[0]) r.objects[1] = nullptr;
    return r;
  }

  // Calls fn on each component there that hears that kind of call; before the first, first()
  // (a report is made only for a side somebody listens on). Whether anyone was called.
  template <class First, class Fn>
  bool callReceivers(const State& self, unsigned calls, First&& first, Fn&& fn) {
    // Fixed before the first call: a callback may move colliders between bodies.
    const Receivers r = receiversOf(self);
    bool called = false;
    for (GameObject* go : r.objects) {
      if (!go || !go->anyTakesPart(calls)) continue;
      // By index: a callback may add components.
      for (size_t i = 0; i < go->components().size(); ++i) {
        Component& c = *go->components()[i];
        if (!c.takesPart(calls) || !c.isActiveAndEnabled()) continue;
        if (!called) first();
        called = true;
        fn(c);
      }
    }
    return called;
  }
  template <class Fn>
  void callReceivers(const State& self, unsigned calls, Fn&& fn) {
    const auto nothingFirst = [] {};
    callReceivers(self, calls, nothingFirst, fn);
  }

  void fill(const State& self, const State& other, Velocity relVel, std::span<const Point> pts,
            bool flip) {
    Collision& c = scratch_;
    c.gameObject = other.body ? &other.body->owner->gameObject() : &other.owner->gameObject();
    c.collider = other.owner;
    c.rigidbody = other.body ? other.body->owner : nullptr;
    if constexpr (requires { c.otherCollider; }) {
      c.otherCollider = self.owner;
      c.otherRigidbody = self.body ? self.body->owner : nullptr;
    }
    c.relativeVelocity = relVel;
    c.contacts.clear();
    for (Point p : pts) {
      if (flip) p.normal = -p.normal;
      c.contacts.push_back(p);
    }
  }

  void deliver(const PairEvent& e) {
    // Each side is told only while both colliders are in the world; one that leaves half-way
    // owes the side already told an exit, which follows this event.
    const Pair& p = e.pair;
    const bool enter = e.kind == ContactEvent::Enter;
    const int kind = int(e.kind);
    State* a = alive(p.idA);
    State* b = alive(p.idB);
    if (!a || !b) return;
    if (p.trigger) {
      ColliderT& ca = *a->owner;
      ColliderT& cb = *b->owner;
      if (enter) markTold(p.key, true);
      callReceivers(*a, kTriggerCalls, [&](Component& c) { (c.*Kinds::onTrigger[kind])(cb); });
      if (!alive(p.idA) || !(b = alive(p.idB))) return;
      if (enter) markTold(p.key, false);
      callReceivers(*b, kTriggerCalls, [&](Component& c) { (c.*Kinds::onTrigger[kind])(ca); });
      return;
    }
    std::span<const Point> pts;
    if (e.kind != ContactEvent::Exit)
      pts = std::span<const Point>(points_).subspan(p.first, p.count);
    auto send = [this, kind](Component& c) { (c.*Kinds::onCollision[kind])(scratch_); };
    if (enter) markTold(p.key, true);
    const auto reportToA = [&] { fill(*a, *b, p.relVel, pts, false); };
    if (callReceivers(*a, kCollisionCalls, reportToA, send) &&
        (!(a = alive(p.idA)) || !(b = alive(p.idB))))
      return;
    if (enter) markTold(p.key, false);
    const auto reportToB = [&] { fill(*b, *a, -p.relVel, pts, true); };
    callReceivers(*b, kCollisionCalls, reportToB, send);
  }

  int exitGraceSteps_ = 0;
  std::unordered_map<uint32_t, State*> byId_;
  std::vector<Point> points_;
  std::vector<Pair> touching_;  // sorted by key
  std::vector<Pair> current_;
  std::vector<Pair> carried_;  // pairs kept touching through a short drop-out
  std::vector<PairEvent> events_;
  std::vector<Notice> notices_;
  Collision scratch_;
  bool delivering_ = false;  // callbacks are running; exits of leaving colliders wait their turn
};

}  // namespace tv
