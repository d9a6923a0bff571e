#pragma once
// The physics layers refuse non-finite numbers (NaN or infinite positions, forces, velocities)
// rather than let them spread through the solver. Each place that refuses one says so in the log
// the first time only, so a value that goes bad every step does not flood it.
#include <string_view>

namespace tv {

class GameObject;

// Returns ok. When it is false, logs what was refused on that object, once per calling place.
bool guardFinite(bool ok, std::string_view what, const GameObject& on,
                 const char* file = __builtin_FILE(), unsigned line = __builtin_LINE());
// The same for a place that several classes share: what was refused is "type.member", and each
// type counts as a place of its own.
bool guardFinite(bool ok, std::string_view type, std::string_view member, const GameObject& on,
                 const char* file = __builtin_FILE(), unsigned line = __builtin_LINE());
// Every place may speak once more (a test's fresh start).
void forgetFiniteGuards();

}  // namespace tv
