/*
 * Runs live two-player matches over WebSockets: it checks a player's identity, measures the round
 * trip, pairs by code, quick search or rematch, and relays each side's inputs to the other. The
 * inputs are also recorded, so a claimed result starts a replay from seed and inputs, and the
 * replayed score is the one stored. Connections pass their messages to the hub's Impl, whose one
 * mutex guards stages, codes and matches. A ticker thread does quick pairing and ends silent
 * matches, and each replay runs on its own thread, reporting back under the same mutex.
 */
#include "server/versus.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>

#include "server/identity.h"
#include "server/residents.h"
#include "server/versus_replay.h"

namespace tv::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using Json = nlohmann::json;
using SteadyClock = std::chrono::steady_clock;

namespace {

// The longest message a game sends is its hello, well under this.
constexpr std::size_t kMaxMessage = 1024;
constexpr int kStepsPerSecond = 50;
// 20 ms a step; pair() uses it to turn round trips into a delay counted in steps.
constexpr double kStepMs = 1000.0 / kStepsPerSecond;
// Ten minutes of play and the steps sent ahead of the last.
constexpr long kMaxSteps = 30000 + 64;
// Measured from Match::heard by tick(), so the loss is called at the first tick after the ten
// seconds.
constexpr auto kSilentLoses = std::chrono::seconds(10);
// Counted from Match::endedAt; tick() also keeps an ended match in the list for this long.
constexpr auto kRematchWindow = std::chrono::seconds(10);
constexpr int kRttSamples = 3;
// Quick match: points apart that pair at once, and how far the range widens each second waited.
constexpr int64_t kQuickRange = 50;
constexpr int64_t kQuickWidenPerSecond = 25;
constexpr auto kReplayLimit = std::chrono::seconds(120);
// Codes a connection may get wrong: typing slips, never a search through the 331776 codes.
constexpr int kWrongCodesAllowed = 10;
// newCode() picks with a remainder of 24, so the length of this string and that number must change
// together.
constexpr const char* kCodeLetters = "ABCDEFGHJKLMNPQRSTUVWXYZ";  // no I or O beside 1 and 0

// The line is put together first and handed over in one write, as several threads log here. A
// failed or short write is dropped.
void logLine(const std::string& text) {
  const std::string line = "trelvado-server: versus: " + text + "\n";
  const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
  (void)written;
}

}  // namespace

// Declared ahead because a match and its connections point at each other.
class VersusConnection;

// Shared by both connections, the hub's list and a running replay thread. Connection and match own
// each other through shared pointers, so the links are cut by hand: end() resets the connection's
// match, and onClosed() resets what is left on a closed one.
struct Match {
  int64_t id = 0;
  uint64_t seed = 0;
  // In steps, from 2 to 25, and the same for both sides.
  int delay = 2;
  std::shared_ptr<VersusConnection> side[2];  // blue, red; empty once that connection closed
  int64_t playerId[2] = {0, 0};
  // Copied from the connections, so the log can still name a player whose connection has closed.
  std::string name[2];
  // One entry, 0 or 1, for each step. The index is the step number and the size is the next step
  // expected from that side.
  std::vector<uint8_t> input[2];
  // Only hashes still waiting for the other side's hash of the same step; a compared one is
  // erased.
  std::map<long, std::string> hashes[2];
  SteadyClock::time_point heard[2];
  // The score each side reported, blue first. It is only compared with the replay for the log.
  std::optional<std::pair<int, int>> claim[2];
  // While replaying is set, tick() neither applies the silence rule nor drops the match. Only
  // end() sets over.
  bool replaying = false, over = false;
  std::optional<ReplayedResult> result;
  bool rematch[2] = {false, false};
  SteadyClock::time_point endedAt;
};

// Hello and Measuring are passed once. After that a connection moves between Lobby and the other
// three; pair() sets Playing and end() returns it to Lobby.
enum class Stage { Hello, Measuring, Lobby, Hosting, Quick, Playing };

// One game's socket. Each asynchronous handler captures shared_from_this(), so pending work keeps
// the object alive while the hub's own lists hold only weak pointers. The outbox and closing_ are
// touched only by handlers on the socket's executor, not under the hub's mutex.
class VersusConnection : public std::enable_shared_from_this<VersusConnection> {
 public:
  VersusConnection(asio::ip::tcp::socket socket, std::shared_ptr<VersusHub::Impl> hub,
                   std::string address)
      : ws_(std::move(socket)), hub_(std::move(hub)), address_(std::move(address)) {}

