#include "server/settings.h"

#include <boost/asio/ip/address.hpp>
#include <charconv>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/device_hash.h"
#include "platform/prefs.h"

namespace tv::server {

namespace {

struct Whole {
  const char* flag;
  const char* env;
  int64_t min;
  int64_t max;
};

bool parseWhole(std::string_view text, int64_t min, int64_t max, int64_t* out) {
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < min || v > max) return false;
  *out = v;
  return true;
}

std::string wholeError(const Whole& w, std::string_view value, bool isFlag) {
  return std::string(isFlag ? w.flag : w.env) + " " + std::string(value) +
         ": want a whole number from " + std::to_string(w.min) + " to " + std::to_string(w.max);
}

bool parseListen(std::string_view text, Settings* s) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  int64_t port = 0;
  if (!parseWhole(text.substr(colon + 1), 0, 65535, &port)) return false;
  s->host = std::string(text.substr(0, colon));
  s->port = static_cast<int>(port);
  return true;
}

}  // namespace

Settings defaultSettings() {
  Settings s;
  s.hashOffset = kDefaultHashOffset;
  return s;
}

std::optional<std::string> defaultStoreUrl() {
  const std::filesystem::path dir = dataDirectory();
  if (dir.empty()) return std::nullopt;
  return "sqlite:" + (dir / "server.sqlite").string();
}

ParsedSettings parseSettings(int argc, char** argv) {
  ParsedSettings out;
  out.settings = defaultSettings();
  Settings& s = out.settings;
  const std::vector<std::pair<Whole, int*>> ints = {
      {{"--hash-offset", "TRELVADO_HASH_OFFSET", 0, kMaxHashOffset}, &s.hashOffset},
      {{"--season-days", "TRELVADO_SEASON_DAYS", 1, 3650}, &s.seasonDays},
      {{"--rate-limit", "TRELVADO_RATE_LIMIT", 1, 1000000}, &s.rateLimitPerMinute},
      {{"--rate-burst", "TRELVADO_RATE_BURST", 1, 1000000}, &s.rateBurst},
      {{"--abandon-after", "TRELVADO_ABANDON_AFTER", 1, int64_t{86400} * 7},
       &s.abandonAfterSeconds},
      {{"--threads", "TRELVADO_THREADS", 0, 1024}, &s.threads},
      {{"--max-connections", "TRELVADO_MAX_CONNECTIONS", 0, 10000000}, &s.maxConnections},
      {{"--worldcup-rate-limit", "TRELVADO_WORLDCUP_RATE_LIMIT", 1, 1000000},
       &s.worldCupRatePerMinute},
      {{"--worldcup-daily-scores", "TRELVADO_WORLDCUP_DAILY_SCORES", 1, 100000000},
       &s.worldCupDailyScores},
  };
  const Whole shift{"--time-shift", "TRELVADO_TIME_SHIFT", -(int64_t{1} << 40), int64_t{1} << 40};

  auto setWhole = [&](const Whole& w, int* target, std::string_view value, bool isFlag) {
    int64_t v = 0;
    if (!parseWhole(value, w.min, w.max, &v)) {
      out.error = wholeError(w, value, isFlag);
      return false;
    }
    *target = static_cast<int>(v);
    return true;
  };
  auto apply = [&](std::string_view name, std::string_view value, bool isFlag) {
    if (name == (isFlag ? "--listen" : "TRELVADO_LISTEN")) {
      if (!parseListen(value, &s)) {
        out.error =
            std::string(name) + " " + std::string(value) + ": want HOST:PORT, e.g. 127.0.0.1:8470";
        return false;
      }
      return true;
    }
    if (name == (isFlag ? "--store" : "TRELVADO_STORE")) {
      s.store = std::string(value);
      return true;
    }
    if (name == (isFlag ? "--trusted-proxy" : "TRELVADO_TRUSTED_PROXY")) {
      boost::system::error_code bad;
      const auto address = boost::asio::ip::make_address(std::string(value), bad);
      if (bad) {
        out.error = std::string(name) + " " + std::string(value) + ": want an IP address";
        return false;
      }
      s.trustedProxy = address.to_string();
      return true;
    }
    if (name == (isFlag ? "--replay-with" : "TRELVADO_REPLAY_WITH")) {
      s.replayWith = std::string(value);
      return true;
    }
    if (name == (isFlag ? shift.flag : shift.env)) {
      if (!parseWhole(value, shift.min, shift.max, &s.timeShiftSeconds)) {
        out.error = wholeError(shift, value, isFlag);
        return false;
      }
      return true;
    }
    for (const auto& [w, target] : ints)
      if (name == (isFlag ? w.flag : w.env)) return setWhole(w, target, value, isFlag);
    out.error = std::string(name) + ": unknown setting (see --help)";
    return false;
  };

  std::vector<const char*> envNames = {"TRELVADO_LISTEN", "TRELVADO_STORE",
                                       "TRELVADO_TRUSTED_PROXY", "TRELVADO_REPLAY_WITH", shift.env};
  for (const auto& [w, target] : ints) envNames.push_back(w.env);
  for (const char* name : envNames)
    if (const char* v = std::getenv(name); v && *v)
      if (!apply(name, v, false)) return out;

  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      out.help = true;
      return out;
    }
    if (arg == "--quiet") {
      s.quiet = true;
      continue;
    }
    if (i + 1 >= argc) {
      out.error = std::string(arg) + ": " +
                  (arg.starts_with("--") ? "needs a value" : "unknown setting (see --help)");
      return out;
    }
    if (!apply(arg, argv[i + 1], true)) return out;
    ++i;
  }
  return out;
}

