/*
 * Plays online matches as two separate simulations that exchange only button presses, and checks
 * that both reach the same state. Without a server address the two sides hand presses to each
 * other in one thread, and a third match replays the recorded inputs. With one, two accounts are
 * registered over HTTP and each game runs on its own thread, with a WebSocket link whose socket
 * work has a further thread. Either way a press is chosen a fixed number of steps ahead, and a
 * step is played only once both sides' inputs for it are known. The result is 0 when the matches
 * agree, 1 when one differs or fails, and 2 for an unusable address.
 */
#include "app/sim_online.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <thread>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>

#include "app/sim_delay_proxy.h"
#include "app/sim_lockstep.h"
#include "platform/asset_cache.h"
#include "platform/baseline_maths.h"
#include "platform/device_hash.h"
#include "platform/log.h"

namespace tv::sim {

namespace {

// One game's side of lockstep: its own presses are decided `delay` steps ahead and sent; the
// other's arrive; a step is played when both are there, never guessed.
class Peer {
 public:
  Peer(uint64_t seed, bool blue, int delay, uint64_t presserSeed)
      : match_(seed), blue_(blue), delay_(delay), presser_(presserSeed) {
    // No press can be chosen for the first `delay` steps, so both sides agree beforehand that they
    // are empty. With a delay of 3, steps 0 to 2 can play at once and the first real press is for
    // step 3.
    for (int i = 0; i < delay; ++i) {
      mine_.push_back(false);
      theirs_[i] = false;
    }
  }

  // The press to send for the step `delay` ahead of the one to be played now, if not yet sent.
  std::optional<std::pair<long, bool>> nextPress() {
    // The size of mine_ doubles as the number of the next step to decide, which is why played
    // entries are never removed from it.
    const long target = static_cast<long>(mine_.size());
    // At most `delay` steps are decided ahead. With a delay of 3 and no step played, target 3
    // passes; a second call sees 4 > 3 and gives nothing until a step has been played.
    if (target > match_.steps() + delay_) return std::nullopt;
    // The presser is drawn from once per decided step, so its sequence depends on step numbers and
    // not on how often this method is called.
    const bool held = presser_.next();
    mine_.push_back(held);
    return std::make_pair(target, held);
  }
  // Keyed by step number, so presses may arrive well before their step is due; a second press for
  // the same step replaces the first.
  void receive(long step, bool held) { theirs_[step] = held; }

  // Plays the next step when both inputs are there; false when it has to wait.
  bool tryStep(std::string* log) {
    const long s = match_.steps();
    const auto them = theirs_.find(s);
    // Nothing has been changed at this point, so a caller told to wait can simply try again later.
    if (them == theirs_.end() || s >= static_cast<long>(mine_.size())) return false;
    const bool me = mine_[static_cast<size_t>(s)];
    // Both peers must build the same value from opposite viewpoints: when only blue presses, blue
    // sets kBlueHeld from its own press and red sets it from the received one.
    const StepInput in = static_cast<StepInput>(
        (blue_ ? (me ? kBlueHeld : 0) : (me ? kRedHeld : 0)) |
        (blue_ ? (them->second ? kRedHeld : 0) : (them->second ? kBlueHeld : 0)));
    theirs_.erase(them);
    match_.step(in);
    // The input is kept as one character counted up from '0'; playDirect subtracts '0' again for
    // the replay.
    if (log) log->push_back(static_cast<char>('0' + in));
    return true;
  }

  const LockstepMatch& match() const { return match_; }