  void start(beast::http::request<beast::http::string_body> request);
  // Safe from any thread.
  void send(std::string text);
  void close(websocket::close_code code);

  // Guarded by the hub's mutex.
  Stage stage = Stage::Hello;
  int64_t playerId = 0;
  // Pairing by code or quick match needs build and libc to be equal on both sides.
  std::string name, build, libc;
  int64_t points = 0;
  int form = 0;
  double rttMs = 0.0;
  int samples = 0;
  // Number of the latest ping; a pong carrying another number is ignored.
  int pingNumber = 0;
  SteadyClock::time_point pingSent;
  SteadyClock::time_point waitingSince;
  // The key of this connection in the hub's codes, meaningful while it is Hosting.
  std::string code;
  int wrongCodes = 0;
  std::shared_ptr<Match> match;
  int side = 0;
  std::weak_ptr<VersusConnection> lastOpponent;
  // Set by end(), and the match a "rematch" message refers to.
  std::shared_ptr<Match> lastMatch;
  const std::string& address() const { return address_; }

 private:
  void read();
  void write();

  websocket::stream<beast::tcp_stream> ws_;
  beast::http::request<beast::http::string_body> request_;  // the upgrade, kept while accepting
  beast::flat_buffer buffer_;
  // The front is the message being written and must stay in place until that write completes, as
  // the write refers to its memory.
  std::deque<std::string> outbox_;
  std::shared_ptr<VersusHub::Impl> hub_;
  std::string address_;
  bool closing_ = false;
};

// Held by shared pointer because connections and replay threads keep using it. The ticker has only
// a raw pointer, so it must be joined before this object goes.
struct VersusHub::Impl : std::enable_shared_from_this<VersusHub::Impl> {
  Impl(Store& s, VersusOptions o)
      : store(s), options(std::move(o)), identity(s, options.hashOffset) {}

  Store& store;
  VersusOptions options;
  Identity identity;
  // Not recursive. onMessage(), onClosed(), tick() and replayed() take it themselves; pair(),
  // end(), startReplay(), sendPing() and newCode() expect it held. Sending under it is fine, since
  // send() only posts the work to the socket's executor.
  std::mutex mutex;
  std::map<VersusConnection*, std::weak_ptr<VersusConnection>> connections;
  // Weak, so a code whose host is gone counts as free in newCode() and as unknown to "join".
  std::map<std::string, std::weak_ptr<VersusConnection>> codes;
  std::vector<std::shared_ptr<Match>> matches;
  struct Replay {
    std::thread thread;
    // Shared with the thread that sets it, because the Replay entry itself can move inside the
    // vector.
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<Replay> replays;
  std::mt19937_64 random{std::random_device{}()};
  int64_t nextMatch = 1;
  bool stopping = false;
  // Wakes the ticker early, for a new quick search or for stop().
  std::condition_variable wake;
  std::thread ticker;

  void log(const std::string& text) const {
    if (options.log) logLine(text);
  }
  // Each returns false when the message was malformed: that connection is closed.
  bool onMessage(const std::shared_ptr<VersusConnection>& c, const std::string& text);
  void onClosed(VersusConnection* c);
  void tick();
  void pair(const std::shared_ptr<VersusConnection>& blue,
            const std::shared_ptr<VersusConnection>& red);
  void end(const std::shared_ptr<Match>& match, const std::string& why, int winner,
           const std::string& detail);
  void startReplay(const std::shared_ptr<Match>& m);
  void replayed(const std::shared_ptr<Match>& m, std::optional<ReplayedResult> r,
                const std::string& error);
  void sendPing(VersusConnection& c);
  std::string newCode();
};

void VersusConnection::start(beast::http::request<beast::http::string_body> request) {
  ws_.read_message_max(kMaxMessage);
  // No keep-alive pings: a match's own traffic shows it is alive, and the silence rule ends it.
  websocket::stream_base::timeout timeouts =
      websocket::stream_base::timeout::suggested(beast::role_type::server);
  timeouts.keep_alive_pings = false;
  ws_.set_option(timeouts);
  request_ = std::move(request);
  // The connection is registered only once the handshake has succeeded, and before the first read,
  // so onClosed() can find it whenever reading ends.
  ws_.async_accept(request_, [self = shared_from_this()](beast::error_code ec) {
    if (ec) return;
    {
      const std::lock_guard<std::mutex> lock(self->hub_->mutex);
      self->hub_->connections[self.get()] = self;
    }
    self->read();
  });
}

// The next read starts only after the last message was handled, so messages of one connection are
// handled in order. Any read error counts as the connection having closed.
void VersusConnection::read() {
  ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
    if (ec) {
      if (ec == websocket::error::message_too_big)
        self->hub_->log("closed a connection from " + self->address_ + ": message too large");
      self->hub_->onClosed(self.get());
      return;
    }
    const std::string text = beast::buffers_to_string(self->buffer_.data());
    // Without this the next message would be appended to the one just handled.
    self->buffer_.consume(self->buffer_.size());
    if (!self->ws_.got_text() || !self->hub_->onMessage(self, text)) {
      self->hub_->log("closed a connection from " + self->address_ + ": malformed message");
      self->close(websocket::close_code::policy_error);
      // No further read is started to report the close, so the hub is told here.
      self->hub_->onClosed(self.get());
      return;
    }
    self->read();
  });
}

