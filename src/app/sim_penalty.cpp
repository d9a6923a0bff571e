// Penalty shoot-outs headless: one line per shoot-out and a summary of how kicks end.
#include "app/sim_penalty.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/GameScene.h"
#include "match/MainScript.h"
#include "match/PenaltyShootout.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics3d.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "players/PlayerButtonControls.h"

namespace tv::sim {

namespace {

using Json = nlohmann::ordered_json;
using Result = PenaltyShootout::Result;
using Phase = PenaltyShootout::Phase;

// What one shoot-out leaves behind: playOne fills it on a worker thread, and playShootouts reads
// it back once the threads have joined, to print it and add it to the totals. A winner of -1 means
// nobody won. The counters posts to weak split the misses by the way the kick failed.
struct ShootoutResult {
  uint64_t seed = 0;
  int winner = -1;
  int blue = 0, red = 0;
  int kicks = 0;
  int goals = 0, saves = 0, misses = 0;
  int blueKicks = 0, blueGoals = 0, redKicks = 0, redGoals = 0;
  int posts = 0, bars = 0, over = 0, wide = 0, weak = 0;
  bool suddenDeath = false;
  double gameSeconds = 0.0;
  int faults = 0;
  std::string firstFault;
};

// A person's timing is not exact to the frame: every press and hold is off by up to this.
constexpr double kTimingSpread = 0.03;
// From seeing the aim marker stop to the finger coming down.
constexpr double kReaction = 0.25;

// Blue's stand-in: what it sees is what the screen shows (the marker, the glove, the phase, the
// aim once it stops); it presses the penalty layout's button.
class Stander {
 public:
  Stander(PolicyKind kind, double beat, Engine& e) : kind_(kind), beat_(beat), e_(e) {}

  // Asked once before each frame; the answer is whether the button should be down, and playOne
  // turns changes of it into presses and releases. The phase check comes first so that a new
  // aiming phase has its fresh plan before the policy below reads it. A change of kicker counts as
  // new too, even if the phase is the same.
  bool want(const PenaltyShootout& s) {
    const double now = e_.clock().time();
    const bool taking = s.kicker() == 0;
    if (s.phase() != phase_ || taking != taking_) {  // a new phase of a kick
      phase_ = s.phase();
      taking_ = taking;
      if (phase_ == Phase::Aiming) plan(s);
    }
    switch (kind_) {
      case PolicyKind::Idle:
        return false;
      case PolicyKind::Beat:
        // Held for the first half of every beat: with a beat of 0.8 s, down for 0.4 s and up for
        // 0.4 s, by the engine's clock.
        return std::fmod(now, beat_) < beat_ * 0.5;  // never looks
      case PolicyKind::Masher:
        // next_ is when the button flips again, 0.08 to 0.5 s after the last flip. A new plan
        // lifts the button but leaves next_ alone, so it then stays up until that time.
        if (now >= next_) {
          held_ = !held_;
          next_ = now + e_.random().range(0.08f, 0.5f);
        }
        return held_;
      // One press per aiming phase, whichever side is kicking: done_ blocks a second one until
      // plan clears it. The release depends on time alone, so it still comes if the phase has
      // moved on meanwhile.
      case PolicyKind::Timed:
        // Goes as soon as it may and holds a fixed time.
        if (s.phase() == Phase::Aiming && !held_ && !done_) {
          held_ = true;
          next_ = now + 0.3;
        } else if (held_ && now >= next_) {
          held_ = false;
          done_ = true;
        }
        return held_;
      case PolicyKind::Skilled:
      case PolicyKind::Human:  // both read only the screen here: the marker, the glove, the aim
        return skilled(s, now);
    }
    return false;
  }

 private:
  // Runs as each aiming phase begins, for every policy, and drops a press still held from the kick
  // before. Side, spot and hold are drawn here for a kick; when keeping, skilled replaces side_
  // and hold_ once the aim has stopped.
  void plan(const PenaltyShootout& s) {
    Random& r = e_.random();
    held_ = done_ = false;
    pressAt_ = -1.0;
    side_ = r.range(0.0f, 1.0f) < 0.5f ? -1.0f : 1.0f;
    // A spot on the marker's scale, 0.8 to 1.5 out from the middle on the chosen side.
    want_ = side_ * r.range(0.8f, 1.5f);
    // Two fifths of the bar: firm and under the crossbar.
    hold_ = 0.4 * s.tuning.fullPowerHold + r.range(-kTimingSpread, kTimingSpread);
  }

