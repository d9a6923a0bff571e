/*
 * Checks and stores service addresses and the hash offset, then copies them into the components of
 * the online root. Every setter validates before it writes, so a refused value leaves the old one
 * in place. Values flow from the environment into an OnlineSettings object, and
 * applyOnlineSettings() hands that to the request layer, the connectivity probe and the local
 * server keeper.
 */
#include "online/OnlineSettings.h"

#include <cstdlib>

#include "online/ApiClass_.h"
#include "online/LocalServerKeeper.h"
#include "platform/connectivity.h"
#include "platform/scene.h"

namespace tv {

namespace {

// An http(s) address with a host, ending in "/" so paths are appended as they stand.
bool baseAddress(std::string_view from, std::string_view url, std::string* out,
                 std::string* error) {
  const bool http = url.starts_with("http://") || url.starts_with("https://");
  // Without "://" the find gives npos and the sum wraps round to 2; that is harmless, because
  // !http is tested first below and ends the check.
  const std::size_t hostAt = url.find("://") + 3;
  if (!http || url.size() <= hostAt || url[hostAt] == '/' ||
      url.find_first_of(" \t\r\n?#") != std::string_view::npos) {
    if (error)
      *error = std::string(from) + " " + std::string(url) +
               ": want an http:// or https:// address, e.g. http://127.0.0.1:8470/";
    return false;
  }
  *out = std::string(url);
  if (out->back() != '/') *out += '/';
  return true;
}

}  // namespace

bool OnlineSettings::setServerUrl(std::string_view from, std::string_view url, std::string* error) {
  return baseAddress(from, url, &serverUrl, error);
}

bool OnlineSettings::setWorldcupUrl(std::string_view from, std::string_view url,
                                    std::string* error) {
  return baseAddress(from, url, &worldcupUrl, error);
}

bool OnlineSettings::setHashOffset(std::string_view from, std::string_view text,
                                   std::string* error) {
  int value = 0;
  // At most two characters, so "007" is refused although its value is small; signs and spaces fail
  // the digit test.
  bool ok = !text.empty() && text.size() <= 2;
  for (const char c : text) {
    // Once false, ok stays false. For "12" the value goes 1, then 1 * 10 + 2 = 12.
    ok = ok && c >= '0' && c <= '9';
    value = value * 10 + (c - '0');
  }
  if (!ok || value > kMaxHashOffset) {
    if (error)
      *error = std::string(from) + " " + std::string(text) + ": want a whole number from 0 to " +
               std::to_string(kMaxHashOffset);
    return false;
  }
  hashOffset = value;
  return true;
}

// Fills a local object first, so *out is written only when every value was accepted. A variable
// that is set but empty counts as unset and keeps the default.
bool OnlineSettings::fromEnvironment(OnlineSettings* out, std::string* error) {
  OnlineSettings s;
  if (const char* v = std::getenv("TRELVADO_SERVER_URL"); v && *v)
    if (!s.setServerUrl("TRELVADO_SERVER_URL", v, error)) return false;
  if (const char* v = std::getenv("TRELVADO_WORLDCUP_URL"); v && *v)
    if (!s.setWorldcupUrl("TRELVADO_WORLDCUP_URL", v, error)) return false;
  if (const char* v = std::getenv("TRELVADO_HASH_OFFSET"); v && *v)
    if (!s.setHashOffset("TRELVADO_HASH_OFFSET", v, error)) return false;
  *out = s;
  return true;
}

void applyOnlineSettings(Scene& scene, const OnlineSettings& settings) {
  GameObject& root = scene.requireIncludingInactive("Online Root");
  root.require<ApiClass_>().settings = settings;
  auto& checker = root.require<ConnectivityChecker>();
  checker.probeUrl = settings.healthUrl();
  checker.expectedBody = "\"ok\"";  // the health reply of trelvado-server: {"status":"ok"}
  auto& keeper = root.require<LocalServerKeeper>();
  keeper.allowed = settings.usesDefaultServer();
  keeper.program = settings.localServerProgram;
  keeper.store = settings.localServerStore;
  keeper.hashOffset = settings.hashOffset;
}

}  // namespace tv
