/*
 * Turns the words of a command line into checked values and words every refusal. The ArgReader
 * methods share one path: the text of what is accepted is built first, value() takes the next word
 * or fails with that text, and the word is then parsed or compared in full before the caller's
 * variable is written. A refusal goes through fail(), which keeps the message for error() and
 * returns false, so a method can return it directly.
 */
#include "app/cli_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <utility>

namespace tv::cli {

namespace {

// A maximum of INT_MAX counts as no limit, and describeWhole then leaves it out of the message.
// The uint64_t maximum does not match, so a bad seed is told "from 0 to 18446744073709551615".
constexpr uint64_t kUnbounded = static_cast<uint64_t>(std::numeric_limits<int>::max());

std::string describeNumber(double above, double max) {
  // to_string writes six decimals; the bounds here are whole numbers, so trim them.
  auto trim = [](std::string v) {
    // "40.000000" becomes "40." and then "40". Without a point nothing is cut, or "100" would end
    // as "1".
    if (v.find('.') != std::string::npos) {
      while (v.back() == '0') v.pop_back();
      if (v.back() == '.') v.pop_back();
    }
    return v;
  };
  std::string s = "a number above " + trim(std::to_string(above));
  if (max < std::numeric_limits<double>::max()) s += " and at most " + trim(std::to_string(max));
  return s;
}

std::string describeChoices(std::initializer_list<std::string_view> choices) {
  std::string s;
  size_t i = 0;
  for (std::string_view c : choices) {
    // Two choices read "on or off", three read "normal, rain or snow".
    if (i > 0) s += i + 1 == choices.size() ? " or " : ", ";
    s += c;
    ++i;
  }
  return s;
}

}  // namespace

std::string describeWhole(uint64_t min, uint64_t max) {
  if (max == kUnbounded) return "a whole number of at least " + std::to_string(min);
  return "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
}

bool parseWhole(std::string_view text, uint64_t* out) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  // A second sign, a space or a point is refused here, which leaves overflow as the one way
  // from_chars can fail.
  for (char c : text)
    if (c < '0' || c > '9') return false;
  uint64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return false;  // overflow
  *out = v;
  return true;
}

bool parseNumber(std::string_view text, double* out) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  double v = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars also reads "inf" and "nan", and it stops quietly at the x of "2.5x"; the last two
  // tests refuse these.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

std::string badValue(std::string_view option, std::string_view value, std::string_view wanted) {
  std::string s(option);
  s += ' ';
  s += value;
  s += ": want ";
  s += wanted;
  return s;
}

std::string onlyWith(std::string_view option, std::string_view mode) {
  return std::string(option) + ": only with " + std::string(mode);
}

bool ArgReader::fail(std::string message) {
  error_ = std::move(message);
  return false;
}

bool ArgReader::value(std::string_view option, std::string_view wanted, std::string* out) {
  // The next word is taken even when it begins with dashes: "--seed --json" is a bad value, not a
  // missing one.
  if (done()) return fail(std::string(option) + ": needs a value, " + std::string(wanted));
  *out = next();
  return true;
}

bool ArgReader::wholeNumber(std::string_view option, uint64_t min, uint64_t max, uint64_t* out) {
  const std::string wanted = describeWhole(min, max);
  std::string text;
  if (!value(option, wanted, &text)) return false;
  uint64_t v = 0;
  if (!parseWhole(text, &v) || v < min || v > max) return fail(badValue(option, text, wanted));
  *out = v;
  return true;
}

bool ArgReader::wholeNumber(std::string_view option, int min, int max, int* out) {
  uint64_t v = 0;
  // Negative bounds become 0, as parseWhole takes no minus sign. hi cannot pass INT_MAX, so the
  // cast back to int loses nothing.
  const uint64_t lo = static_cast<uint64_t>(std::max(min, 0));
  const uint64_t hi = static_cast<uint64_t>(std::max(max, 0));
  if (!wholeNumber(option, lo, hi, &v)) return false;
  *out = static_cast<int>(v);
  return true;
}

bool ArgReader::number(std::string_view option, double above, double max, double* out) {
  const std::string wanted = describeNumber(above, max);
  std::string text;
  if (!value(option, wanted, &text)) return false;
  double v = 0.0;
  if (!parseNumber(text, &v) || !(v > above) || v > max)
    return fail(badValue(option, text, wanted));
  *out = v;
  return true;
}

bool ArgReader::choice(std::string_view option, std::initializer_list<std::string_view> choices,
                       int* index) {
  const std::string wanted = describeChoices(choices);
  std::string text;
  if (!value(option, "one of " + wanted, &text)) return false;
  int i = 0;
  for (std::string_view c : choices) {
    if (text == c) {
      *index = i;
      return true;
    }
    ++i;
  }
  return fail(badValue(option, text, wanted));
}

}  // namespace tv::cli
