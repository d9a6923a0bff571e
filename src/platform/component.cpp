/*
 * Connects a component to its scene and to the engine's routines, both reached through owner_. A
 * change of the enabled flag is passed to the scene, and routines are started, found and stopped
 * by name with this component as their key. Without an owner, setEnabled() only stores the flag
 * and the routine calls do nothing, startRoutine() returning an empty handle after a log line.
 */
#include "platform/component.h"

#include <cxxabi.h>

#include <cstdlib>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace tv {

Component::~Component() = default;

Engine& Component::engine() const { return owner_->engine(); }

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (owner_) owner_->scene().componentEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
  return owner_ && enabled_ && !destroyed_ && owner_->activeInHierarchy();
}

RoutineHandle Component::startRoutine(std::string name, Routine routine) {
  if (!owner_ || destroyed_ || !owner_->activeInHierarchy()) {
    // A routine needs a live, active object to run on.
    logLine("Coroutine '" + name + "' couldn't be started because the the game object '" +
            (owner_ ? owner_->name() : std::string("?")) + "' is inactive!");
    return {};
  }
  return engine().routines().start(this, std::move(name), std::move(routine));
}

void Component::stopRoutine(std::string_view name) {
  if (owner_) engine().routines().stop(this, name);
}

void Component::stopRoutine(RoutineHandle handle) {
  if (owner_) engine().routines().stop(handle);
}

void Component::stopAllRoutines() {
  if (owner_) engine().routines().stopAll(this);
}

bool Component::isRoutineRunning(std::string_view name) const {
  return owner_ && owner_->engine().routines().isRunning(this, name);
}

bool Component::invoke(std::string_view) { return false; }

// typeid on a polymorphic object gives the derived class, so no override is needed.
std::string Component::typeName() const { return plainTypeName(typeid(*this)); }

std::string plainTypeName(const std::type_info& type) {
  const char* mangled = type.name();
  int status = 0;
  char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  // If demangling fails, the mangled name stands in.
  std::string name = (status == 0 && plain) ? plain : mangled;
  std::free(plain);
  // "tv::Component" has its last "::" at 2, so substr(4) leaves "Component".
  const auto colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

}  // namespace tv
