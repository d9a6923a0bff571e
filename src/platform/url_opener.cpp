/*
 * Decides from a link's scheme whether it can be opened, and hands links to SDL for opening. Web
 * links pass at once, Android and iOS accept any scheme, and elsewhere the desktop's MIME
 * association files are searched for an application registered for it. A second opener answers
 * from a preset list and records the URLs it is given, launching nothing. Neither open() consults
 * canOpen(), so a caller wanting that check makes it first.
 */
#include "platform/url_opener.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>

namespace tv {

std::string urlScheme(std::string_view url) {
  const size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return "";
  std::string scheme(url.substr(0, colon));
  for (char c : scheme)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return "";
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return scheme;
}

namespace {

bool isWeb(const std::string& scheme) { return scheme == "http" || scheme == "https"; }

// A null or empty value takes the fallback, and empty entries are dropped: "/a::/b" gives "/a" and
// "/b". The last entry has no colon after it, so its end is clamped to the list's size.
std::vector<std::filesystem::path> splitDirs(const char* value, const char* fallback) {
  std::vector<std::filesystem::path> out;
  std::string list = value && *value ? value : fallback;
  size_t start = 0;
  while (start <= list.size()) {
    const size_t end = std::min(list.find(':', start), list.size());
    if (end > start) out.emplace_back(list.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

}  // namespace

std::vector<std::filesystem::path> xdgHandlerLists() {
  std::vector<std::filesystem::path> files;
  std::filesystem::path configHome;
  // A relative path here counts as unset and falls back to HOME; with neither usable, the per-user
  // file is left out.
  if (const char* v = std::getenv("XDG_CONFIG_HOME"); v && *v == '/')
    configHome = v;
  else if (const char* home = std::getenv("HOME"); home && *home)
    configHome = std::filesystem::path(home) / ".config";
  if (!configHome.empty()) files.push_back(configHome / "mimeapps.list");
  for (const auto& dir : splitDirs(std::getenv("XDG_CONFIG_DIRS"), "/etc/xdg"))
    files.push_back(dir / "mimeapps.list");
  std::vector<std::filesystem::path> dataDirs;
  if (const char* v = std::getenv("XDG_DATA_HOME"); v && *v == '/')
    dataDirs.emplace_back(v);
  else if (const char* home = std::getenv("HOME"); home && *home)
    dataDirs.push_back(std::filesystem::path(home) / ".local/share");
  for (const auto& dir : splitDirs(std::getenv("XDG_DATA_DIRS"), "/usr/local/share:/usr/share"))
    dataDirs.push_back(dir);
  for (const auto& dir : dataDirs)
    for (const char* name : {"mimeapps.list", "defaults.list", "mimeinfo.cache"})
      files.push_back(dir / "applications" / name);
  return files;
}

bool schemeHandlerListed(std::string_view scheme, const std::vector<std::filesystem::path>& files) {
  if (scheme.empty()) return false;
  const std::string key = "x-scheme-handler/" + std::string(scheme) + "=";
  for (const auto& file : files) {
    // A file that does not exist fails to open, so its read loop ends at once and the search moves
    // on.
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind(key, 0) != 0) continue;
      // "key=" with nothing after it names no application.
      if (line.find_first_not_of(" \t;\r", key.size()) != std::string::npos) return true;
    }
  }
  return false;
}

bool SdlUrlOpener::canOpen(std::string_view url) const {
  const std::string scheme = urlScheme(url);
  if (scheme.empty()) return false;
  if (isWeb(scheme)) return true;
  const std::string platform = SDL_GetPlatform();
  if (platform == "Android" || platform == "iOS") return true;  // the store schemes are theirs
  return schemeHandlerListed(scheme, xdgHandlerLists());
}

UrlOpenResult SdlUrlOpener::open(const std::string& url) {
  if (SDL_OpenURL(url.c_str()) == 0) return {true, ""};
  const char* why = SDL_GetError();
  return {false, why && *why ? why : "the platform could not open it"};
}

bool RecordingUrlOpener::canOpen(std::string_view url) const {
  const std::string scheme = urlScheme(url);
  return std::find(handledSchemes.begin(), handledSchemes.end(), scheme) != handledSchemes.end();
}

UrlOpenResult RecordingUrlOpener::open(const std::string& url) {
  // Recorded before the failure check, so refused attempts are listed too.
  opened.push_back(url);
  if (fail) return {false, "no handler (test)"};
  return {true, ""};
}

}  // namespace tv
