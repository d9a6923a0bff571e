/*
 * Keeps a rigidbody's settings on the component and passes real changes on to the physics world. A
 * setter drops a value that changes nothing, stores a new one, then calls the world if a body
 * state exists; without one the value waits on the component. The world is handed the state and
 * not the new value, so the member has to be stored before the call.
 */
#pragma once
// The members of RigidbodyBase; included by each world's body file, which instantiates them.
#include <algorithm>
#include <cmath>

#include "platform/physics_guard.h"
#include "platform/rigidbody_base.h"
#include "platform/scene.h"
#include "platform/world_member_impl.h"

namespace tv {

namespace rigidbody_detail {
template <class V>
bool allFinite(const V& v) {
  for (glm::length_t i = 0; i < V::length(); ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}
}  // namespace rigidbody_detail

template <class Derived, class Vec, class State, class Joint>
void RigidbodyBase<Derived, Vec, State, Joint>::setMass(float mass) {
  // A NaN would pass through std::clamp and compare unequal to mass_, so it has to be stopped
  // first.
  if (!accepts(std::isfinite(mass), "setMass")) return;
  // Clamping comes before the comparison, so asking twice for a mass above kMaxMass reaches the
  // world at most once.
  mass = std::clamp(mass, Derived::kMinMass, Derived::kMaxMass);
  if (mass == mass_) return;
  mass_ = mass;
  if (State* bs = this->state_.get()) bs->world->applyMass(*bs);
}

template <class Derived, class Vec, class State, class Joint>
void RigidbodyBase<Derived, Vec, State, Joint>::setKinematic(bool kinematic) {
  if (kinematic == kinematic_) return;
  kinematic_ = kinematic;
  if (State* bs = this->state_.get()) bs->world->switchKinematic(*bs);
}

template <class Derived, class Vec, class State, class Joint>
void RigidbodyBase<Derived, Vec, State, Joint>::setCollisionGroup(int group) {
  if (group == collisionGroup_) return;
  collisionGroup_ = group;
  if (State* bs = this->state_.get()) bs->world->refilter(*bs);
}

template <class Derived, class Vec, class State, class Joint>
Vec RigidbodyBase<Derived, Vec, State, Joint>::centerOfMass() const {
  // With a body the state's figure wins; without one an automatic centre reads as zero, since no
  // centroid is worked out here.
  if (const State* bs = this->state_.get()) return bs->com;
  return autoCenterOfMass_ ? Vec(0.0f) : centerOfMass_;
}

template <class Derived, class Vec, class State, class Joint>
void RigidbodyBase<Derived, Vec, State, Joint>::setCenterOfMass(Vec local) {
  if (!accepts(rigidbody_detail::allFinite(local), "setCenterOfMass")) return;
  // The flag counts too: setting zero on a fresh component matches the stored vector but must
  // still switch the automatic centre off.
  if (!autoCenterOfMass_ && local == centerOfMass_) return;
  autoCenterOfMass_ = false;
  centerOfMass_ = local;
  if (State* bs = this->state_.get()) bs->world->updateMass(*bs);
}

template <class Derived, class Vec, class State, class Joint>
void RigidbodyBase<Derived, Vec, State, Joint>::resetCenterOfMass() {
  if (autoCenterOfMass_) return;
  autoCenterOfMass_ = true;
  if (State* bs = this->state_.get()) bs->world->updateMass(*bs);
}

template <class Derived, class Vec, class State, class Joint>
void RigidbodyBase<Derived, Vec, State, Joint>::onDestroy() {
  // A scene going takes every joint with it: none needs letting go, and none is searched for.
  if (this->scene().tearingDown()) return;
  for (const auto& o : this->scene().objects())
    for (Joint* j : o->template getComponents<Joint>())
      if (j->connectedBody == &self()) j->connectedBody = nullptr;
}

template <class Derived, class Vec, class State, class Joint>
State* RigidbodyBase<Derived, Vec, State, Joint>::movable(bool finiteValue,
                                                          std::string_view member) {
  State* bs = this->state_.get();
  // The finite check comes last, so a bad value for a missing or kinematic body is dropped without
  // a log line.
  if (!bs || kinematic_ || !accepts(finiteValue, member)) return nullptr;
  return bs;
}

template <class Derived, class Vec, class State, class Joint>
bool RigidbodyBase<Derived, Vec, State, Joint>::accepts(bool finiteValue, std::string_view member) {
  return guardFinite(finiteValue, Derived::kTypeName, member, this->gameObject());
}

}  // namespace tv
