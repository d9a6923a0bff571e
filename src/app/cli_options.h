#pragma once
// The command-line reading both programs share: options one by one, each value checked in full
// (no trailing junk, no silent rounding or clamping), and every refusal a message that names the
// option, the value and what is accepted, e.g. "--matches 0: want a whole number of at least 1".
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tv::cli {

class ArgReader {
 public:
  ArgReader(int argc, char** argv) : argc_(argc), argv_(argv) {}

  bool done() const { return next_ >= argc_; }
  // The next word of the command line.
  std::string next() { return argv_[next_++]; }
  // The value after `option`; false (with error() set) when the command line ends first.
  bool value(std::string_view option, std::string_view wanted, std::string* out);

  // Each takes the value after `option` and checks it; false with error() set when it is
  // missing or not acceptable. `*out` is written only when the value is good.
  bool wholeNumber(std::string_view option, uint64_t min, uint64_t max, uint64_t* out);
  bool wholeNumber(std::string_view option, int min, int max, int* out);
  // A finite decimal number above `above` (exclusive) and at most `max`.
  bool number(std::string_view option, double above, double max, double* out);
  // One of `choices`; `*index` is its place in the list.
  bool choice(std::string_view option, std::initializer_list<std::string_view> choices, int* index);

  // Sets the message for a refusal found by the caller; always false.
  bool fail(std::string message);
  const std::string& error() const { return error_; }

 private:
  int argc_;
  char** argv_;
  int next_ = 1;
  std::string error_;
};

// What a whole number from `min` to `max` reads as in a message: "a whole number of at least 1",
// "a whole number from 1 to 1000000".
std::string describeWhole(uint64_t min, uint64_t max);
// Digits only (an optional leading '+'), in range; false for anything else, an overflow included.
bool parseWhole(std::string_view text, uint64_t* out);
// A finite decimal number with nothing after it; false for anything else.
bool parseNumber(std::string_view text, double* out);

// The refusal of a value: "--matches 0: want a whole number of at least 1".
std::string badValue(std::string_view option, std::string_view value, std::string_view wanted);

// Something a finished command line may still get wrong: `option` given where it does nothing.
// Returns the refusal message, e.g. "--frames: only with --dump-scene".
std::string onlyWith(std::string_view option, std::string_view mode);

}  // namespace tv::cli
