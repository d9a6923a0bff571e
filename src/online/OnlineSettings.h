#pragma once
// Where the game finds its two web services and the hash window both sides share: defaults, then
// the environment (TRELVADO_SERVER_URL, TRELVADO_WORLDCUP_URL, TRELVADO_HASH_OFFSET), then the
// command line (--server, --worldcup, --hash-offset). Read by the online layer and the world cup.
#include <string>
#include <string_view>

#include "platform/device_hash.h"

namespace tv {

class Scene;

struct OnlineSettings {
  static constexpr std::string_view kDefaultServerUrl = "http://127.0.0.1:8470/";
  static constexpr std::string_view kDefaultWorldcupUrl = "http://127.0.0.1:8470/worldcup/";

  std::string serverUrl{kDefaultServerUrl};      // base address of the game server
  std::string worldcupUrl{kDefaultWorldcupUrl};  // base address of the world cup service
  int hashOffset = kDefaultHashOffset;

  // The game's own server, started when the default address is silent: the program and the
  // store file it keeps. Empty: the game never starts one (tests, screenshots).
  std::string localServerProgram;
  std::string localServerStore;

  // The game server's health address, probed by the connectivity checker.
  std::string healthUrl() const { return serverUrl + "health"; }
  bool usesDefaultServer() const { return serverUrl == kDefaultServerUrl; }

  // Each takes a value from the environment or a command line; false (and nothing changed)
  // with the refusal in *error: "--server ftp://x: want an http:// or https:// address".
  bool setServerUrl(std::string_view from, std::string_view url, std::string* error);
  bool setWorldcupUrl(std::string_view from, std::string_view url, std::string* error);
  bool setHashOffset(std::string_view from, std::string_view text, std::string* error);

  // The defaults with the environment's values over them; false with a refusal for a bad one.
  static bool fromEnvironment(OnlineSettings* out, std::string* error);
};

// Hands the settings to the online root of a built scene: the request layer and the connectivity
// checker's probe address.
void applyOnlineSettings(Scene& scene, const OnlineSettings& settings);

}  // namespace tv
