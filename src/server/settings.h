#pragma once
// What an operator sets: each setting by a flag or an environment variable (the flag wins), each
// value checked in full, a refusal naming the setting and what it accepts.
#include <cstdint>
#include <optional>
#include <string>

namespace tv::server {

struct Settings {
  std::string host = "127.0.0.1";
  int port = 8470;
  std::string store;   // empty: sqlite:<data folder>/server.sqlite
  int hashOffset = 0;  // set from kDefaultHashOffset by the defaults
  int seasonDays = 30;
  int rateLimitPerMinute = 120;     // requests a device may make a minute, on average
  int rateBurst = 40;               // and at once: a login sends about ten
  int abandonAfterSeconds = 900;    // an unfinished pairing older than this is a match left
  int threads = 0;                  // 0: one per core
  int64_t timeShiftSeconds = 0;     // the server's clock runs this far ahead (rehearsals, tests)
  bool quiet = false;               // no per-request log lines
  int maxConnections = 0;           // 0: as many as the open-file limit leaves room for
  std::string trustedProxy;         // a load balancer's address, whose X-Forwarded-For is believed
  int worldCupRatePerMinute = 20;   // world cup sessions and scores a client address may ask for
  int worldCupDailyScores = 20000;  // scores a country may take a day
  std::string replayWith;  // the simulator that plays lockstep logs; empty: beside the server
};

Settings defaultSettings();

struct ParsedSettings {
  Settings settings;
  bool help = false;
  std::string error;  // non-empty: refuse to start
};

// Environment first (TRELVADO_LISTEN, TRELVADO_STORE, ...), then the flags over it.
ParsedSettings parseSettings(int argc, char** argv);

// The --help text.
std::string usage();

// The store a settings' empty `store` means: the SQLite file in the player's data folder.
std::optional<std::string> defaultStoreUrl();

}  // namespace tv::server