 private:
  LockstepMatch match_;
  bool blue_;
  int delay_;
  RandomPresser presser_;
  std::vector<bool> mine_;
  std::map<long, bool> theirs_;
};

// The outcome of one direct pair; score and step count are read from blue's match.
struct PairResult {
  bool same = false;
  uint64_t blueHash = 0, redHash = 0, replayHash = 0;
  int blue = 0, red = 0;
  long steps = 0;
  int desyncs = 0;
};

PairResult playDirect(const PairOptions& o, uint64_t seed) {
  // Each side presses from its own seed, and neighbouring matches share none: seed 5 gives 11 and
  // 12, seed 6 gives 13 and 14. The match seed itself must be equal on both sides.
  Peer blue(seed, true, o.inputDelay, seed * 2 + 1);
  Peer red(seed, false, o.inputDelay, seed * 2 + 2);
  InputLog log{seed, {}};
  PairResult r;
  while (!blue.match().over() && blue.match().steps() < o.maxSteps) {
    // Both presses are handed over before either side steps, so each has what it needs for the
    // coming step.
    if (auto p = blue.nextPress()) red.receive(p->first, p->second);
    if (auto p = red.nextPress()) blue.receive(p->first, p->second);
    const bool a = blue.tryStep(&log.steps);
    const bool b = red.tryStep(nullptr);
    if (a != b) break;  // one side waits on the other: cannot happen with a direct hand-over
    // States are compared once per simulated second. The loop goes on after a mismatch, so a
    // lasting difference is counted again at each later check.
    if (blue.match().steps() % kStepsPerSecond == 0 &&
        blue.match().stateHash() != red.match().stateHash())
      ++r.desyncs;
  }
  r.blueHash = blue.match().stateHash();
  r.redHash = red.match().stateHash();
  r.blue = blue.match().blueScore();
  r.red = blue.match().redScore();
  r.steps = blue.match().steps();
  // A fresh match fed only the seed and the log must end in the same state; if it does not,
  // something besides seed and inputs has influenced the play.
  LockstepMatch replay(seed);
  for (const char c : log.steps) replay.step(static_cast<StepInput>(c - '0'));
  r.replayHash = replay.stateHash();
  // The desync count matters too: states that differed during the match and met again at the end
  // still fail.
  r.same = r.blueHash == r.redHash && r.blueHash == r.replayHash && r.desyncs == 0;
  return r;
}

// ---- Through trelvado-server ----

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using SteadyClock = std::chrono::steady_clock;

struct Endpoint {
  std::string host;
  int port = 0;
};

std::optional<Endpoint> parseServer(const std::string& url) {
  constexpr std::string_view kScheme = "ws://";
  if (url.rfind(kScheme, 0) != 0) return std::nullopt;
  const std::string rest = url.substr(kScheme.size());
  const size_t colon = rest.rfind(':');
  if (colon == std::string::npos) return std::nullopt;
  Endpoint e{rest.substr(0, colon), std::atoi(rest.c_str() + colon + 1)};
  if (e.port <= 0 || e.port > 65535) return std::nullopt;
  return e;
}

// A registered player as the game keeps one: its device and user id, for the hello.
struct Account {
  std::string userId, hash;
};

// A blocking GET on a connection of its own. Connection and read errors are thrown; the body is
// returned whatever the HTTP status.
std::string httpGet(const Endpoint& e, const std::string& target) {
  net::io_context io;
  beast::tcp_stream stream(io);
  net::ip::tcp::resolver resolver(io);
  stream.connect(resolver.resolve(e.host, std::to_string(e.port)));
  beast::http::request<beast::http::empty_body> req(beast::http::verb::get, target, 11);
  req.set(beast::http::field::host, e.host);
  beast::http::write(stream, req);
  beast::flat_buffer buffer;
  beast::http::response<beast::http::string_body> res;
  beast::http::read(stream, buffer, res);
  return res.body();
}

// Opens the game for the phone id first, then saves the name, whose reply carries the user id. The
// hash returned for the hello is made from user id and phone together, unlike the two request
// hashes, which cover the phone alone.
Account registerAccount(const Endpoint& e, const std::string& phone, const std::string& name) {
  const std::string base = "/games/Trelvado/import/";
  httpGet(e,
          base + "openGame&phone_id=" + phone + "&hash=" + identityHash(phone, kDefaultHashOffset));
  const nlohmann::json reply =
      nlohmann::json::parse(httpGet(e, base + "saveName&username=" + name +
                                           "&hash=" + identityHash(phone, kDefaultHashOffset)),
                            nullptr, false);
  // The parse above does not throw on malformed text but yields a value that is no object, so a
  // bad body ends in this error as well.
  if (!reply.is_object() || reply.value("status", 0) != 1)
    throw std::runtime_error("registering " + name + " failed: " + reply.dump());
  const std::string id = std::to_string(reply["user_id"].get<int64_t>());
  return {id, identityHash(id + "_" + phone, kDefaultHashOffset)};
}

// The SHA-256 of the code version as 64 lower-case hex digits, high half of each byte first: 0xA5
// becomes "a5".
std::string buildToken() {
  const Digest d = sha256(std::span<const uint8_t>(
      reinterpret_cast<const uint8_t*>(codeVersion().data()), codeVersion().size()));
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const uint8_t b : d) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  return out;
}

// One game's link. Every operation on the socket runs on the link's own thread (a WebSocket
// stream takes one reader and one writer, never from two threads): sends are posted to it, and
// what arrives goes into a queue, pings answered at once.
class Wire {
 public:
  explicit Wire(const Endpoint& e) : ws_(io_) {
    net::ip::tcp::resolver resolver(io_);
    net::connect(ws_.next_layer(), resolver.resolve(e.host, std::to_string(e.port)));
    // Presses are tiny messages; without this option TCP may hold them back to merge them, which
    // would add delay to the steps.
    ws_.next_layer().set_option(net::ip::tcp::no_delay(true));
    ws_.handshake(e.host, "/versus");
    ws_.text(true);
    // The first read must be pending before the thread starts, since run() returns as soon as it
    // has no work. Everything above runs before that thread exists, so it may use the socket
    // directly.
    read();
    thread_ = std::thread([this] { io_.run(); });
  }
  // Joining here keeps the members alive until the link's thread has stopped using them;
  // destroying a joinable std::thread would also end the program.
  ~Wire() { close(); }
  void send(const nlohmann::json& j) {
    // The text is made on the caller's thread and moved into the handler, so the link's thread
    // never touches the caller's JSON. A failed write is not reported back here.
    net::post(io_, [this, text = j.dump()]() mutable { queueWrite(std::move(text)); });
  }
  // The next message, or nothing once `until` has passed or the link has closed.
  std::optional<nlohmann::json> next(SteadyClock::time_point until) {
    std::unique_lock<std::mutex> lock(queueMutex_);
    // A time that has already passed turns this into a poll: the condition is tested first and the
    // call returns at once.
    ready_.wait_until(lock, until, [&] { return !queue_.empty() || ended_; });
    // The queue is checked rather than ended_, so messages that came in before the link closed are
    // still handed out.
    if (queue_.empty()) return std::nullopt;
    nlohmann::json j = std::move(queue_.front());
    queue_.pop_front();
    return j;
  }
  bool ended() {
    // True only when the queue is drained too, so a caller that stops on it has not left a final
    // message unread.
    const std::lock_guard<std::mutex> lock(queueMutex_);
    return ended_ && queue_.empty();
  }
  // Drops the link at once, as a game that is killed.
  void close() {
    // Makes a second call do nothing, as when the destructor follows an explicit close.
    if (!thread_.joinable()) return;
    // The socket belongs to the link's thread, so the shutdown is posted there. It makes the
    // pending read fail, which sets ended_ and lets run() return for the join. No WebSocket close
    // frame is sent.
    net::post(io_, [this] {
      closed_ = true;
      beast::error_code ec;
      ws_.next_layer().shutdown(net::ip::tcp::socket::shutdown_both, ec);
      ws_.next_layer().close(ec);
    });
    thread_.join();
  }
  // Message bytes over the whole life of the link, pings and pongs included; atomic because the
  // link's thread adds while the game's thread reads.
  std::atomic<size_t> sent{0}, received{0};

