#pragma once
// A component whose run-time state a physics world keeps: the world makes the state when the
// component is enabled and drops it when the component is disabled or destroyed. The bodies,
// colliders and joints of both worlds are such members.
//
// State: the world's state for Derived; its `world` has enter(Derived&) and
// leave(State*, bool disabled), and the world's type has of(Engine&), the world an engine runs.
// The members are defined in world_member_impl.h and instantiated by each world.
//
// A member still in its world when it is destroyed leaves from this destructor, after the members
// of Derived are gone: leaving touches only the state and the world.
#include "platform/component.h"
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

}  // namespace tv
