#pragma once
// Online play between two people in lockstep: a WebSocket at "/versus" where a game says who it
// is, is paired (by a four-letter code, or by points), and sends its button state for each step
// a few steps ahead; the server relays it to the other game, keeps the match's input log,
// compares the state hashes both send every second, and finds the result by playing the log
// through the simulator. Only that result is scored.
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/http.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "server/Store.h"

namespace tv::server {

struct VersusOptions {
  std::filesystem::path replayProgram;  // trelvado-sim, which plays a log through
  std::filesystem::path logFolder;      // where each match's input log is kept
  int hashOffset = 0;
  std::function<int64_t()> clock;  // seconds since the epoch
  bool log = true;                 // a line per pairing, end, refusal
};

class VersusHub {
 public:
  VersusHub(Store& store, VersusOptions options);
  ~VersusHub();
  VersusHub(const VersusHub&) = delete;
  VersusHub& operator=(const VersusHub&) = delete;

  // Takes over an HTTP connection whose request asks for the WebSocket upgrade.
  void accept(boost::asio::ip::tcp::socket socket,
              boost::beast::http::request<boost::beast::http::string_body> request,
              std::string address);
  // Closes every connection (each match still open ends as no contest) and stops the clock.
  void stop();

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace tv::server