 private:
  void queueWrite(std::string text) {
    if (closed_) return;
    outbox_.push_back(std::move(text));
    // A longer outbox means a write is already under way, and its handler will start the next one.
    // Starting another here would overlap two writes on one stream.
    if (outbox_.size() == 1) write();
  }
  void write() {
    // The buffer refers to the front string without copying it, so the string stays in the outbox
    // until the write completes. Appending to a deque does not move it.
    ws_.async_write(net::buffer(outbox_.front()), [this](beast::error_code ec, std::size_t n) {
      // The failed text stays at the front, so the outbox never gets back to a size of 1 and no
      // later write is started.
      if (ec) return;
      sent += n;
      outbox_.pop_front();
      if (!outbox_.empty()) write();
    });
  }
  void read() {
    ws_.async_read(buffer_, [this](beast::error_code ec, std::size_t) {
      if (ec) {
        // Set under the lock so that a thread about to wait in next() cannot miss the change.
        const std::lock_guard<std::mutex> lock(queueMutex_);
        ended_ = true;
        ready_.notify_all();
        return;
      }
      const std::string text = beast::buffers_to_string(buffer_.data());
      // async_read appends to the buffer; without this the next message would be read with this
      // one still in front of it.
      buffer_.consume(buffer_.size());
      received += text.size();
      nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
      if (j.is_object() && j.value("t", "") == "ping") {
        // Answered from the link's own thread, so pings get their reply even while the game's
        // thread sleeps or simulates.
        queueWrite(nlohmann::json{{"t", "pong"}, {"n", j["n"]}}.dump());
      } else {
        const std::lock_guard<std::mutex> lock(queueMutex_);
        queue_.push_back(std::move(j));
        ready_.notify_all();
      }
      read();
    });
  }

