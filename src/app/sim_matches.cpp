// Whole matches headless through the real scene: one line per match and a summary.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/sim_json.h"
#include "app/sim_matches.h"
#include "ball/ballStart.h"
#include "content/GameScene.h"
#include "match/MainScript.h"
#include "match/MatchLaunch.h"
#include "match/StoredKeys.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics3d.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "players/PlayerButtonControls.h"
#include "players/PlayerController2.h"
#include "powerups/powerUps_.h"

namespace tv::sim {

namespace {

struct MatchResult {
  int blue = 0, red = 0;
  bool decided = false;
  double gameSeconds = 0.0;
  int outs = 0;
  int stuns = 0;
  int faults = 0;
  std::string firstFault;
  std::map<std::string, int> powerUpsTaken;  // kind name -> pick-ups the ball took
};

// A human side played by a simple rule, through the same one-button handlers a finger uses.
class Policy {
 public:
  Policy(PolicyKind kind, bool blue, Engine& e) : kind_(kind), blue_(blue), e_(e) {}

  void frame(PlayerButtonControls& b, const Vec3& ball, const GameObject& p1,
             const GameObject& p2) {
    const double now = e_.clock().time();
    bool want = held_;
    switch (kind_) {
      case PolicyKind::Idle:
        want = false;
        break;
      case PolicyKind::Masher:
        if (now >= next_) {
          want = !held_;
          next_ = now + e_.random().range(0.08f, 0.5f);
        }
        break;
      case PolicyKind::Timed: {
        // Press when the ball comes within reach of either player; let go after the swing.
        auto near = [&](const GameObject& p) {
          const Vec3 d = ball - p.transform().position();
          return std::abs(d.z) < 1.4f && d.y < 2.2f;
        };
        if (!held_ && now >= next_ && (near(p1) || near(p2))) {
          want = true;
          next_ = now + 0.35;
        } else if (held_ && now >= next_) {
          want = false;
          next_ = now + 0.15;
        }
        break;
      }
    }
    if (want == held_) return;
    held_ = want;
    if (blue_) {
      if (want)
        b.twoplayersBlue_onebuttonmodeKickHold();
      else
        b.twoplayersBlue_onebuttonmodeKickRelease();
    } else {
      if (want)
        b.twoplayersRed_onebuttonmodeKickHold();
      else
        b.twoplayersRed_onebuttonmodeKickRelease();
    }
  }