void VersusConnection::send(std::string text) {
  asio::post(ws_.get_executor(), [self = shared_from_this(), text = std::move(text)]() mutable {
    if (self->closing_) return;
    self->outbox_.push_back(std::move(text));
    // Only one write may run at a time. A size of 1 means none was running; otherwise the handler
    // in write() goes on to this message when its turn comes.
    if (self->outbox_.size() == 1) self->write();
  });
}

void VersusConnection::write() {
  ws_.text(true);
  ws_.async_write(asio::buffer(outbox_.front()),
                  [self = shared_from_this()](beast::error_code ec, std::size_t) {
                    if (ec) return;
                    self->outbox_.pop_front();
                    if (!self->outbox_.empty()) self->write();
                  });
}

void VersusConnection::close(websocket::close_code code) {
  asio::post(ws_.get_executor(), [self = shared_from_this(), code] {
    if (self->closing_) return;
    // From here on send() drops new messages and a second close() does nothing.
    self->closing_ = true;
    self->ws_.async_close(code, [self](beast::error_code) {});
  });
}

// Draws four letters until the code is free. With few hosts among 331776 codes the first draw
// nearly always succeeds.
std::string VersusHub::Impl::newCode() {
  for (;;) {
    std::string code;
    for (int i = 0; i < 4; ++i) code.push_back(kCodeLetters[random() % 24]);
    const auto it = codes.find(code);
    if (it == codes.end() || it->second.expired()) return code;
  }
}

void VersusHub::Impl::sendPing(VersusConnection& c) {
  // Only one send time is kept, so one ping is measured at a time. The time spent waiting in the
  // outbox counts towards the round trip.
  c.pingSent = SteadyClock::now();
  c.send(Json{{"t", "ping"}, {"n", ++c.pingNumber}}.dump());
}

namespace {

// The upper bound also limits memory: an input's step must equal the number already recorded, so a
// side's record stops at 30064 entries.
bool isStep(const Json& j, const char* key) {
  return j.contains(key) && j[key].is_number_integer() && j[key].get<int64_t>() >= 0 &&
         j[key].get<int64_t>() < kMaxSteps;
}

Json opponentJson(const VersusConnection& c) {
  return {{"name", c.name}, {"points", c.points}, {"form", c.form}};
}

}  // namespace

