#pragma once
// Readers of the game server's JSON replies: each member is taken only when it has the type the
// client needs, so a reply of the wrong shape becomes a failure for its handler, never a crash.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tv::reply {

using json = nlohmann::json;

// "status" when the reply is an object holding it as a JSON integer; 0 (failure) otherwise.
int status(const json& data);
// "code" as text for the log: a string as it stands, anything else as JSON; "" when absent.
std::string code(const json& data);
// A member shown as text: a string as it stands, a number as its decimal text.
std::optional<std::string> shown(const json& object, std::string_view key);
// A member read as a number: a JSON integer or a string of decimal digits (an optional "-").
std::optional<int> number(const json& object, std::string_view key);
// A member that must be a JSON integer.
std::optional<int> integer(const json& object, std::string_view key);
// The same three for an element of an array.
std::optional<std::string> shownAt(const json& array, size_t index);

}  // namespace tv::reply