std::string usage() {
  return R"(trelvado-server: the Trelvado game server and world cup service

Usage: trelvado-server [options]

The game server answers under /games/Trelvado/import/, the world cup service under /worldcup/,
the leaderboard page at /, and /health. Each option can also come from the environment variable
beside it; an option on the command line wins.

  --listen HOST:PORT     TRELVADO_LISTEN       address to serve (default 127.0.0.1:8470); port
                                               0 takes a free one and logs it
  --store URL            TRELVADO_STORE        sqlite:PATH (default: server.sqlite in the
                                               player's data folder), or
                                               postgresql://USER:PASSWORD@HOST:PORT/DATABASE
  --hash-offset N        TRELVADO_HASH_OFFSET  offset of the device hash window, 0 to 32; the
                                               game's setting must match (default 11)
  --season-days N        TRELVADO_SEASON_DAYS  length of a leaderboard season (default 30)
  --rate-limit N         TRELVADO_RATE_LIMIT   requests a device may make per minute (default 120)
  --rate-burst N         TRELVADO_RATE_BURST   requests a device may make at once (default 40)
  --abandon-after S      TRELVADO_ABANDON_AFTER seconds after which a pairing without a result
                                               counts as a match left (default 900)
  --threads N            TRELVADO_THREADS      worker threads, 0 for one per core and at least
                                               64 (default 0)
  --time-shift S         TRELVADO_TIME_SHIFT   run the clock S seconds ahead (rehearsals, tests)
  --max-connections N    TRELVADO_MAX_CONNECTIONS  open connections at most; past them a 503
                                               (default 0: what the open-file limit allows)
  --trusted-proxy ADDR   TRELVADO_TRUSTED_PROXY  a load balancer's IP address: for its requests
                                               the client is the last X-Forwarded-For address
  --worldcup-rate-limit N TRELVADO_WORLDCUP_RATE_LIMIT world cup sessions and scores a client
                                               address may ask for per minute (default 20)
  --worldcup-daily-scores N TRELVADO_WORLDCUP_DAILY_SCORES scores a country takes a day
                                               (default 20000)
  --replay-with PATH     TRELVADO_REPLAY_WITH  the trelvado-sim that plays the lockstep matches'
                                               input logs (default: the one beside the server)
  --quiet                                      no log line per request
  --help                                       this text
)";
}

}  // namespace tv::server