  // Declared before the stream that uses it, so it is destroyed after it.
  net::io_context io_;
  websocket::stream<net::ip::tcp::socket> ws_;
  beast::flat_buffer buffer_;
  // The outbox and closed_ are used only on the link's thread and need no lock; queue_ and ended_
  // are shared and need queueMutex_.
  std::deque<std::string> outbox_;
  bool closed_ = false;
  std::mutex queueMutex_;
  std::condition_variable ready_;
  std::deque<nlohmann::json> queue_;
  bool ended_ = false;
  std::thread thread_;
};

struct GameReport {
  // "no end" stands when the loop is left without an end message, for instance after the link
  // closed. `why` receives the winner, and `outcome` the server's reason.
  std::string side, outcome = "no end", why;
  nlohmann::json serverScore, serverHash;
  uint64_t hash = 0;
  int blue = 0, red = 0;
  long steps = 0;
  int delay = 0, stalls = 0;
  double seconds = 0, bytesPerSecond = 0;
  std::string opponent;
};

// A code handed from the game that made it to the one that types it.
struct CodeDrop {
  std::mutex mutex;
  std::condition_variable ready;
  // Empty until the host has received its code; the joining game waits on that.
  std::string code;
};

// One game: its hello and pairing, then its match, and with `rematch` the rematches on the same
// link, each asked for by both sides as its end comes.
std::vector<GameReport> playGame(const PairOptions& o, const Endpoint& e, const Account& me,
                                 bool host, bool red, uint64_t presserSeed, CodeDrop& drop) {
  std::vector<GameReport> reports;
  Wire wire(e);
  wire.send({{"t", "hello"},
             {"id", me.userId},
             {"hash", me.hash},
             {"build", buildToken()},
             {"libc", mathsLibraryVersion()},
             {"form", red ? 2 : 1}});
  // Reads until a message of the wanted type comes, discarding others. The limit covers the whole
  // wait, not each message, and a refusal throws at once instead of running it out.
  auto wait = [&](const std::string& type, std::chrono::seconds limit) -> nlohmann::json {
    const auto until = SteadyClock::now() + limit;
    while (auto j = wire.next(until)) {
      if (j->value("t", "") == type) return *j;
      if (j->value("t", "") == "refused") throw std::runtime_error("refused: " + j->dump());
    }
    throw std::runtime_error("no " + type + " from the server");
  };
  wait("welcome", std::chrono::seconds(20));
  if (o.quick) {
    wire.send({{"t", "quick"}});
  } else if (host) {
    wire.send({{"t", "host"}});
    const nlohmann::json code = wait("code", std::chrono::seconds(10));
    const std::lock_guard<std::mutex> lock(drop.mutex);
    drop.code = code["code"];
    drop.ready.notify_all();
  } else {
    std::unique_lock<std::mutex> lock(drop.mutex);
    // The condition covers both orders: a code dropped before this thread gets here is seen
    // without waiting for a notification.
    drop.ready.wait(lock, [&] { return !drop.code.empty(); });
    const std::string code = drop.code;
    lock.unlock();
    wire.send({{"t", "join"}, {"code", code}});
  }
  // Without rematches one call plays one match, and the caller loops over the matches with new
  // links.
  const int rounds = o.rematch ? o.matches : 1;
  for (int round = 0; round < rounds; ++round) {
    GameReport r;
    if (round > 0) wire.send({{"t", "rematch"}});
    const nlohmann::json paired = wait("paired", std::chrono::seconds(60));
    r.side = paired["side"];
    r.delay = paired["delay"];
    r.opponent = paired["opponent"]["name"];
    const bool blue = r.side == "blue";
    LockstepMatch match(paired["seed"].get<uint64_t>());
    // Each round shifts the seed, so a rematch does not repeat the presses of the round before.
    RandomPresser presser(presserSeed + static_cast<uint64_t>(round) * 7919);
    // As in Peer, the first `delay` steps are empty on both sides, but here the delay is the one
    // the server sent with the pairing.
    std::vector<uint8_t> mine(static_cast<size_t>(r.delay), 0);
    std::map<long, uint8_t> theirs;
    for (long s = 0; s < r.delay; ++s) theirs[s] = 0;
    // The counters run on across rematches, so their values at the start of the round are
    // subtracted for its byte rate.
    const size_t sent0 = wire.sent, received0 = wire.received;
    const auto t0 = SteadyClock::now();
    bool ended = false, claimed = false;
    // Files one message: a press goes under its step, and an end message ends the round with the
    // server's verdict. Other types are ignored.
    auto take = [&](const nlohmann::json& j) {
      const std::string t = j.value("t", "");
      if (t == "in") {
        theirs[j["s"].get<long>()] = static_cast<uint8_t>(j["b"].get<int>());
      } else if (t == "end") {
        ended = true;
        r.outcome = j.value("why", "");
        r.why = j["winner"].is_string() ? j["winner"].get<std::string>() : "none";
        if (j.contains("score")) r.serverScore = j["score"];
        if (j.contains("hash")) r.serverHash = j["hash"];
      }
    };
    const bool quits = red && o.redQuitsAt >= 0 && round == 0;
    while (!ended) {
      const long s = match.steps();
      if (quits && s >= o.redQuitsAt) {
        wire.close();  // as a game killed: nothing more is sent or read
        r.outcome = "quit";
        break;
      }
      if (!match.over() && s < o.maxSteps) {
        // With a delay of 4 and step 0 due, the size is 4, so the press for step 4 is added and
        // sent, and the loop stops at 5. After that, each step played lets one more press out.
        while (static_cast<long>(mine.size()) <= s + r.delay) {
          const bool held = presser.next();
          mine.push_back(held ? 1 : 0);
          wire.send({{"t", "in"}, {"s", mine.size() - 1}, {"b", held ? 1 : 0}});
        }
        // Each step has a fixed time counted from the start, 20 ms apart, so small delays do not
        // add up. After a stall the times already past cause no sleep, and the game catches up.
        if (o.realtime) std::this_thread::sleep_until(t0 + std::chrono::milliseconds(20) * s);
        // Take what has arrived; wait (never guess) while the other side's input is missing.
        bool stalled = false;
        auto lastSign = SteadyClock::now();
        while (!ended && !theirs.count(s)) {
          // Waiting says nothing on its own: tell the server this side is still here.
          if (SteadyClock::now() - lastSign > std::chrono::seconds(1)) {
            wire.send({{"t", "alive"}});
            lastSign = SteadyClock::now();
          }
          if (auto j =
                  wire.next(SteadyClock::now() + std::chrono::milliseconds(o.realtime ? 5 : 50)))
            take(*j);
          else if (wire.ended())
            break;
          // Counted at most once per step, and only when playing in real time, if the press is
          // still missing after the first attempt to read.
          if (!theirs.count(s) && o.realtime && !stalled) {
            stalled = true;
            ++r.stalls;
          }
        }
        while (auto j = wire.next(SteadyClock::now())) take(*j);
        // The messages just drained may have held the end. A press still missing here means the
        // link has closed, so the step cannot be played.
        if (ended || !theirs.count(s)) break;
        uint8_t own = mine[static_cast<size_t>(s)];
        // The true press was sent earlier, so blue plays that one while red plays its opposite,
        // and the two states can part from here.
        if (red && round == 0 && s == o.redDesyncsAt) own ^= 1;  // a press this game alone plays
        const uint8_t other = theirs[s];
        theirs.erase(s);
        // The pairing decides the colours, so own and other are placed by the side the server
        // named, not by who hosted.
        const uint8_t blueHeld = blue ? own : other, redHeld = blue ? other : own;
        match.step(static_cast<StepInput>((blueHeld ? kBlueHeld : 0) | (redHeld ? kRedHeld : 0)));
        // The hash goes out once per simulated second, as text: a 64-bit value can exceed 2^53,
        // beyond which JSON readers that use doubles lose digits.
        if (match.steps() % kStepsPerSecond == 0)
          wire.send(
              {{"t", "hash"}, {"s", match.steps()}, {"h", std::to_string(match.stateHash())}});
      } else {
        // The result is sent once; the later passes only wait for the server's end message.
        if (!claimed) {
          claimed = true;
          int b = match.blueScore(), rd = match.redScore();
          // Text that does not parse leaves the real score in place.
          if (red && !o.redClaims.empty()) std::sscanf(o.redClaims.c_str(), "%d-%d", &b, &rd);
          wire.send({{"t", "result"}, {"score", {b, rd}}});
        }
        if (auto j = wire.next(SteadyClock::now() + std::chrono::seconds(1)))
          take(*j);
        else if (wire.ended())
          break;
        // Gives up 15 minutes after the round began, leaving the outcome at "no end".
        if (SteadyClock::now() - t0 > std::chrono::minutes(15)) break;
      }
    }
    r.seconds = std::chrono::duration<double>(SteadyClock::now() - t0).count();
    r.bytesPerSecond =
        r.seconds > 0
            ? static_cast<double>(wire.sent - sent0 + wire.received - received0) / r.seconds
            : 0.0;
    r.hash = match.stateHash();
    r.blue = match.blueScore();
    r.red = match.redScore();
    r.steps = match.steps();
    reports.push_back(r);
    // A rematch needs the same link, so the remaining rounds are dropped once it has gone. The
    // report of this round is already stored.
    if (r.outcome == "quit" || wire.ended()) break;
  }
  return reports;
}

// Hashes are written as text to keep all 64 bits. The server's score and hash are null when no end
// message brought them.
nlohmann::ordered_json reportJson(const GameReport& g) {
  return {{"side", g.side},
          {"opponent", g.opponent},
          {"outcome", g.outcome},
          {"winner", g.why},
          {"score", {g.blue, g.red}},
          {"steps", g.steps},
          {"hash", std::to_string(g.hash)},
          {"server_score", g.serverScore},
          {"server_hash", g.serverHash},
          {"input_delay_steps", g.delay},
          {"stalls", g.stalls},
          {"stalls_per_minute", g.seconds > 0 ? g.stalls / (g.seconds / 60.0) : 0.0},
          {"bytes_per_second", g.bytesPerSecond},
          {"seconds", g.seconds}};
}

int playThroughServer(const PairOptions& o) {
  const std::optional<Endpoint> server = parseServer(o.server);
  if (!server) {
    std::fprintf(stderr, "trelvado-sim: --server %s: want ws://HOST:PORT\n", o.server.c_str());
    return 2;
  }
  std::unique_ptr<DelayProxy> proxy;
  Endpoint via = *server;
  // Only the game links go through the delaying proxy; the registrations below talk to the server
  // directly.
  if (o.addedDelayMs > 0) {
    proxy = std::make_unique<DelayProxy>(server->port, o.addedDelayMs, 15.0, o.seed);
    via = {"127.0.0.1", proxy->port()};
  }
  // Two players of their own for this run: phone ids and names from the seed and the process.
  const std::string tag = std::to_string(::getpid() % 100000) + std::to_string(o.seed % 1000);
  // Process 12345 with seed 7 gives the tag 123457, hence phone 7112345701 and name Pair123457A.
  // The two endings keep the players apart.
  const Account blueAccount = registerAccount(*server, "71" + tag + "01", "Pair" + tag + "A");
  const Account redAccount = registerAccount(*server, "71" + tag + "02", "Pair" + tag + "B");
  int failures = 0, desyncs = 0;
  nlohmann::ordered_json results = nlohmann::ordered_json::array();
  // With rematches, a single session plays all the matches over one pair of links.
  const int sessions = o.rematch ? 1 : o.matches;
  int played = 0;
  for (int i = 0; i < sessions; ++i) {
    const uint64_t seed = o.seed + static_cast<uint64_t>(i);
    // A new one for each session, so the joining game cannot pick up the code of an earlier match.
    CodeDrop drop;
    std::vector<GameReport> a, b;
    std::string errorA, errorB;
    std::thread first([&] {
      // An exception that left a thread's function would end the program, so its text is kept and
      // looked at after the join.
      try {
        a = playGame(o, via, blueAccount, true, false, seed * 2 + 1, drop);
      } catch (const std::exception& ex) {
        errorA = ex.what();
      }
    });
    if (o.quick) std::this_thread::sleep_for(std::chrono::milliseconds(300));  // blue waits longer
    std::thread second([&] {
      try {
        b = playGame(o, via, redAccount, false, true, seed * 2 + 2, drop);
      } catch (const std::exception& ex) {
        errorB = ex.what();
      }
    });
    first.join();
    second.join();
    // An error ends the whole run, and with JSON output the results gathered so far are not
    // printed.
    if (!errorA.empty() || !errorB.empty()) {
      std::fprintf(stderr, "trelvado-sim: match %d: %s %s\n", played + 1, errorA.c_str(),
                   errorB.c_str());
      return 1;
    }
    // Reports are matched by round. One side may have fewer, for example after quitting, and its
    // missing rounds are not counted.
    for (size_t k = 0; k < std::min(a.size(), b.size()); ++k) {
      const GameReport& ga = a[k];
      const GameReport& gb = b[k];
      ++played;
      // Both games must have finished with equal hashes, and the server must have confirmed that
      // same hash. A quit or a missing end therefore counts as different.
      const bool same = ga.outcome == "finished" && gb.outcome == "finished" &&
                        ga.hash == gb.hash && ga.serverHash.is_string() &&
                        ga.serverHash.get<std::string>() == std::to_string(ga.hash);
      failures += same ? 0 : 1;
      // Counted once per match, even when both games report it; such a match is also among the
      // different ones.
      desyncs += (ga.outcome == "no contest" || gb.outcome == "no contest") ? 1 : 0;
      if (o.json) {
        results.push_back(
            {{"match", played}, {"same", same}, {"games", {reportJson(ga), reportJson(gb)}}});
      } else {
        std::printf(
            "match %d: %s %d-%d after %ld steps (server %s), delay %d steps, stalls %d/%d, "
            "%.0f/%.0f bytes/s: %s\n",
            played, ga.outcome.c_str(), ga.blue, ga.red, ga.steps, ga.serverScore.dump().c_str(),
            ga.delay, ga.stalls, gb.stalls, ga.bytesPerSecond, gb.bytesPerSecond,
            same ? "same" : "DIFFERENT");
        std::fflush(stdout);
      }
    }
  }
  if (o.json) {
    const nlohmann::ordered_json doc = {{"matches", played},
                                        {"added_delay_ms", o.addedDelayMs},
                                        {"no_contests", desyncs},
                                        {"different", failures},
                                        {"results", std::move(results)}};
    std::printf("%s\n", doc.dump(2).c_str());
  } else {
    std::printf("summary: %d matches through the server, %d different, %d no contest\n", o.matches,
                failures, desyncs);
  }
  return failures > 0 ? 1 : 0;
}
}  // namespace

