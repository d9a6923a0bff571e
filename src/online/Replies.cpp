/*
 * Reads single values out of parsed JSON without throwing on a wrong type. Lookups go through one
 * helper that yields null for a non-object or a missing key, and the conversions then accept or
 * refuse the value's type. Failure comes back as an empty optional, except in status() and code(),
 * which have plain fallbacks.
 */
#include "online/Replies.h"

#include <charconv>
#include <limits>

namespace tv::reply {

namespace {

// The pointer leads into the object and is good only while that lives unchanged. A member holding
// JSON null still gives a non-null pointer.
const json* member(const json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// 3.0 is refused, being a floating-point value in JSON terms, and so is 3000000000, which does not
// fit an int.
std::optional<int> asInt(const json& v) {
  if (v.is_number_integer()) {
    const auto wide = v.get<int64_t>();
    if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
      return std::nullopt;
    return static_cast<int>(wide);
  }
  return std::nullopt;
}

std::optional<std::string> asShown(const json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number()) return v.dump();
  return std::nullopt;
}

}  // namespace

int status(const json& data) {
  const json* v = member(data, "status");
  const std::optional<int> s = v ? asInt(*v) : std::nullopt;
  return s.value_or(0);
}

std::string code(const json& data) {
  const json* v = member(data, "code");
  if (!v) return "";
  return v->is_string() ? v->get<std::string>() : v->dump();
}

std::optional<std::string> shown(const json& object, std::string_view key) {
  const json* v = member(object, key);
  return v ? asShown(*v) : std::nullopt;
}

std::optional<int> number(const json& object, std::string_view key) {
  const json* v = member(object, key);
  if (!v) return std::nullopt;
  if (v->is_string()) {
    const std::string& s = v->get_ref<const std::string&>();
    int out = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole string must be consumed: "12a" stops at the 'a' and is refused, as are " 5" and
    // "+5".
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return out;
  }
  return asInt(*v);
}

std::optional<int> integer(const json& object, std::string_view key) {
  const json* v = member(object, key);
  return v ? asInt(*v) : std::nullopt;
}

std::optional<std::string> shownAt(const json& array, size_t index) {
  // Indexing a const array past its end is undefined, so the bounds are checked first.
  if (!array.is_array() || index >= array.size()) return std::nullopt;
  return asShown(array[index]);
}

}  // namespace tv::reply
