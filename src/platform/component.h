#pragma once
// The base of every game component: lifecycle calls, contact callbacks, timed routines and
// operations that buttons bind to by name.
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "platform/routine.h"

namespace tv {

class GameObject;
class Transform;
class Scene;
class Engine;
class Collider;
struct Collision;
class Collider2D;
struct Collision2D;

// The per-frame calls a component class takes part in; the scene keeps a list for each and visits
// only the components on it.
// The contact calls count as one each: a component hearing none of them is skipped, and a contact
// nobody on either object hears costs no report.
enum ComponentPhase : unsigned {
  kFixedUpdatePhase = 1u << 0,
  kUpdatePhase = 1u << 1,
  kLateUpdatePhase = 1u << 2,
  kCollisionCalls = 1u << 3,  // onCollisionEnter/Stay/Exit, in 3D or 2D
  kTriggerCalls = 1u << 4,    // onTriggerEnter/Stay/Exit, in 3D or 2D
  kEveryPhase =
      kFixedUpdatePhase | kUpdatePhase | kLateUpdatePhase | kCollisionCalls | kTriggerCalls,
};

class Component {
 public:
  Component() = default;
  Component(const Component&) = default;  // copies for template instantiation
  Component& operator=(const Component&) = delete;
  virtual ~Component();

  GameObject& gameObject() const { return *owner_; }
  // Defined with GameObject in scene.h: both are read many times a frame.
  inline Transform& transform() const;
  inline Scene& scene() const;
  Engine& engine() const;

  bool enabled() const { return enabled_; }
  // Whether the class overrides that phase or call (read once when it was attached).
  bool takesPart(unsigned phase) const { return (phases_ & phase) != 0; }
  void setEnabled(bool on);
  bool isActiveAndEnabled() const;

  // Lifecycle, called by the engine in this order of a frame.
  virtual void awake() {}
  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void start() {}
  virtual void fixedUpdate() {}
  virtual void onCollisionEnter(const Collision&) {}
  virtual void onCollisionStay(const Collision&) {}
  virtual void onCollisionExit(const Collision&) {}
  virtual void onTriggerEnter(Collider&) {}
  virtual void onTriggerStay(Collider&) {}
  virtual void onTriggerExit(Collider&) {}
  virtual void onCollisionEnter2D(const Collision2D&) {}
  virtual void onCollisionStay2D(const Collision2D&) {}
  virtual void onCollisionExit2D(const Collision2D&) {}
  virtual void onTriggerEnter2D(Collider2D&) {}
  virtual void onTriggerStay2D(Collider2D&) {}
  virtual void onTriggerExit2D(Collider2D&) {}
  virtual void update() {}
  virtual void lateUpdate() {}
  virtual void onDestroy() {}

  // Timed routines owned by this component. The first step runs before this returns.
  RoutineHandle startRoutine(std::string name, Routine routine);
  RoutineHandle startRoutine(Routine routine) { return startRoutine("", std::move(routine)); }
  // Stops every running instance started under that name.
  void stopRoutine(std::string_view name);
  void stopRoutine(RoutineHandle handle);
  void stopAllRoutines();
  bool isRoutineRunning(std::string_view name) const;

  // A named operation, the way scene buttons are bound; false when this component has none.
  virtual bool invoke(std::string_view operation);

  // A copy with the same field values, for copies of template objects.
  virtual std::unique_ptr<Component> clone() const = 0;

  // The phases the class overrides, read once when the component is attached (ComponentT works
  // them out from the class); a class that does not say takes part in every one.
  virtual unsigned phases() const { return kEveryPhase; }

  // The class name without namespace, for scene dumps and logs.
  std::string typeName() const;

 private:
  friend class GameObject;
  friend class Scene;
  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // onEnable ran and onDisable has not
  bool destroyed_ = false;
  unsigned phases_ = kEveryPhase;
};

// A class name without namespace, as scene dumps, logs and lookup failures write it.
std::string plainTypeName(const std::type_info& type);

// A component's table of operations that scene buttons and keys call by name.
template <class T>
using Operation = std::pair<std::string_view, void (T::*)()>;

template <class T>
bool invokeFrom(T& self, std::string_view name, std::initializer_list<Operation<T>> table) {
  for (const auto& [opName, fn] : table) {
    if (opName == name) {
      (self.*fn)();
      return true;
    }
  }
  return false;
}

// The phases class T overrides: where T or a class between it and Component declares the call,
// the member's type names that class instead of Component.
template <class T>
constexpr unsigned phasesOverriddenBy() {
  using Call = void (Component::*)();
  using OnCollision = void (Component::*)(const Collision&);
  using OnTrigger = void (Component::*)(Collider&);
  using OnCollision2D = void (Component::*)(const Collision2D&);
  using OnTrigger2D = void (Component::*)(Collider2D&);
  unsigned p = 0;
  if constexpr (!std::is_same_v<decltype(&T::fixedUpdate), Call>) p |= kFixedUpdatePhase;
  if constexpr (!std::is_same_v<decltype(&T::update), Call>) p |= kUpdatePhase;
  if constexpr (!std::is_same_v<decltype(&T::lateUpdate), Call>) p |= kLateUpdatePhase;
  if constexpr (!std::is_same_v<decltype(&T::onCollisionEnter), OnCollision> ||
                !std::is_same_v<decltype(&T::onCollisionStay), OnCollision> ||
                !std::is_same_v<decltype(&T::onCollisionExit), OnCollision> ||
                !std::is_same_v<decltype(&T::onCollisionEnter2D), OnCollision2D> ||
                !std::is_same_v<decltype(&T::onCollisionStay2D), OnCollision2D> ||
                !std::is_same_v<decltype(&T::onCollisionExit2D), OnCollision2D>)
    p |= kCollisionCalls;
  if constexpr (!std::is_same_v<decltype(&T::onTriggerEnter), OnTrigger> ||
                !std::is_same_v<decltype(&T::onTriggerStay), OnTrigger> ||
                !std::is_same_v<decltype(&T::onTriggerExit), OnTrigger> ||
                !std::is_same_v<decltype(&T::onTriggerEnter2D), OnTrigger2D> ||
                !std::is_same_v<decltype(&T::onTriggerStay2D), OnTrigger2D> ||
                !std::is_same_v<decltype(&T::onTriggerExit2D), OnTrigger2D>)
    p |= kTriggerCalls;
  return p;
}

// Gives a component its copy operation and the phases it takes part in.
template <class Derived, class Base = Component>
class ComponentT : public Base {
 public:
  using Base::Base;
  std::unique_ptr<Component> clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
  unsigned phases() const override {
    static constexpr unsigned kPhases = phasesOverriddenBy<Derived>();
    return kPhases;
  }
};

}  // namespace tv