// Parsing comes before the lock; everything after it, the identity check and store lookup
// included, runs under the mutex. False makes read() close the connection, so a refusal that is no
// format error returns true.
bool VersusHub::Impl::onMessage(const std::shared_ptr<VersusConnection>& c,
                                const std::string& text) {
  // With exceptions off, broken text gives a discarded value, which is no object and fails the
  // next check.
  const Json j = Json::parse(text, nullptr, false);
  if (!j.is_object() || !j.contains("t") || !j["t"].is_string()) return false;
  const std::string t = j["t"].get<std::string>();
  const std::lock_guard<std::mutex> lock(mutex);
  // Any message with a type counts as a sign of life, which is all that "alive" is for.
  if (c->match) c->match->heard[c->side] = SteadyClock::now();
  if (t == "hello") {
    if (c->stage != Stage::Hello) return false;
    if (!j.contains("id") || !j["id"].is_string() || !j.contains("hash") ||
        !j["hash"].is_string() || !j.contains("build") || !j["build"].is_string() ||
        !j.contains("libc") || !j["libc"].is_string() ||
        j["build"].get<std::string>().size() > 128 || j["libc"].get<std::string>().size() > 32)
      return false;
    const std::optional<int64_t> id = parseId(j["id"].get<std::string>());
    if (!id) return false;
    const PhoneCheck check =
        identity.registeredPhone(*id, j["hash"].get<std::string>(), c->address());
    // The store is asked only after the check passed; a player it doesn't know is refused in the
    // same way.
    const std::optional<Player> player =
        check.outcome == Check::Passed ? store.player(*id) : std::nullopt;
    if (!player) {
      log("refused a hello for player " + std::to_string(*id) + " from " + c->address());
      c->send(Json{{"t", "refused"}, {"why", "identity"}}.dump());
      c->close(websocket::close_code::policy_error);
      return true;
    }
    c->playerId = *id;
    c->name = player->name;
    c->points = player->score;
    // Optional and held to two digits: 120 becomes 99, and a missing or non-integer value becomes
    // 0.
    c->form = j.contains("form") && j["form"].is_number_integer()
                  ? std::clamp(j["form"].get<int>(), 0, 99)
                  : 0;
    c->build = j["build"].get<std::string>();
    c->libc = j["libc"].get<std::string>();
    c->stage = Stage::Measuring;
    sendPing(*c);
    return true;
  }
  if (t == "pong") {
    if (!j.contains("n") || !j["n"].is_number_integer()) return false;
    if (j["n"].get<int>() != c->pingNumber) return true;  // an old one
    const double ms =
        std::chrono::duration<double, std::milli>(SteadyClock::now() - c->pingSent).count();
    // The slowest of the samples: a delay that covers the usual spread.
    c->rttMs = c->samples == 0 ? ms : std::max(c->rttMs, ms);
    ++c->samples;
    if (c->stage == Stage::Measuring) {
      // The hello sent the first ping and this sends the second and third; the third pong opens
      // the Lobby.
      if (c->samples < kRttSamples) {
        sendPing(*c);
      } else {
        c->stage = Stage::Lobby;
        c->send(Json{{"t", "welcome"},
                     {"name", c->name},
                     {"points", c->points},
                     {"rtt_ms", std::lround(c->rttMs)}}
                    .dump());
      }
    }
    return true;
  }
  // Pairing needs a known player and a measured round trip, so nothing below is accepted earlier.
  if (c->stage == Stage::Hello || c->stage == Stage::Measuring) return false;
  if (t == "host") {
    if (c->stage != Stage::Lobby) return false;
    c->code = newCode();
    codes[c->code] = c;
    c->stage = Stage::Hosting;
    c->waitingSince = SteadyClock::now();
    c->send(Json{{"t", "code"}, {"code", c->code}}.dump());
    return true;
  }
  if (t == "join") {
    if (c->stage != Stage::Lobby || !j.contains("code") || !j["code"].is_string()) return false;
    std::string code = j["code"].get<std::string>();
    if (code.size() != 4) return false;
    // Codes are made of capitals, so "abcd" finds "ABCD".
    for (char& ch : code) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const auto it = codes.find(code);
    std::shared_ptr<VersusConnection> host = it == codes.end() ? nullptr : it->second.lock();
    if (!host || host->stage != Stage::Hosting || host.get() == c.get()) {
      // A code is four letters: a connection that keeps guessing is closed.
      if (++c->wrongCodes > kWrongCodesAllowed) {
        log("closed a connection from " + c->address() + ": too many wrong codes");
        return false;
      }
      c->send(Json{{"t", "nocode"}}.dump());
      return true;
    }
    // The host stays Hosting and its code stays valid for someone else; this isn't counted as a
    // wrong code.
    if (host->build != c->build || host->libc != c->libc) {
      log("refused to pair " + host->name + " and " + c->name + ": builds differ");
      c->send(Json{{"t", "refused"}, {"why", "versions differ"}}.dump());
      return true;
    }
    // The code is used up before pairing. The host plays blue, the one joining red.
    codes.erase(it);
    pair(host, c);
    return true;
  }
  if (t == "quick") {
    if (c->stage != Stage::Lobby) return false;
    c->stage = Stage::Quick;
    c->waitingSince = SteadyClock::now();
    c->send(Json{{"t", "searching"}}.dump());
    // Lets the ticker look for an opponent now instead of at its next 200 ms beat.
    wake.notify_all();
    return true;
  }
  if (t == "cancel") {
    // In other stages a cancel changes nothing, so one that crosses with "paired" on the way does
    // not end the match.
    if (c->stage == Stage::Hosting) codes.erase(c->code);
    if (c->stage == Stage::Hosting || c->stage == Stage::Quick) c->stage = Stage::Lobby;
    return true;
  }
  if (t == "rematch") {
    // A copy of the pointer, since lastMatch is reset below while the match is still in use.
    const std::shared_ptr<Match> m = c->lastMatch;
    if (!m || c->stage != Stage::Lobby) return true;
    if (SteadyClock::now() - m->endedAt > kRematchWindow) {
      c->send(Json{{"t", "rematch_closed"}}.dump());
      return true;
    }
    const int me = m->side[0].get() == c.get() ? 0 : 1;
    m->rematch[me] = true;
    const std::shared_ptr<VersusConnection> other = m->side[1 - me];
    // The first request is noted and passed on as "rematch_asked". The second, with both in the
    // Lobby, starts a new match in which each keeps its colour.
    if (m->rematch[1 - me] && other && other->stage == Stage::Lobby) {
      c->lastMatch.reset();
      other->lastMatch.reset();
      pair(m->side[0], m->side[1]);
    } else if (other) {
      other->send(Json{{"t", "rematch_asked"}}.dump());
    }
    return true;
  }
  // From here on, only a match's messages.
  const std::shared_ptr<Match> m = c->match;
  if (t == "alive") return true;  // a game waiting on the other side's input
  if (t == "in" || t == "hash" || t == "result") {
    if (!m) return c->stage == Stage::Lobby;  // late messages of a match that has ended
  } else {
    return false;
  }
  const int me = c->side;
  if (t == "in") {
    if (!isStep(j, "s") || !j.contains("b") || !j["b"].is_number_integer()) return false;
    const long s = j["s"].get<long>();
    const int b = j["b"].get<int>();
    // Steps must come without gap or repeat. With a delay of 3 the first accepted step is 3, then
    // 4; anything else closes the connection.
    if (b < 0 || b > 1 || s != static_cast<long>(m->input[me].size())) return false;
    m->input[me].push_back(static_cast<uint8_t>(b));
    // Passed on word for word. If the other side has closed, the input is still recorded.
    if (m->side[1 - me]) m->side[1 - me]->send(text);
    return true;
  }
  if (t == "hash") {
    if (!isStep(j, "s") || !j.contains("h") || !j["h"].is_string() ||
        j["h"].get<std::string>().size() > 24)
      return false;
    const long s = j["s"].get<long>();
    // Hashes are taken once a second of play: steps 0, 50, 100 and so on.
    if (s % kStepsPerSecond != 0) return false;
    // Whichever side's hash arrives first is kept; the second is compared with it, and the kept
    // one is removed.
    const auto theirs = m->hashes[1 - me].find(s);
    if (theirs == m->hashes[1 - me].end()) {
      // The limit bounds memory when the other side sends no hashes; beyond 64 waiting ones, new
      // ones are dropped.
      if (m->hashes[me].size() < 64) m->hashes[me][s] = j["h"].get<std::string>();
      return true;
    }
    const bool same = theirs->second == j["h"].get<std::string>();
    m->hashes[1 - me].erase(theirs);
    // Different hashes mean the two games no longer show the same match, so it ends with no winner
    // and nothing is stored.
    if (!same && !m->over) end(m, "no contest", -1, "desync at step " + std::to_string(s));
    return true;
  }
  // A claimed result: what this game says its match ended at.
  if (!j.contains("score") || !j["score"].is_array() || j["score"].size() != 2 ||
      !j["score"][0].is_number_integer() || !j["score"][1].is_number_integer())
    return false;
  // The first claim starts the replay. One arriving while it runs is only kept, for replayed() to
  // compare.
  m->claim[me] = std::make_pair(j["score"][0].get<int>(), j["score"][1].get<int>());
  if (m->result) {
    if (*m->claim[me] != std::make_pair(m->result->blue, m->result->red))
      log("match " + std::to_string(m->id) + ": refused the result " +
          std::to_string(m->claim[me]->first) + "-" + std::to_string(m->claim[me]->second) +
          " claimed by " + m->name[me] + " (replayed " + std::to_string(m->result->blue) + "-" +
          std::to_string(m->result->red) + ")");
  } else if (!m->replaying && !m->over) {
    startReplay(m);
  }
  return true;
}