int playOnlinePairs(const PairOptions& o) {
  Log::instance().setEcho(false);
  if (!o.server.empty()) return playThroughServer(o);
  int failures = 0, desyncs = 0;
  nlohmann::ordered_json results = nlohmann::ordered_json::array();
  for (int i = 0; i < o.matches; ++i) {
    // Consecutive seeds let one pair be run alone: the third pair of a run with seed 10 uses seed
    // 12.
    const uint64_t seed = o.seed + static_cast<uint64_t>(i);
    const PairResult r = playDirect(o, seed);
    failures += r.same ? 0 : 1;
    desyncs += r.desyncs;
    if (o.json) {
      results.push_back({{"match", i + 1},
                         {"seed", seed},
                         {"score", {r.blue, r.red}},
                         {"steps", r.steps},
                         {"blue_hash", std::to_string(r.blueHash)},
                         {"red_hash", std::to_string(r.redHash)},
                         {"replay_hash", std::to_string(r.replayHash)},
                         {"same", r.same}});
    } else {
      std::printf("pair %d: %d-%d after %ld steps, hashes %016llx %016llx replay %016llx: %s\n",
                  i + 1, r.blue, r.red, r.steps, static_cast<unsigned long long>(r.blueHash),
                  static_cast<unsigned long long>(r.redHash),
                  static_cast<unsigned long long>(r.replayHash), r.same ? "same" : "DIFFERENT");
      // Shows each line as its pair ends, even when the output goes to a pipe and would be
      // buffered.
      std::fflush(stdout);
    }
  }
  if (o.json) {
    const nlohmann::ordered_json doc = {{"matches", o.matches},
                                        {"input_delay_steps", o.inputDelay},
                                        {"desyncs", desyncs},
                                        {"different", failures},
                                        {"results", std::move(results)}};
    std::printf("%s\n", doc.dump(2).c_str());
  } else {
    std::printf("summary: %d pairs, %d different, %d desyncs\n", o.matches, failures, desyncs);
  }
  return failures > 0 ? 1 : 0;
}

}  // namespace tv::sim
