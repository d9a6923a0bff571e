#pragma once
// The public face both physics worlds share: the world itself, Impl, lives behind it, and these
// members hand each call on to it. The members are defined in physics_world_handle_impl.h and
// instantiated by each world.
//
// Impl has gravity, setGravity(Vec), syncTransforms(), step(float), dispatchContacts() and the
// counts (see BodyRegistry and JointRegistry).
#include <memory>

namespace tv {

template <class Impl, class Vec>
class PhysicsWorldHandle {
 public:
  PhysicsWorldHandle();
  ~PhysicsWorldHandle();
  PhysicsWorldHandle(const PhysicsWorldHandle&) = delete;
  PhysicsWorldHandle& operator=(const PhysicsWorldHandle&) = delete;

  Vec gravity() const;
  void setGravity(Vec g);  // a non-finite one is refused

  // Bodies and colliders whose objects code moved (or whose ancestors it moved) jump to them;
  // kinematic bodies follow their transforms; changed collider shapes and pending joints apply.
  void syncTransforms();
  // Exactly one step of dt seconds; writes the poses back to the transforms.
  void step(float dt);
  // Compares the touching pairs with the last step's and calls the contact callbacks.
  void dispatchContacts();

  int bodyCount() const;
  int colliderCount() const;
  int jointCount() const;  // joints built in the simulation

 protected:
  std::unique_ptr<Impl> impl_;

 private:
  friend Impl;
};

}  // namespace tv
