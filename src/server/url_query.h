#pragma once
// The game's request form: "<endpoint>&key=value&key=value" with no "?", the keys in a fixed
// order. Only the nickname is percent-encoded; every other value is digits, letters, "_" and ",".
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tv::server {

struct QueryForm {
  std::string endpoint;
  std::vector<std::pair<std::string, std::string>> pairs;  // as sent, still encoded
};

// Splits the part after the endpoint path; nothing for an empty endpoint or a pair without "=".
std::optional<QueryForm> splitQueryForm(std::string_view text, char firstSeparator = '&');

// The values of exactly `keys`, in that order; nothing when a key is missing, extra, repeated or
// out of order.
std::optional<std::vector<std::string>> valuesInOrder(const QueryForm& form,
                                                      const std::vector<std::string_view>& keys);

// RFC 3986 percent-decoding ("+" stays "+"); nothing for a broken escape.
std::optional<std::string> percentDecode(std::string_view text);

// A plain value: digits, letters, "_" and "," only.
bool isPlainValue(std::string_view text);

}  // namespace tv::server