// The caller holds the mutex and has checked that both sides are free and their builds agree.
// Works for code, quick match and rematch alike.
void VersusHub::Impl::pair(const std::shared_ptr<VersusConnection>& blue,
                           const std::shared_ptr<VersusConnection>& red) {
  auto m = std::make_shared<Match>();
  m->id = nextMatch++;
  m->seed = random() % 1000000000ULL + 1;
  // An input crosses from one game through the server to the other: half of each round trip.
  const double pathMs = (blue->rttMs + red->rttMs) / 2.0;
  // Round trips of 60 and 90 ms give a path of 75 ms; 75 / 20 = 3.75 rounds up to 4, and one spare
  // step makes 5, or 100 ms. The clamp keeps the delay between 40 and 500 ms.
  m->delay = std::clamp(static_cast<int>(std::ceil(pathMs / kStepMs)) + 1, 2, 25);
  const std::shared_ptr<VersusConnection> sides[2] = {blue, red};
  for (int s = 0; s < 2; ++s) {
    VersusConnection& c = *sides[s];
    m->side[s] = sides[s];
    m->playerId[s] = c.playerId;
    m->name[s] = c.name;
    // No input can take effect in the first delay steps, so both sides start with that many zeros
    // and the first one sent is for step delay.
    m->input[s].assign(static_cast<size_t>(m->delay), 0);
    // Starts the silence rule's clock at the pairing, before either side has sent anything in the
    // match.
    m->heard[s] = SteadyClock::now();
    c.stage = Stage::Playing;
    c.match = m;
    c.side = s;
  }
  for (int s = 0; s < 2; ++s)
    sides[s]->send(Json{{"t", "paired"},
                        {"match", m->id},
                        {"side", s == 0 ? "blue" : "red"},
                        {"seed", m->seed},
                        {"delay", m->delay},
                        {"you", opponentJson(*sides[s])},
                        {"opponent", opponentJson(*sides[1 - s])}}
                       .dump());
  matches.push_back(m);
  log("match " + std::to_string(m->id) + ": " + blue->name + " (blue) against " + red->name +
      ", input delay " + std::to_string(m->delay) + " steps");
}

