/*
 * Restarts the program with processor features masked in an environment variable, because the C
 * library reads its tunables at process start, too early for a running program to change them for
 * itself. The new value is merged with the user's, and an empty merge result means nothing is left
 * to do, which stops the restarted program from restarting again.
 */
#include "platform/baseline_maths.h"

#include <gnu/libc-version.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tv {

namespace {

constexpr const char* kTunables = "GLIBC_TUNABLES";
constexpr const char* kHwcapsName = "glibc.cpu.hwcaps=";

}  // namespace

std::string baselineTunables(const std::string& current) {
  // Just the mask list without the name, so it can be joined to a list the user already has.
  const std::string wanted = std::string(kBaselineHwcaps).substr(std::strlen(kHwcapsName));
  if (current.empty()) return kBaselineHwcaps;
  // Tunables are colon-separated name=value pairs; a hwcaps one of the user's own is extended.
  std::string out;
  bool found = false;
  size_t start = 0;
  // Empty items are dropped. For example, "a=1::glibc.cpu.hwcaps=-X" becomes
  // "a=1:glibc.cpu.hwcaps=-X,-AVX,-AVX2,-FMA,-FMA4".
  while (start <= current.size()) {
    size_t end = current.find(':', start);
    if (end == std::string::npos) end = current.size();
    std::string item = current.substr(start, end - start);
    if (item.rfind(kHwcapsName, 0) == 0) {
      found = true;
      // Matches the masks only as one run in this order, which is how the line below appends them.
      if (item.find(wanted) != std::string::npos) return {};
      item += (item.size() > std::strlen(kHwcapsName) ? "," : "") + wanted;
    }
    if (!item.empty()) out += (out.empty() ? "" : ":") + item;
    start = end + 1;
  }
  if (!found) out += (out.empty() ? "" : ":") + std::string(kBaselineHwcaps);
  return out;
}

void pinBaselineMaths(char** argv) {
  const char* now = std::getenv(kTunables);
  const std::string next = baselineTunables(now ? now : "");
  if (next.empty()) return;
  if (::setenv(kTunables, next.c_str(), 1) != 0) return;
  ::execv("/proc/self/exe", argv);
  // Reached only when execv fails, since on success it does not return.
  std::fprintf(stderr,
               "%s: could not pin the baseline maths (%s); results may differ by processor\n",
               argv[0] ? argv[0] : "trelvado", std::strerror(errno));
}

std::string mathsLibraryVersion() { return gnu_get_libc_version(); }

}  // namespace tv
