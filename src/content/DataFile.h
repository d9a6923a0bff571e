#pragma once
// Reading the game's data files in assets/. An entry is kept as {"value": ..., "why": ...} or as
// the bare value. Every fault throws std::runtime_error as "<file>: <entry> <rule broken>", e.g.
// ".../scene.json: time.timeScale = 0 is outside (0, 10]", so a bad edit says where it is.
// A file read through readText or readFile must hold only entries its reader asks for (and the
// reasons beside them, "why" and "about"): any other is refused by name with the nearest name the
// reader knows there, so a misspelt entry never leaves its value silently unused.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/math.h"

namespace tv::datafile {

using nlohmann::json;

// An interval a number must lie in; either end open or closed.
struct Range {
  double lo = -std::numeric_limits<double>::infinity();
  double hi = std::numeric_limits<double>::infinity();
  bool openLo = false;
  bool openHi = false;
  bool holds(double v) const;
  std::string text() const;  // "(0, 10]"
};
// [lo, hi]
constexpr Range within(double lo, double hi) { return Range{lo, hi, false, false}; }
// (lo, hi]: lo itself is not allowed, as for a mass or a size.
constexpr Range above(double lo, double hi) { return Range{lo, hi, true, false}; }
// Any finite number.
constexpr Range anyFinite() { return Range{}; }

// One entry of a parsed file with its place in it, for the messages.
struct Usage;

class Entry {
 public:
  Entry(const json& j, std::string file, std::string path, Usage* usage = nullptr);

  const json& raw() const { return *j_; }
  const std::string& path() const { return path_; }
  // The same entry under another name in messages, e.g. a list item by its own name.
  Entry as(std::string path) const { return Entry(*j_, file_, std::move(path), usage_); }

  bool has(const std::string& key) const;
  // The key, which must be there.
  Entry operator[](const std::string& key) const;
  // The key's value: the "value" of {"value": ..., "why": ...}, or the bare value.
  Entry value(const std::string& key) const;
  // A list of at least min items.
  std::size_t count(std::size_t min = 0) const;
  Entry item(std::size_t i) const;

  float number(Range r = anyFinite()) const;
  int integer(Range r) const;
  bool flag() const;
  std::string text() const;
  // Text that is not empty.
  std::string name() const;
  Vec2 vec2(Range each = anyFinite()) const;
  Vec3 vec3(Range each = anyFinite()) const;
  // Two numbers in the range, low below high.
  Vec2 window(Range each = anyFinite()) const;
  // A name that must be one of known (earlier entries of the file); what says what they are.
  std::string reference(const std::vector<std::string>& known, const std::string& what) const;
  // One of choices.
  std::string oneOf(const std::vector<std::string>& choices) const;

  // Throws "<file>: <entry> <rule>".
  [[noreturn]] void fail(const std::string& rule) const;
  // The entry's value as short text for a message.
  std::string shown() const;

 private:
  std::vector<float> numbers(std::size_t n, Range each) const;
  // Notes that the reader asked this object for key, present or not.
  void asked(const std::string& key) const;
  const json* j_;
  std::string file_;
  std::string path_;
  Usage* usage_;  // what the reader asked for, when the whole file is checked
};

// The keys every file may carry beside the values: the reasons.
inline const std::vector<std::string> kReasonKeys = {"why", "about"};

// The known name nearest to name by edit distance; empty when there is none.
std::string nearestName(const std::string& name, const std::vector<std::string>& known);

// A list of amounts in order, each item naming its place under indexKey (first, first + 1, ...)
// so one added or dropped in the middle shows at once, giving its "why", and holding a whole
// number in the range as its "value"; what names the amount in the missing-reason message.
std::vector<int> numberedAmounts(const Entry& list, std::size_t count, const std::string& indexKey,
                                 int first, Range value, const std::string& what);

// Parses text as the named file and runs a reader over its root entry. Empty, broken or
// truncated text throws naming the file; so does anything the JSON library throws inside the
// reader, so a reader's fault never escapes as another kind of exception.
void readText(const std::string& text, const std::string& fileName,
              const std::function<void(const Entry&)>& reader);
// The same over a file on disk; a file that cannot be opened throws naming it.
void readFile(const std::filesystem::path& file, const std::function<void(const Entry&)>& reader);

}  // namespace tv::datafile