// Ends a match once, with the mutex held. The winner is 0 for blue, 1 for red and -1 for none,
// sent as null. Both sides still connected get the message and return to the Lobby.
void VersusHub::Impl::end(const std::shared_ptr<Match>& match, const std::string& why, int winner,
                          const std::string& detail) {
  Match& m = *match;
  m.over = true;
  m.endedAt = SteadyClock::now();
  Json msg = {{"t", "end"},
              {"why", why},
              {"winner", winner < 0 ? Json(nullptr) : Json(winner == 0 ? "blue" : "red")}};
  if (m.result) {
    msg["score"] = {m.result->blue, m.result->red};
    msg["hash"] = m.result->hash;
    msg["steps"] = m.result->steps;
  }
  // A "finished" match was already stored by replayed() with its real score, so storing it here
  // would count it twice.
  if (winner >= 0 && why != "finished") {
    // The one who stayed wins; a match that was never played to a goal scores 1-0 to the side.
    try {
      const int64_t w = m.playerId[winner], l = m.playerId[1 - winner];
      // A store error is logged and goes no further, so the players still get their "end" message.
      store.openServerPairing(w, l, options.clock());
      store.recordResult(w, l, true, 1, 0, kResultPoints, options.clock());
    } catch (const std::exception& e) {
      log("match " + std::to_string(m.id) + ": result not stored: " + e.what());
    }
  }
  for (int s = 0; s < 2; ++s) {
    if (!m.side[s]) continue;
    m.side[s]->send(msg.dump());
    // Cuts the link from connection to match, after which late inputs of this match are recognised
    // by the Lobby stage and ignored.
    m.side[s]->match.reset();
    m.side[s]->stage = Stage::Lobby;
    m.side[s]->lastMatch = match;  // for a rematch within the window
  }
  log("match " + std::to_string(m.id) + ": " + why + (detail.empty() ? "" : " (" + detail + ")"));
}

