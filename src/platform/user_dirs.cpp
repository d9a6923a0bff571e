/*
 * Finds the user's home and pictures folders from environment variables, the password database and
 * the user-dirs.dirs file. picturesDirectory builds on homeDirectory, using its result both to
 * locate the config file and to expand "$HOME" inside it. An environment folder counts only when
 * it is non-empty and absolute; otherwise the next source is tried. Nothing here checks that the
 * resulting folder exists.
 */
#include "platform/user_dirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

namespace fs = std::filesystem;

namespace {

// The value of `key` in a user-dirs.dirs file: KEY="$HOME/Folder" or KEY="/abs/path"; anything
// else (a relative path, another variable) is no value, as xdg-user-dirs reads it.
fs::path userDir(const fs::path& file, std::string_view key, const fs::path& home) {
  std::ifstream in(file);
  std::string line;
  fs::path found;
  while (std::getline(in, line)) {
    std::string_view l(line);
    while (!l.empty() && (l.front() == ' ' || l.front() == '\t')) l.remove_prefix(1);
    // The "=" must follow the key at once, so a longer name that begins with the same text does
    // not match.
    if (l.substr(0, key.size()) != key || l.substr(key.size(), 1) != "=") continue;
    l.remove_prefix(key.size() + 1);
    if (l.size() < 2 || l.front() != '"') continue;
    const size_t close = l.find('"', 1);
    if (close == std::string_view::npos) continue;
    const std::string_view value = l.substr(1, close - 1);
    constexpr std::string_view kHome = "$HOME";
    // Only a slash or the end may follow $HOME: "$HOMEX/a" names another variable and gives no
    // value.
    if (value.substr(0, kHome.size()) == kHome &&
        (value.size() == kHome.size() || value[kHome.size()] == '/')) {
      // relative_path drops the leading slash of "/Photos"; joined with it, an absolute right side
      // would replace home altogether.
      found = home / fs::path(std::string(value.substr(kHome.size()))).relative_path();
    } else if (!value.empty() && value.front() == '/') {
      found = fs::path(std::string(value));
    }
  }
  return found;  // the last line that names the key holds
}

}  // namespace

const char* environmentValue(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

fs::path homeDirectory() {
  if (const char* h = environmentValue("HOME"); h && fs::path(h).is_absolute()) return h;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
  passwd entry{};
  passwd* found = nullptr;
  // getpwuid_r can return 0 with found still null when the user has no entry. The strings of the
  // entry live in buffer, so the path has to be built before buffer goes.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && fs::path(found->pw_dir).is_absolute()) {
    return found->pw_dir;
  }
  return {};
}

fs::path picturesDirectory() {
  const fs::path home = homeDirectory();
  if (home.empty()) return {};
  fs::path config = home / ".config";
  if (const char* xdg = environmentValue("XDG_CONFIG_HOME"); xdg && fs::path(xdg).is_absolute())
    config = xdg;
  fs::path dir = userDir(config / "user-dirs.dirs", "XDG_PICTURES_DIR", home);
  return dir.empty() ? home / "Pictures" : dir.lexically_normal();
}

}  // namespace tv