 private:
  PolicyKind kind_;
  bool blue_;
  Engine& e_;
  bool held_ = false;
  double next_ = 0.0;
};

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The stadium's box: the pitch with its run-off, up to well above any lob.
bool insideStadium(Vec3 p) {
  return std::abs(p.x) < 6.0f && std::abs(p.z) < 14.0f && p.y > -1.0f && p.y < 40.0f;
}

MatchResult playOne(const Options& o, uint64_t seed) {
  Engine engine(std::make_unique<MemoryPrefs>(), seed);
  GameScene built = buildGameScene(engine);
  MainScript& main = built.mainObj->require<MainScript>();
  engine.runSeconds(0.3);  // start-up and the stored settings
  if (o.endless && !main.endlessMode) main.endlessToggleFunction();
  engine.runFrames(1);
  // As the match-settings screen leaves them: the stored options, which the launch applies.
  if (o.powerUps) engine.prefs().set(keys::powerUpStatus_, *o.powerUps ? 0 : 1);
  if (o.weather) engine.prefs().set(keys::weatherStatus_, *o.weather);
  MatchResult r;
  built.ball->getComponent<powerUps_>()->pickUpTaken = [&r](const std::string& kind) {
    ++r.powerUpsTaken[kind];
  };
  const MatchMode mode = o.mode == "1p"   ? MatchMode::OnePlayer
                         : o.mode == "2p" ? MatchMode::TwoPlayers
                                          : MatchMode::CpuVsCpu;
  launchMatch(main, mode);

  auto& buttons = engine.scene()
                      .requireIncludingInactive("ControlButtonsPanel")
                      .require<PlayerButtonControls>();
  GameObject& b1 = *built.players[0];
  GameObject& b2 = *built.players[1];
  GameObject& r1 = *built.players[2];
  GameObject& r2 = *built.players[3];
  std::vector<Policy> humans;
  if (mode != MatchMode::CpuVsCpu) humans.emplace_back(o.policy, true, engine);
  if (mode == MatchMode::TwoPlayers) humans.emplace_back(o.policy, false, engine);

  std::vector<Rigidbody*> bodies;
  for (GameObject* p : built.players)
    for (Rigidbody* rb : p->getComponentsInChildren<Rigidbody>(true)) bodies.push_back(rb);
  Rigidbody& ballBody = built.ball->require<Rigidbody>();
  const ballStart& ballRules = built.ball->require<ballStart>();
  std::vector<bool> stunned(4, false);

  const double start = engine.clock().time();
  const double limit = o.maxMinutes * 60.0;
  bool outGate = true;
  struct Touch {
    std::string tag;
    float z = 0.0f;
    double time = 0.0;
  } lastPlayer;         // the last player to touch the ball, for the trace
  int ballOverCap = 0;  // frames in a row the ball has run past its caps
  auto fault = [&](const std::string& what) {
    if (r.faults++ == 0) r.firstFault = what;
  };
  while (!main.gameEndFlag && engine.clock().time() - start < limit) {
    const Vec3 ball = built.ball->transform().position();
    for (size_t i = 0; i < humans.size(); ++i)
      humans[i].frame(buttons, ball, i == 0 ? b1 : r1, i == 0 ? b2 : r2);
    const int blueBefore = main.blueTeamScore, redBefore = main.redTeamScore;
    engine.frame(Engine::kHeadlessFrame);
    if (o.trace) {
      const std::string& tag = ballRules.balllastHitTagName;
      if (tag.rfind("player", 0) == 0 && tag != lastPlayer.tag)
        lastPlayer = {tag, ball.z, engine.clock().time()};
      if (main.blueTeamScore != blueBefore || main.redTeamScore != redBefore)
        std::printf("  goal at %.1f s: %d-%d, last touched by %s at z %.1f, %.1f s before\n",
                    engine.clock().time() - start, main.blueTeamScore, main.redTeamScore,
                    lastPlayer.tag.c_str(), lastPlayer.z, engine.clock().time() - lastPlayer.time);
    }

    if (outGate && !main.canAutTrig) ++r.outs;
    outGate = main.canAutTrig;
    for (int i = 0; i < 4; ++i) {
      const bool s = built.players[i]->require<PlayerController2>().isStunnedKafaPunch;
      if (s && !stunned[static_cast<size_t>(i)]) ++r.stuns;
      stunned[static_cast<size_t>(i)] = s;
    }
    const Vec3 bp = built.ball->transform().position();
    const Vec3 bv = ballBody.velocity();
    if (!finite(bp) || !finite(bv))
      fault("ball NaN");
    else if (!insideStadium(bp))
      fault("ball outside the stadium");
    // The caps act before each step, so one hard hit shows past them for that step; a speed that
    // stays past them for a tenth of a second means they are not holding.
    const bool overCaps =
        std::abs(bv.z) > ballRules.maxBallZVelo + 1.0f || bv.y > ballRules.maxBallYVelo + 1.0f;
    ballOverCap = overCaps ? ballOverCap + 1 : 0;
    if (finite(bp) && insideStadium(bp) && ballOverCap >= 6) fault("ball beyond its speed caps");
    for (Rigidbody* rb : bodies) {
      const Vec3 p = rb->transform().position();
      if (!finite(p) || !finite(rb->velocity())) {
        fault(rb->gameObject().name() + " NaN");
        break;
      }
      if (!insideStadium(p)) {
        fault(rb->gameObject().name() + " outside the stadium");
        break;
      }
      if (glm::length(rb->velocity()) > o.faultSpeed) {
        fault(rb->gameObject().name() + " too fast");
        break;
      }
    }
    if (r.faults > 0) break;  // a broken match says nothing more
  }
  r.blue = main.blueTeamScore;
  r.red = main.redTeamScore;
  r.decided = main.gameEndFlag;
  r.gameSeconds = engine.clock().time() - start;
  return r;
}

double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const double pos = q * static_cast<double>(v.size() - 1);
  const size_t lo = static_cast<size_t>(pos);
  const size_t hi = std::min(lo + 1, v.size() - 1);
  return v[lo] + (v[hi] - v[lo]) * (pos - static_cast<double>(lo));
}

}  // namespace