  // Goes through one press per plan: wait for the moment, hold for hold_ seconds, then done_ keeps
  // the button up until the next plan. The hold is timed from the actual press, so a late press is
  // not cut short.
  bool skilled(const PenaltyShootout& s, double now) {
    if (done_) return false;
    if (held_) {
      if (now - heldSince_ >= hold_) {
        held_ = false;
        done_ = true;
      }
      return held_;
    }
    if (taking_) {
      if (s.phase() != Phase::Aiming) return false;
      // Watches the marker and presses as it reaches the spot, a little early or late.
      if (pressAt_ < 0.0) {
        const float x = s.markerX();
        // With want_ at 1.0, a marker seen between 0.88 and 1.12 sets the press 0 to 0.06 s ahead.
        // This call still answers false, so the press comes on a later frame at the earliest.
        if (std::abs(x - want_) < 0.12f) pressAt_ = now + e_.random().range(0.0, 2 * kTimingSpread);
        return false;
      }
      if (now < pressAt_) return false;
    } else {
      // Keeps: waits for the aim to stop, then goes for it when the glove points that way.
      if (!s.aimLocked() || s.keeperCommitted()) return false;
      // Runs once per kick, as a negative pressAt_ means the stopped aim has not been noticed yet.
      // The press is then due 0.22 to 0.28 s later.
      if (pressAt_ < 0.0) {
        pressAt_ = now + kReaction + e_.random().range(-kTimingSpread, kTimingSpread);
        const float aim = s.lockedAim();
        side_ = aim < 0.0f ? -1.0f : 1.0f;
        const auto& t = s.tuning;
        // How far the dive has to reach, as a share of the full hold. If reach ran from 0.5 to
        // 1.5, an aim of -1.0 would give 0.5, so half of fullReachHold. An aim nearer than reach.x
        // gives 0; the spread can then make hold_ negative, and the button goes up again on the
        // next call.
        const float share =
            std::clamp((std::abs(aim) - t.reach.x) / (t.reach.y - t.reach.x), 0.0f, 1.0f);
        hold_ = share * t.fullReachHold + e_.random().range(-kTimingSpread, kTimingSpread);
      }
      // Once the reaction time is over it still waits, frame by frame, until the glove is on the
      // aim's side. Dead centre counts as the positive side, as it does for the aim.
      if (now < pressAt_ || (s.gloveX() < 0.0f ? -1.0f : 1.0f) != side_) return false;
    }
    held_ = true;
    heldSince_ = now;
    return true;
  }