void VersusHub::Impl::startReplay(const std::shared_ptr<Match>& m) {
  // Set under the mutex before anything else, so a second claim can't start another replay.
  m->replaying = true;
  // One side may be ahead by a few steps; only steps with both inputs known can be replayed.
  const size_t steps = std::min(m->input[0].size(), m->input[1].size());
  // One digit a step: 0 for no input, 1 for blue only, 2 for red only, 3 for both.
  std::string digits(steps, '0');
  for (size_t i = 0; i < steps; ++i)
    digits[i] = static_cast<char>('0' + m->input[0][i] + 2 * m->input[1][i]);
  // Match ids start again at 1 with each hub, so the clock keeps the names of different runs
  // apart.
  const std::filesystem::path file =
      options.logFolder /
      ("match-" + std::to_string(options.clock()) + "-" + std::to_string(m->id) + ".log");
  {
    std::error_code ec;
    std::filesystem::create_directories(options.logFolder, ec);
    // Closed at the end of this block, so the log is complete before the replay thread opens it.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << "trelvado-input-log 1\nseed " << m->seed << "\nsteps " << digits << "\n";
  }
  auto self = shared_from_this();
  // Set only after replayed() has returned. tick() joins the thread while holding the mutex that
  // replayed() needs, so setting it earlier could lock both up.
  auto done = std::make_shared<std::atomic<bool>>(false);
  replays.push_back({std::thread([self, m, file, done] {
                       std::string error;
                       // Runs without the mutex, so other matches go on while it works.
                       std::optional<ReplayedResult> r =
                           replayLog(self->options.replayProgram, file, kReplayLimit, &error);
                       self->replayed(m, std::move(r), error);
                       *done = true;
                     }),
                     done});
}

void VersusHub::Impl::replayed(const std::shared_ptr<Match>& m, std::optional<ReplayedResult> r,
                               const std::string& error) {
  const std::lock_guard<std::mutex> lock(mutex);
  m->replaying = false;
  // A desync or stop() may have ended the match in the meantime; its result then no longer counts.
  if (m->over) return;
  // A failed replay, an undecided one or a draw ends without a winner, and nothing is stored.
  if (!r || !r->decided || r->blue == r->red) {
    m->result = r;
    end(m, "no contest", -1, r ? "the replay found no winner" : error);
    return;
  }
  m->result = r;
  for (int s = 0; s < 2; ++s) {
    if (m->claim[s] && *m->claim[s] != std::make_pair(r->blue, r->red))
      log("match " + std::to_string(m->id) + ": refused the result " +
          std::to_string(m->claim[s]->first) + "-" + std::to_string(m->claim[s]->second) +
          " claimed by " + m->name[s] + " (replayed " + std::to_string(r->blue) + "-" +
          std::to_string(r->red) + ")");
  }
  const bool blueWon = r->blue > r->red;
  // Stored before end() is called, which leaves "finished" matches alone. Blue comes first here,
  // whoever won.
  try {
    store.openServerPairing(m->playerId[0], m->playerId[1], options.clock());
    store.recordResult(m->playerId[0], m->playerId[1], blueWon, r->blue, r->red, kResultPoints,
                       options.clock());
  } catch (const std::exception& e) {
    log("match " + std::to_string(m->id) + ": result not stored: " + e.what());
  }
  end(m, "finished", blueWon ? 0 : 1,
      std::to_string(r->blue) + "-" + std::to_string(r->red) + " replayed");
}

void VersusHub::Impl::onClosed(VersusConnection* c) {
  const std::lock_guard<std::mutex> lock(mutex);
  const auto it = connections.find(c);
  // Already removed, or never registered, so there is nothing to undo.
  if (it == connections.end()) return;
  std::shared_ptr<VersusConnection> held = it->second.lock();
  connections.erase(it);
  if (!held) return;
  if (held->stage == Stage::Hosting) codes.erase(held->code);
  // A match goes on without it until the silence rule ends it.
  if (held->match) held->match->side[held->side].reset();
  held->match.reset();
  held->lastMatch.reset();
}

