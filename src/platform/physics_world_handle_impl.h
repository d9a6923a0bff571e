/*
 * Passes each call straight through impl_ to the world behind it, with no check or state of its
 * own. The order of calls and the refusal of bad values are therefore up to Impl and the caller.
 */
#pragma once
// The members of PhysicsWorldHandle; included by each world's world file, which instantiates them.
#include "platform/physics_world_handle.h"

namespace tv {

// Impl must be complete here, since the handle builds its world at once.
template <class Impl, class Vec>
PhysicsWorldHandle<Impl, Vec>::PhysicsWorldHandle() : impl_(std::make_unique<Impl>()) {}
// Defined out of the class because destroying the unique_ptr needs the complete Impl.
template <class Impl, class Vec>
PhysicsWorldHandle<Impl, Vec>::~PhysicsWorldHandle() = default;

template <class Impl, class Vec>
Vec PhysicsWorldHandle<Impl, Vec>::gravity() const {
  return impl_->gravity;
}
template <class Impl, class Vec>
void PhysicsWorldHandle<Impl, Vec>::setGravity(Vec g) {
  impl_->setGravity(g);
}
template <class Impl, class Vec>
void PhysicsWorldHandle<Impl, Vec>::syncTransforms() {
  impl_->syncTransforms();
}
template <class Impl, class Vec>
void PhysicsWorldHandle<Impl, Vec>::step(float dt) {
  impl_->step(dt);
}
template <class Impl, class Vec>
void PhysicsWorldHandle<Impl, Vec>::dispatchContacts() {
  impl_->dispatchContacts();
}
template <class Impl, class Vec>
int PhysicsWorldHandle<Impl, Vec>::bodyCount() const {
  return impl_->bodyCount();
}
template <class Impl, class Vec>
int PhysicsWorldHandle<Impl, Vec>::colliderCount() const {
  return impl_->colliderCount();
}
template <class Impl, class Vec>
int PhysicsWorldHandle<Impl, Vec>::jointCount() const {
  return impl_->jointCount();
}

}  // namespace tv