  PolicyKind kind_;
  double beat_;
  Engine& e_;
  // Starts as Closed so that the first aiming phase seen counts as new and gets a plan.
  Phase phase_ = Phase::Closed;
  bool taking_ = false;
  bool held_ = false, done_ = false;
  // All in seconds: next_ and pressAt_ are clock times to act at, heldSince_ is the clock time of
  // the press, and hold_ is a length.
  double next_ = 0.0, pressAt_ = -1.0, heldSince_ = 0.0, hold_ = 0.0;
  float side_ = 1.0f, want_ = 0.0f;
};

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// The bounds are exclusive, and a NaN fails every comparison, so it counts as outside.
bool insideStadium(Vec3 p) {
  return std::abs(p.x) < 6.0f && std::abs(p.z) < 14.0f && p.y > -1.0f && p.y < 40.0f;
}

// Builds an engine, preferences and scene of its own for each call, so shoot-outs on different
// threads share none of them. The references and body pointers below point into that scene and
// must not outlive the call.
ShootoutResult playOne(const Options& o, uint64_t seed) {
  Engine engine(std::make_unique<MemoryPrefs>(), seed);
  GameScene built = buildGameScene(engine);
  engine.runSeconds(0.3);  // start-up and the stored settings
  auto& s = built.ball->require<PenaltyShootout>();
  const bool stander = o.policySet;
  if (stander) {
    // As a player does: PENALTY, then 1 PLAYER.
    pressButton(engine.scene(), "penaltyButton");
    engine.runSeconds(0.2);
    pressButton(engine.scene(), "penaltyOnePlayerButton");
  } else {
    s.startComputerOnly();
  }
  auto& buttons = engine.scene()
                      .requireIncludingInactive("ControlButtonsPanel")
                      .require<PlayerButtonControls>();
  Stander blue(o.policy, o.beatSeconds, engine);
  bool held = false;
  ShootoutResult r;
  r.seed = seed;
  // Taken after the start-up and the menu presses, so neither the time limit nor gameSeconds
  // includes them. The limit is game time, not wall time.
  const double start = engine.clock().time();
  const double limit = o.maxMinutes * 60.0;
  std::vector<Rigidbody*> bodies;
  for (GameObject* p : built.players)
    for (Rigidbody* rb : p->getComponentsInChildren<Rigidbody>(true)) bodies.push_back(rb);
  // Counts every fault but keeps only the first one's text.
  auto fault = [&](const std::string& what) {
    if (r.faults++ == 0) r.firstFault = what;
  };
  size_t seen = 0;
  while (s.phase() != Phase::Ended && engine.clock().time() - start < limit) {
    if (stander) {
      const bool w = blue.want(s);
      // Only changes reach the game: a button wanted down for 20 frames gives one hold call and,
      // later, one release.
      if (w != held) {
        held = w;
        if (w)
          buttons.oneplayer_onebuttonmodeKickHold();
        else
          buttons.oneplayer_onebuttonmodeKickRelease();
      }
    }
    engine.frame(Engine::kHeadlessFrame);
    // The tallies grow when a kick is decided, so a changed total means lastResult is new. Without
    // this check the same result would be counted again on every frame.
    const size_t kicks = s.tally(0).size() + s.tally(1).size();
    if (kicks != seen) {
      seen = kicks;
      switch (s.lastResult()) {
        case Result::Post:
          ++r.posts;
          break;
        case Result::Bar:
          ++r.bars;
          break;
        case Result::OverBar:
          ++r.over;
          break;
        case Result::Wide:
          ++r.wide;
          break;
        case Result::Short:
          ++r.weak;
          break;
        default:
          break;
      }
      if (s.lastResult() == Result::Saved) ++r.saves;
    }
    const Vec3 bp = built.ball->transform().position();
    if (!finite(bp) || !insideStadium(bp)) fault("ball outside the stadium");
    for (Rigidbody* rb : bodies) {
      const Vec3 p = rb->transform().position();
      if (!finite(p) || !insideStadium(p)) {
        fault(rb->gameObject().name() + " outside the stadium");
        break;
      }
    }
    // Ends the shoot-out after the frame that went wrong; the score and kicks so far are still
    // reported.
    if (r.faults > 0) break;
  }
  // Running out of time, or stopping on a fault before the end, leaves -1.
  r.winner = s.phase() == Phase::Ended ? s.winner() : -1;
  r.blue = s.score(0);
  r.red = s.score(1);
  r.blueKicks = static_cast<int>(s.tally(0).size());
  r.redKicks = static_cast<int>(s.tally(1).size());
  r.blueGoals = r.blue;
  r.redGoals = r.red;
  r.kicks = r.blueKicks + r.redKicks;
  r.goals = r.blue + r.red;
  // What is left over: 10 kicks with 6 goals and 3 saves make 1 miss.
  r.misses = r.kicks - r.goals - r.saves;
  // With kicksEach at 5, a sixth kick by either side makes it sudden death.
  r.suddenDeath = std::max(r.blueKicks, r.redKicks) > s.tuning.kicksEach;
  r.gameSeconds = engine.clock().time() - start;
  return r;
}

}  // namespace

int playShootouts(const Options& o) {
  Log::instance().setEcho(false);
  const int n = o.matches;
  std::vector<ShootoutResult> results(static_cast<size_t>(n));
  std::atomic<int> next{0};
  std::mutex mutex;
  std::exception_ptr failure;
  const auto t0 = std::chrono::steady_clock::now();
  // At least one thread and no more than there are shoot-outs: 8 jobs for 3 shoot-outs start 3
  // threads.
  const int jobs = std::max(1, std::min(o.jobs, n));
  auto worker = [&] {
    // Each thread takes the next free number until none are left. The seed and the result slot
    // depend on that number alone, so the thread that plays it does not matter, and no two threads
    // write the same slot.
    for (int i = next++; i < n; i = next++) {
      try {
        results[static_cast<size_t>(i)] = playOne(o, o.seed + static_cast<uint64_t>(i));
      } catch (...) {
        // An exception leaving a thread would end the whole program, so the first is kept for the
        // caller. Setting next to n hands out no more shoot-outs; those already running play on.
        const std::lock_guard<std::mutex> lock(mutex);
        if (!failure) failure = std::current_exception();
        next = n;
      }
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(static_cast<size_t>(jobs));
  for (int t = 0; t < jobs; ++t) threads.emplace_back(worker);
  for (std::thread& t : threads) t.join();
  // Thrown again on the caller's thread after all have joined, so a failed run prints no results.
  if (failure) std::rethrow_exception(failure);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

  int decided = 0, blueWins = 0, redWins = 0, faults = 0, sudden = 0;
  long kicks = 0, goals = 0, saves = 0, misses = 0, posts = 0, bars = 0, over = 0, wide = 0,
       weak = 0, blueKicks = 0, blueGoals = 0, redKicks = 0, redGoals = 0;
  double gameSeconds = 0.0;
  std::string firstFault;
  Json list = Json::array();
  for (int i = 0; i < n; ++i) {
    const ShootoutResult& r = results[static_cast<size_t>(i)];
    const char* winner = r.winner == 0 ? "blue" : r.winner == 1 ? "red" : "none";
    if (o.json) {
      list.push_back({{"shootout", i + 1},
                      {"seed", r.seed},
                      {"winner", winner},
                      {"score", {r.blue, r.red}},
                      {"kicks", r.kicks},
                      {"saves", r.saves},
                      {"misses", r.misses},
                      {"sudden_death", r.suddenDeath},
                      {"seconds", r.gameSeconds},
                      {"faults", r.faults},
                      {"first_fault", r.faults ? Json(r.firstFault) : Json(nullptr)}});
    } else {
      // The joined fault text is a temporary that lives until the end of this whole call, so its
      // c_str stays valid while printf reads it.
      std::printf(
          "shoot-out %d: winner %s, %d-%d, %d kicks (saved %d, missed %d)%s, %.1f s, "
          "faults %d%s%s\n",
          i + 1, winner, r.blue, r.red, r.kicks, r.saves, r.misses,
          r.suddenDeath ? ", sudden death" : "", r.gameSeconds, r.faults,
          r.faults ? " (first: " : "", r.faults ? (r.firstFault + ")").c_str() : "");
    }
    if (r.winner >= 0) {
      ++decided;
      (r.winner == 0 ? blueWins : redWins)++;
    }
    // Must come before the sum below, as a zero total is what marks this fault as the first.
    if (r.faults > 0 && faults == 0)
      firstFault = "shoot-out " + std::to_string(i + 1) + ": " + r.firstFault;
    faults += r.faults;
    sudden += r.suddenDeath ? 1 : 0;
    kicks += r.kicks;
    goals += r.goals;
    saves += r.saves;
    misses += r.misses;
    posts += r.posts;
    bars += r.bars;
    over += r.over;
    wide += r.wide;
    weak += r.weak;
    blueKicks += r.blueKicks;
    blueGoals += r.blueGoals;
    redKicks += r.redKicks;
    redGoals += r.redGoals;
    gameSeconds += r.gameSeconds;
  }
  // Gives 0 instead of dividing by zero, for example when no shoot-out was decided.
  auto per = [](double a, double b) { return b > 0 ? a / b : 0.0; };
  // Game time summed over all threads: 4 threads playing 60 s each in 10 s of wall time give 24.
  const double speed = wall > 0 ? gameSeconds / wall : 0.0;
  const std::string who = o.policySet ? policyName(o) + " (blue) against the computer"
                                      : std::string("the computer both sides");
  if (o.json) {
    Json doc = {
        {"seed", o.seed},
        {"mode", "penalty"},
        {"policy", o.policySet ? Json(policyName(o)) : Json(nullptr)},
        {"computer_level", "NORMAL"},
        {"shootouts", n},
        {"decided", decided},
        {"blue_wins", blueWins},
        {"red_wins", redWins},
        {"blue_win_share", per(blueWins, decided)},
        {"kicks", kicks},
        {"goals_per_kick", per(goals, kicks)},
        {"saves_per_kick", per(saves, kicks)},
        {"misses_per_kick", per(misses, kicks)},
        {"blue_goals_per_kick", per(blueGoals, blueKicks)},
        {"red_goals_per_kick", per(redGoals, redKicks)},
        {"misses",
         {{"post", posts}, {"bar", bars}, {"over_the_bar", over}, {"wide", wide}, {"short", weak}}},
        {"sudden_death_share", per(sudden, n)},
        {"faults", faults},
        {"first_fault", firstFault},
        {"sim_speed", speed},
        {"jobs", jobs},
        {"results", std::move(list)}};
    std::printf("%s\n", doc.dump(2).c_str());
  } else {
    std::printf(
        "summary: %d shoot-outs, %s, computer NORMAL: %d decided (blue %d, red %d), %ld kicks, "
        "goals_per_kick %.3f (blue %.3f, red %.3f), saves_per_kick %.3f, misses_per_kick %.3f "
        "(post %ld, bar %ld, over %ld, wide %ld, short %ld), sudden death %.3f of shoot-outs, "
        "%d faults, %.1f game s per wall s (%d jobs)\n",
        n, who.c_str(), decided, blueWins, redWins, kicks, per(goals, kicks),
        per(blueGoals, blueKicks), per(redGoals, redKicks), per(saves, kicks), per(misses, kicks),
        posts, bars, over, wide, weak, per(sudden, n), faults, speed, jobs);
  }
  // Only faults make this 1; a shoot-out that ran out of time just goes uncounted in decided.
  return faults > 0 ? 1 : 0;
}

}  // namespace tv::sim
