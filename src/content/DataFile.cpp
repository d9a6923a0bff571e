/*
 * Turns JSON text into checked values and stops with a message naming the file and the entry as
 * soon as something is wrong. readText parses the text and hands the reader an Entry for the root;
 * indexing, value and item step down to further Entries, and calls such as number or text check a
 * node and convert it. Entries made this way share one Usage, which records the keys the reader
 * asked for. Once the reader returns, refuseUnread walks the whole tree against that record, so a
 * misspelt optional key is reported rather than silently ignored.
 */
#include "content/DataFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <unordered_map>

namespace tv::datafile {

namespace {

// %g keeps six significant digits and drops trailing zeros: 0.50 prints as 0.5, 1234567 as
// 1.23457e+06. Good enough for messages, not for writing data back.
std::string numberText(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) out += (i ? ", \"" : "\"") + names[i] + "\"";
  return out;
}

// Levenshtein distance, for the nearest-name hint.
std::size_t editDistance(const std::string& a, const std::string& b) {
  // One row of the usual table is enough. Before row i is filled, row[j] holds the distance from
  // the first i - 1 letters of a to the first j of b; diagonal saves the previous row's j - 1
  // value, which has just been overwritten. "ab" against "b": the row starts 0 1, becomes 1 1,
  // then 2 1, so the distance is 1.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

// Reason keys explain a value to people. They may stand on any object without being asked for, and
// what lies below them is not checked.
bool isReason(const std::string& key) {
  return std::find(kReasonKeys.begin(), kReasonKeys.end(), key) != kReasonKeys.end();
}

// Entries at the root have an empty path, so their keys must not start with a dot.
std::string under(const std::string& path, const std::string& key) {
  return path.empty() ? key : path + "." + key;
}

}  // namespace

// Per object of the file: its path in messages and the keys the reader asked it for.
struct Usage {
  struct Asked {
    std::string path;
    std::vector<std::string> keys;
  };
  // Keyed by the node's address, so the parsed tree must stay in place and unchanged from the
  // first read until refuseUnread is done.
  std::unordered_map<const json*, Asked> objects;
};

namespace {

// The names a reader knows on an object: what it asked for and the reasons.
std::vector<std::string> knownOn(const Usage::Asked* asked) {
  // The reasons are included even for an object nobody asked about, so a misspelt reason key can
  // still get a hint.
  std::vector<std::string> known = kReasonKeys;
  if (asked) known.insert(known.end(), asked->keys.begin(), asked->keys.end());
  return known;
}

// Throws for the first entry under j that the reader never asked for.
void refuseUnread(const json& j, const std::string& path, const Usage& usage,
                  const std::string& file) {
  if (j.is_array()) {
    for (std::size_t i = 0; i < j.size(); ++i)
      refuseUnread(j[i], path + "[" + std::to_string(i) + "]", usage, file);
    return;
  }
  // A plain value has no keys of its own; whether it was read is settled by its parent's record.
  if (!j.is_object()) return;
  const auto it = usage.objects.find(&j);
  // No record means the reader never looked inside this object, so its first key that is not a
  // reason is refused, even when the object itself was fetched.
  const Usage::Asked* asked = it == usage.objects.end() ? nullptr : &it->second;
  // The recorded path wins over the one built on the way down, so this message names the object as
  // the reader's own messages do.
  const std::string& at = asked ? asked->path : path;
  for (const auto& [key, child] : j.items()) {
    if (isReason(key)) continue;
    if (asked && std::find(asked->keys.begin(), asked->keys.end(), key) != asked->keys.end()) {
      refuseUnread(child, under(at, key), usage, file);
      continue;
    }
    std::string message = file + ": " + under(at, key) + " is an entry the game does not read";
    const std::string nearest = nearestName(key, knownOn(asked));
    if (!nearest.empty()) message += " (the nearest it knows is \"" + under(at, nearest) + "\")";
    throw std::runtime_error(message);
  }
}

}  // namespace

// On a tie the earlier name stays; an empty list gives an empty string, which callers take as no
// hint. There is no distance limit here, so a caller wanting only likely misspellings must check
// that itself.
std::string nearestName(const std::string& name, const std::vector<std::string>& known) {
  std::string best;
  std::size_t bestDistance = 0;
  for (const std::string& k : known) {
    const std::size_t d = editDistance(name, k);
    if (best.empty() || d < bestDistance) {
      best = k;
      bestDistance = d;
    }
  }
  return best;
}

bool Range::holds(double v) const {
  // Infinity would pass a closed bound that is itself infinite, so it is turned away first, along
  // with NaN.
  if (!std::isfinite(v)) return false;
  if (openLo ? !(v > lo) : !(v >= lo)) return false;
  return openHi ? v < hi : v <= hi;
}

// Interval notation: a round bracket leaves the bound out, a square one takes it in, as in "(0,
// 1]".
std::string Range::text() const {
  return std::string(openLo ? "(" : "[") + numberText(lo) + ", " + numberText(hi) +
         (openHi ? ")" : "]");
}

Entry::Entry(const json& j, std::string file, std::string path, Usage* usage)
    : j_(&j), file_(std::move(file)), path_(std::move(path)), usage_(usage) {}

// Works on a const Entry because the record lives in the shared Usage. Without a Usage nothing is
// tracked, and asking twice adds the key once.
void Entry::asked(const std::string& key) const {
  if (!usage_ || !j_->is_object()) return;
  Usage::Asked& a = usage_->objects[j_];
  a.path = path_;  // the latest name: a list item is named by its part once that is read
  if (std::find(a.keys.begin(), a.keys.end(), key) == a.keys.end()) a.keys.push_back(key);
}

void Entry::fail(const std::string& rule) const {
  throw std::runtime_error(file_ + ": " + (path_.empty() ? "the file" : path_) + " " + rule);
}

std::string Entry::shown() const {
  // Numbers print the way Range::text prints its bounds, so the two halves of a message compare
  // directly; text keeps its JSON quotes.
  std::string s = j_->is_number() ? numberText(j_->get<double>()) : j_->dump();
  // A whole object or a long text would drown the message.
  if (s.size() > 40) s = s.substr(0, 37) + "...";
  return s;
}

// Asking counts as knowing the key, even when it is absent, so an optional entry tested here is
// not refused later. On a node that is not an object the answer is false, not a failure.
bool Entry::has(const std::string& key) const {
  asked(key);
  return j_->is_object() && j_->contains(key);
}

Entry Entry::operator[](const std::string& key) const {
  const std::string at = under(path_, key);
  if (!j_->is_object()) fail("is not an object with \"" + key + "\" in it");
  asked(key);
  const auto it = j_->find(key);
  if (it == j_->end()) {
    std::string message = file_ + ": missing \"" + at + "\"";
    // A near name the file does have is most likely the same entry misspelt.
    std::vector<std::string> present;
    for (const auto& item : j_->items())
      if (!isReason(item.key())) present.push_back(item.key());
    const std::string near = nearestName(key, present);
    // Two edits at most: "sped" for "speed" is one edit away and gets the hint, while an unrelated
    // name would only mislead.
    if (!near.empty() && editDistance(key, near) <= 2)
      message += " (the file has \"" + under(path_, near) + "\")";
    throw std::runtime_error(message);
  }
  return Entry(*it, file_, at, usage_);
}

// Accepts both a bare value and an object wrapping it: "speed": 3 and "speed": {"value": 3} read
// the same. The result keeps the outer path, so messages say "speed", not "speed.value".
Entry Entry::value(const std::string& key) const {
  Entry e = (*this)[key];
  if (!e.raw().is_object()) return e;
  e.asked("value");
  const auto it = e.raw().find("value");
  if (it == e.raw().end()) e.fail("has no \"value\"");
  return Entry(*it, file_, e.path_, usage_);
}

std::size_t Entry::count(std::size_t min) const {
  if (!j_->is_array()) fail("is not a list");
  if (j_->size() < min)
    fail("has " + std::to_string(j_->size()) + " items, fewer than " + std::to_string(min));
  return j_->size();
}

Entry Entry::item(std::size_t i) const {
  if (!j_->is_array() || i >= j_->size()) fail("has no item " + std::to_string(i));
  return Entry((*j_)[i], file_, path_ + "[" + std::to_string(i) + "]", usage_);
}

float Entry::number(Range r) const {
  if (!j_->is_number()) fail("= " + shown() + " is not a number");
  const double d = j_->get<double>();
  // A finite double can still overflow a float: 1e39 must not become infinity.
  if (!r.holds(d) || std::abs(d) > std::numeric_limits<float>::max())
    fail("= " + shown() + " is outside " + r.text());
  return static_cast<float>(d);
}

int Entry::integer(Range r) const {
  const float f = number(r);
  // The 1e9 limit keeps the cast inside int, whatever range the caller passes.
  if (f != std::floor(f) || std::abs(f) > 1e9f) fail("= " + shown() + " is not a whole number");
  return static_cast<int>(f);
}

bool Entry::flag() const {
  if (!j_->is_boolean()) fail("= " + shown() + " is not true or false");
  return j_->get<bool>();
}

std::string Entry::text() const {
  if (!j_->is_string()) fail("= " + shown() + " is not text");
  return j_->get<std::string>();
}

std::string Entry::name() const {
  std::string s = text();
  if (s.empty()) fail("is empty");
  return s;
}

// The length must match exactly; a longer list is refused, not cut short.
std::vector<float> Entry::numbers(std::size_t n, Range each) const {
  if (!j_->is_array() || j_->size() != n)
    fail("= " + shown() + " is not " + std::to_string(n) + " numbers");
  std::vector<float> out;
  for (std::size_t i = 0; i < n; ++i) {
    const json& v = (*j_)[i];
    if (!v.is_number()) fail("= " + shown() + " is not " + std::to_string(n) + " numbers");
    const double d = v.get<double>();
    if (!each.holds(d) || std::abs(d) > std::numeric_limits<float>::max())
      fail("= " + shown() + " has " + numberText(d) + " outside " + each.text());
    out.push_back(static_cast<float>(d));
  }
  return out;
}

Vec2 Entry::vec2(Range each) const {
  const std::vector<float> v = numbers(2, each);
  return Vec2(v[0], v[1]);
}

Vec3 Entry::vec3(Range each) const {
  const std::vector<float> v = numbers(3, each);
  return Vec3(v[0], v[1], v[2]);
}

Vec2 Entry::window(Range each) const {
  const Vec2 w = vec2(each);
  // Equal ends are refused too: [3, 3] fails, [3, 4] passes.
  if (!(w.x < w.y)) fail("= " + shown() + " is an empty window (low must be below high)");
  return w;
}

std::string Entry::reference(const std::vector<std::string>& known, const std::string& what) const {
  std::string s = text();
  if (std::find(known.begin(), known.end(), s) == known.end())
    fail("= \"" + s + "\" names no " + what);
  return s;
}

std::string Entry::oneOf(const std::vector<std::string>& choices) const {
  if (j_->is_string()) {
    std::string s = j_->get<std::string>();
    if (std::find(choices.begin(), choices.end(), s) != choices.end()) return s;
  }
  // Reached both for text outside the choices and for a node that is not text; fail throws, so no
  // return follows.
  fail("= " + shown() + " is not one of " + joined(choices));
}

void readText(const std::string& text, const std::string& fileName,
              const std::function<void(const Entry&)>& reader) {
  if (text.find_first_not_of(" \t\r\n") == std::string::npos)
    throw std::runtime_error(fileName + ": the file is empty");
  json j;
  try {
    j = json::parse(text);
  } catch (const json::exception& e) {
    throw std::runtime_error(fileName + " is not valid JSON: " + e.what());
  }
  // The reader's own failures are runtime_errors and pass through untouched; only the JSON
  // library's exceptions get the file name added here. Entries point into j and usage, so a reader
  // must not keep one after it returns.
  try {
    Usage usage;
    reader(Entry(j, fileName, "", &usage));
    refuseUnread(j, "", usage, fileName);
  } catch (const json::exception& e) {
    throw std::runtime_error(fileName + ": " + e.what());
  }
}

// Reads count numbered items in order: with first = 1 the item at k = 2 must carry 3 under
// indexKey, so a skipped, repeated or swapped item fails at its place.
std::vector<int> numberedAmounts(const Entry& list, std::size_t count, const std::string& indexKey,
                                 int first, Range value, const std::string& what) {
  std::vector<int> out;
  out.reserve(count);
  for (std::size_t k = 0; k < count; ++k) {
    const Entry item = list.item(k);
    const double place = static_cast<double>(first) + static_cast<double>(k);
    item[indexKey].integer(within(place, place));
    // has also records "why" as asked for.
    if (!item.has("why")) item.fail("gives no reason for its " + what);
    out.push_back(item["value"].integer(value));
  }
  return out;
}

void readFile(const std::filesystem::path& file, const std::function<void(const Entry&)>& reader) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(file.string() + ": cannot open the file");
  // The extra brackets around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error(file.string() + ": cannot read the file");
  readText(text, file.string(), reader);
}

}  // namespace tv::datafile
