#pragma once
// A component whose run-time state a physics world keeps: the world makes the state when the
// component is enabled and drops it when the component is disabled or destroyed. The bodies,
// colliders and joints of both worlds are such members.
//
// State: the world's state for Derived; its `world` has enter(Derived&) and
// leave(State*, bool disabled), and the world's type has of(Engine&), the world an engine runs.
// The members are defined in world_member_impl.h and instantiated by each world.
#include "platform/component.h"
#include "platform/physics_edits.h"
#include "platform/runtime_slot.h"

namespace tv {

template <class World, class Body, class Collider>
class BodyRegistry;
template <class World, class Joint, class Bodies>
class JointRegistry;

template <class Derived, class State, class Base = Component>
class WorldMember : public Base {
 public:
  // True while the component takes part in the simulation.
  bool inWorld() const { return state_.get() != nullptr; }

  // A member still in its world leaves it here, after the members of Derived are gone: leaving
  // touches only the state and the world.
  ~WorldMember() override;

  void onEnable() override;
  void onDisable() override;

 protected:
  WorldMember() = default;
  WorldMember(const WorldMember&) = default;

  RuntimeSlot<State> state_;

 private:
  template <class, class, class>
  friend class BodyRegistry;
  template <class, class, class>
  friend class JointRegistry;
};

// What the colliders of both worlds have in common. Body: the world's rigidbody, the owner of
// State's body; Shape: the settings a derived collider's shape is built from.
template <class Derived, class State, class Body, class Shape>
class ColliderBase : public WorldMember<Derived, State> {
 public:
  using ShapeParams = Shape;

  PhysicsSetting<bool> isTrigger = false;

  // The body the collider moves with; null for one that stands still or is out of the world.
  Body* attachedRigidbody() const;
  virtual ShapeParams shapeParams() const = 0;

 protected:
  ColliderBase() = default;
  ColliderBase(const ColliderBase&) = default;
};

// What the joints of both worlds have in common. Body: the world's rigidbody; State has built(),
// true while the library's joint exists.
template <class Derived, class State, class Body>
class JointBase : public ComponentT<Derived, WorldMember<Derived, State>> {
 public:
  Body* connectedBody = nullptr;  // null: the joint holds its own body to the world
  bool enableCollision = false;   // the two bodies touch each other

  // The joint is built in the simulation (see JointRegistry).
  bool built() const;

 protected:
  JointBase() = default;
  JointBase(const JointBase&) = default;
};

}  // namespace tv
