/*
 * Ties a component's time in a world to its state_: enabling enters only while it is null, and
 * disabling or destroying leaves only while it is set. The collider and joint queries use the same
 * null test to answer for a component outside its world.
 */
#pragma once
// The members of WorldMember, ColliderBase and JointBase; included by each world's files, which
// instantiate them.
#include <type_traits>
#include <utility>

#include "platform/world_member.h"

namespace tv {

template <class Derived, class State, class Base>
void WorldMember<Derived, State, Base>::onEnable() {
  using World = std::remove_pointer_t<decltype(std::declval<State&>().world)>;
  if (!state_.get()) World::of(this->engine()).enter(static_cast<Derived&>(*this));
}

template <class Derived, class State, class Base>
void WorldMember<Derived, State, Base>::onDisable() {
  // The flag tells the world why the member leaves: true for a disable, false from the destructor.
  if (State* s = state_.get()) s->world->leave(s, true);
}

template <class Derived, class State, class Base>
WorldMember<Derived, State, Base>::~WorldMember() {
  if (State* s = state_.get()) s->world->leave(s, false);
}

template <class Derived, class State, class Body, class Shape>
Body* ColliderBase<Derived, State, Body, Shape>::attachedRigidbody() const {
  const State* cs = this->state_.get();
  return cs && cs->body ? cs->body->owner : nullptr;
}

template <class Derived, class State, class Body>
bool JointBase<Derived, State, Body>::built() const {
  const State* js = this->state_.get();
  return js && js->built();
}

}  // namespace tv
