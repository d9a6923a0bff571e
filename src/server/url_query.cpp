/*
 * Takes a request's text apart in steps: split it into an endpoint and key=value pairs, match
 * those against a fixed key list, then decode or test single values. Splitting leaves values
 * encoded, so an escaped "&" inside one can't pass for a separator. Malformed text gives nullopt
 * or false, not a partial result.
 */
#include "server/url_query.h"

namespace tv::server {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<QueryForm> splitQueryForm(std::string_view text, char firstSeparator) {
  QueryForm form;
  const std::size_t first = text.find(firstSeparator);
  form.endpoint = std::string(text.substr(0, first));
  if (form.endpoint.empty()) return std::nullopt;
  if (first == std::string_view::npos) return form;
  // Once a separator is present a pair must follow: "a&" leaves an empty rest, which has no "="
  // and is refused, as is a trailing "&".
  std::string_view rest = text.substr(first + 1);
  while (true) {
    const std::size_t amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    const std::size_t eq = pair.find('=');
    if (eq == std::string_view::npos || eq == 0) return std::nullopt;
    // Only the first "=" splits, so "k=a=b" gives "k" and "a=b", and "k=" gives an empty value.
    form.pairs.emplace_back(std::string(pair.substr(0, eq)), std::string(pair.substr(eq + 1)));
    if (amp == std::string_view::npos) break;
    rest = rest.substr(amp + 1);
  }
  return form;
}

std::optional<std::vector<std::string>> valuesInOrder(const QueryForm& form,
                                                      const std::vector<std::string_view>& keys) {
  if (form.pairs.size() != keys.size()) return std::nullopt;
  std::vector<std::string> values;
  values.reserve(keys.size());
  std::size_t i = 0;
  for (std::string_view key : keys) {
    if (form.pairs[i].first != key) return std::nullopt;
    values.push_back(form.pairs[i].second);
    ++i;
  }
  return values;
}

std::optional<std::string> percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    // Both digits must lie inside the text: "%4" is refused, "%41" gives 4 * 16 + 1 = 65, "A".
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = hexDigit(text[i + 1]);
    const int lo = hexDigit(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  return out;
}

// Empty text passes.
bool isPlainValue(std::string_view text) {
  for (char c : text) {
    const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                    c == '_' || c == ',';
    if (!ok) return false;
  }
  return true;
}

}  // namespace tv::server