// Takes the mutex itself, so the ticker must not hold it when calling.
void VersusHub::Impl::tick() {
  const std::lock_guard<std::mutex> lock(mutex);
  const auto now = SteadyClock::now();
  // Quick match: the longest waiting first, with the nearest in points within its range.
  std::vector<std::shared_ptr<VersusConnection>> waiting;
  for (auto& [raw, weak] : connections)
    if (auto c = weak.lock(); c && c->stage == Stage::Quick) waiting.push_back(c);
  std::sort(waiting.begin(), waiting.end(),
            [](const auto& a, const auto& b) { return a->waitingSince < b->waitingSince; });
  for (size_t i = 0; i < waiting.size(); ++i) {
    // An earlier round of this loop may have paired this one already; pair() changes its stage.
    if (waiting[i]->stage != Stage::Quick) continue;
    const auto waited =
        std::chrono::duration_cast<std::chrono::seconds>(now - waiting[i]->waitingSince).count();
    // After four full seconds the range is 50 + 25 * 4 = 150 points.
    const int64_t range = kQuickRange + kQuickWidenPerSecond * waited;
    std::shared_ptr<VersusConnection> best;
    // Only those who came later are looked at, since earlier ones had their turn. The range of the
    // longer waiting decides, even if the other has just arrived.
    for (size_t k = i + 1; k < waiting.size(); ++k) {
      const auto& o = waiting[k];
      if (o->stage != Stage::Quick || o->build != waiting[i]->build || o->libc != waiting[i]->libc)
        continue;
      const int64_t gap = std::llabs(o->points - waiting[i]->points);
      // An equal gap doesn't replace the choice, so the one waiting longer is kept.
      if (gap <= range && (!best || gap < std::llabs(best->points - waiting[i]->points))) best = o;
    }
    if (best) pair(waiting[i], best);
  }
  // Silence: a side not heard for ten seconds loses; both silent, no result.
  for (const std::shared_ptr<Match>& m : matches) {
    // Games may fall quiet once they have claimed a result, so a match being replayed is left to
    // replayed().
    if (m->over || m->replaying) continue;
    const bool silent[2] = {now - m->heard[0] > kSilentLoses, now - m->heard[1] > kSilentLoses};
    if (silent[0] && silent[1])
      end(m, "no contest", -1, "both silent");
    else if (silent[0] || silent[1])
      end(m, "opponent left", silent[0] ? 1 : 0,
          (silent[0] ? m->name[0] : m->name[1]) + " silent for 10 s");
  }
  // A finished replay's thread is only leaving: joining it does not wait.
  std::erase_if(replays, [](Replay& r) {
    if (!*r.done) return false;
    r.thread.join();
    return true;
  });
  std::erase_if(matches, [&](const std::shared_ptr<Match>& m) {
    return m->over && !m->replaying && now - m->endedAt > kRematchWindow;
  });
}

VersusHub::VersusHub(Store& store, VersusOptions options)
    : impl_(std::make_shared<Impl>(store, std::move(options))) {
  // The ticker wakes every 200 ms or when notified; an extra wake only means an early tick.
  impl_->ticker = std::thread([impl = impl_.get()] {
    std::unique_lock<std::mutex> lock(impl->mutex);
    while (!impl->stopping) {
      impl->wake.wait_for(lock, std::chrono::milliseconds(200));
      if (impl->stopping) break;
      // tick() locks the same mutex, so it has to be released around the call.
      lock.unlock();
      impl->tick();
      lock.lock();
    }
  });
}

VersusHub::~VersusHub() {
  // An exception leaving a destructor would end the program, so it is logged instead.
  try {
    stop();
  } catch (const std::exception& e) {
    logLine(std::string("stopping: ") + e.what());
  }
}

void VersusHub::accept(asio::ip::tcp::socket socket,
                       beast::http::request<beast::http::string_body> request,
                       std::string address) {
  // No list owns the connection: its pending handlers keep it alive.
  auto c = std::make_shared<VersusConnection>(std::move(socket), impl_, std::move(address));
  c->start(std::move(request));
}

void VersusHub::stop() {
  std::vector<Impl::Replay> replays;
  {
    const std::lock_guard<std::mutex> lock(impl_->mutex);
    // A second call, such as the destructor's after an explicit stop(), returns here.
    if (impl_->stopping) return;
    impl_->stopping = true;
    // Matches end before their connections close, so "end" is queued first. For one still
    // replaying, over makes replayed() drop its result.
    for (const std::shared_ptr<Match>& m : impl_->matches)
      if (!m->over) impl_->end(m, "no contest", -1, "the server is stopping");
    for (auto& [raw, weak] : impl_->connections)
      if (auto c = weak.lock()) c->close(websocket::close_code::going_away);
    // Taken out so the threads can be joined after the mutex is released: replayed() needs it to
    // finish.
    replays.swap(impl_->replays);
  }
  impl_->wake.notify_all();
  if (impl_->ticker.joinable()) impl_->ticker.join();
  // Waits for replays still running.
  for (Impl::Replay& r : replays) r.thread.join();
}

}  // namespace tv::server