int playMatches(const Options& o) {
  Log::instance().setEcho(false);
  std::vector<double> lengths;
  int decided = 0, blueWins = 0, redWins = 0, faults = 0, goals = 0, outs = 0, stuns = 0;
  std::map<std::string, int> powerUpsTaken;
  double gameSeconds = 0.0;
  std::string firstFault;  // of the first match that faulted, with its number
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < o.matches; ++i) {
    const MatchResult r = playOne(o, o.seed + static_cast<uint64_t>(i));
    const char* winner = !r.decided ? "none" : r.blue > r.red ? "blue" : "red";
    if (!o.json) {
      std::printf(
          "match %d: winner %s, %d-%d, %.1f s, goals %d, outs %d, stuns %d, faults %d%s%s\n", i + 1,
          winner, r.blue, r.red, r.gameSeconds, r.blue + r.red, r.outs, r.stuns, r.faults,
          r.faults ? " (first: " : "", r.faults ? (r.firstFault + ")").c_str() : "");
      std::fflush(stdout);
    }
    if (r.decided) {
      ++decided;
      lengths.push_back(r.gameSeconds);
      (r.blue > r.red ? blueWins : redWins)++;
    }
    if (r.faults > 0 && faults == 0)
      firstFault = "match " + std::to_string(i + 1) + ": " + r.firstFault;
    faults += r.faults;
    goals += r.blue + r.red;
    outs += r.outs;
    stuns += r.stuns;
    for (const auto& [kind, n] : r.powerUpsTaken) powerUpsTaken[kind] += n;
    gameSeconds += r.gameSeconds;
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const double median = percentile(lengths, 0.5), p90 = percentile(lengths, 0.9);
  const double perMinute = gameSeconds > 0 ? goals / (gameSeconds / 60.0) : 0.0;
  const double speed = wall > 0 ? gameSeconds / wall : 0.0;
  if (o.json) {
    std::printf(
        "{\"matches\": %d, \"decided\": %d, \"blue_wins\": %d, \"red_wins\": %d, "
        "\"median_match_seconds\": %.2f, "
        "\"p90_match_seconds\": %.2f, \"goals_per_minute\": %.3f, \"goals\": %d, \"outs\": %d, "
        "\"head_stuns\": %d, "
        "\"faults\": %d, \"first_fault\": \"%s\", \"sim_speed\": %.1f, \"powerups_taken\": {",
        o.matches, decided, blueWins, redWins, median, p90, perMinute, goals, outs, stuns, faults,
        jsonEscape(firstFault).c_str(), speed);
    const char* comma = "";
    for (const auto& [kind, n] : powerUpsTaken) {
      std::printf("%s\"%s\": %d", comma, kind.c_str(), n);  // kind names need no escaping
      comma = ", ";
    }
    std::printf("}}\n");
  } else {
    std::printf(
        "summary: %d matches, %d decided (blue %d, red %d), median %.1f s, p90 %.1f s, %.2f "
        "goals/min, "
        "%d outs, %d head stuns, %d faults, %.1f game s per wall s\n",
        o.matches, decided, blueWins, redWins, median, p90, perMinute, outs, stuns, faults, speed);
    for (const auto& [kind, n] : powerUpsTaken) std::printf("  taken %s: %d\n", kind.c_str(), n);
  }
  return faults > 0 ? 1 : 0;
}

}  // namespace tv::sim
