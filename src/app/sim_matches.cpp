// Whole matches headless through the real scene: one line per match and a summary.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/sim_matches.h"
#include "app/sim_measures.h"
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
#include "platform/ui.h"
#include "players/PlayerButtonControls.h"
#include "players/PlayerController2.h"
#include "powerups/powerUps_.h"
#include "presentation/GoalReplay.h"

namespace tv::sim {

namespace {

// Ordered, so the report reads in the order it is written.
using Json = nlohmann::ordered_json;

// Filled at the end of playOne() whether the match was won, ran out of time or stopped on a fault.
// faults counts them, but firstFault keeps the text of the first one.
struct MatchResult {
  uint64_t seed = 0;
  int blue = 0, red = 0;
  bool decided = false;
  double gameSeconds = 0.0;
  int faults = 0;
  std::string firstFault;
  std::map<std::string, int> powerUpsTaken;  // kind name -> pick-ups the ball took
  int replays = 0;                           // goal replays watched to their end
  MatchMeasures measures;
};

// What physics holds of a body, compared bit for bit around a replay.
struct BodyPose {
  Vec3 position, velocity, angularVelocity;
  Quat rotation;
  bool operator==(const BodyPose&) const = default;
};

// Keeps the order of the given list. Two results can be compared only if they come from the same
// list, as both calls in playOne() do.
std::vector<BodyPose> posesOf(const std::vector<Rigidbody*>& bodies) {
  std::vector<BodyPose> out;
  out.reserve(bodies.size());
  for (const Rigidbody* rb : bodies)
    out.push_back({rb->position(), rb->velocity(), rb->angularVelocity(), rb->rotation()});
  return out;
}

bool canPress(Scene& scene, std::string_view name) {
  GameObject* o = scene.find(name);
  const Button* b = o ? o->getComponent<Button>() : nullptr;
  return b && b->canPress();
}

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The stadium's box: the pitch with its run-off, up to well above any lob.
bool insideStadium(Vec3 p) {
  // The limits are strict, so x = 6.0 is already outside. A NaN fails the comparisons as well,
  // which is why callers test finite() first and can report it as what it is.
  return std::abs(p.x) < 6.0f && std::abs(p.z) < 14.0f && p.y > -1.0f && p.y < 40.0f;
}

// Builds a private engine and scene from the seed, launches the match and runs it frame by frame
// until a winner, the time limit or a fault. In a played frame the policies press, the engine
// moves on, the watch records and then the ball and bodies are checked. The order matters: presses
// have to come before the frame they act in, and the checks look at the state it left.
MatchResult playOne(const Options& o, uint64_t seed) {
  Engine engine(std::make_unique<MemoryPrefs>(), seed);
  GameScene built = buildGameScene(engine);
  MainScript& main = built.mainObj->require<MainScript>();
  engine.runSeconds(0.3);  // start-up and the stored settings
  // These functions toggle, so they are called only when the setting is still off; calling them
  // when it is already on would turn it off.
  if (o.endless && !main.endlessMode) main.endlessToggleFunction();
  if (o.replays && !main.replayMode) main.replaysToggleFunction();
  engine.runFrames(1);
  // As the match-settings screen leaves them: the stored options, which the launch applies.
  if (o.powerUps) engine.prefs().set(keys::powerUpStatus_, *o.powerUps ? 0 : 1);
  if (o.weather) engine.prefs().set(keys::weatherStatus_, *o.weather);
  engine.prefs().set(keys::matchRuleSet, ruleSetName(o.rules));
  engine.prefs().set(keys::cpuLevel, cpuLevelName(o.cpu));
  MatchResult r;
  // Captures r by reference and must be set before play starts, or early pick-ups would go
  // uncounted.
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
  // Order carries the side: entry 0 presses for blue and entry 1 for red, which the frame loop
  // relies on when it picks the players. With no human side the list stays empty.
  std::vector<Policy> humans;
  if (mode != MatchMode::CpuVsCpu) humans.emplace_back(o.policy, true, engine, o.beatSeconds);
  if (mode == MatchMode::TwoPlayers) humans.emplace_back(o.policy, false, engine, o.beatSeconds);

  std::vector<Rigidbody*> bodies;
  // Just the players' bodies, for the limits checked after a played frame; the ball has its own
  // checks. The replay comparison uses the list held by GoalReplay instead.
  for (GameObject* p : built.players)
    for (Rigidbody* rb : p->getComponentsInChildren<Rigidbody>(true)) bodies.push_back(rb);
  Rigidbody& ballBody = built.ball->require<Rigidbody>();
  const ballStart& ballRules = built.ball->require<ballStart>();
  MatchWatch watch(engine, built);
  GoalReplay& replay = engine.scene().require("GoalReplay").require<GoalReplay>();
  std::vector<Rigidbody*> everyBody = replay.bodies;
  std::vector<BodyPose> beforeReplay;
  // replayedGoal is the time of the last goal whose replay was pressed. After a press for a goal
  // at 42.0 s, goalTime() > replayedGoal stays false until a later goal, so one goal is not
  // replayed twice.
  double replayedGoal = -1.0, replayGameTime = 0.0;

  // The clock has already run through start-up, so the limit and the match length are measured
  // from here.
  const double start = engine.clock().time();
  const double limit = o.maxMinutes * 60.0;
  int ballOverCap = 0;  // frames in a row the ball has run past its caps
  // Records without stopping; the loop breaks further down, so several faults can be counted in
  // one frame, with the first one kept as text.
  auto fault = [&](const std::string& what) {
    if (r.faults++ == 0) r.firstFault = what;
  };
  while (!main.gameEndFlag && engine.clock().time() - start < limit) {
    if (o.replays) {
      // A second of play after the goal, while the button is in: press it, as a player would.
      if (!replay.playing() && replay.goalTime() > replayedGoal && main.goalWidgetEnable &&
          engine.clock().time() >= replay.goalTime() + 1.0 &&
          canPress(engine.scene(), "replayButton")) {
        replayedGoal = replay.goalTime();
        beforeReplay = posesOf(everyBody);
        replayGameTime = engine.clock().time();
        pressButton(engine.scene(), "replayButton");
        if (!replay.playing()) fault("the replay button did not play the goal");
      }
      // Replay frames skip the policies, the watch and the checks through the continue below, so
      // they add nothing to the measures. The frame in which playing() turns false is where the
      // match is compared with the saved poses and time.
      if (replay.playing()) {
        engine.frame(Engine::kHeadlessFrame);  // no presses reach a match standing still
        if (!replay.playing()) {
          ++r.replays;
          // A replay has to leave the clock where it was too: the time limit and the length of the
          // match are read from it.
          if (posesOf(everyBody) != beforeReplay || engine.clock().time() != replayGameTime)
            fault("the replay moved the match");
        }
        if (r.faults > 0) break;
        continue;
      }
    }
    for (size_t i = 0; i < humans.size(); ++i)
      humans[i].frame(buttons, *built.ball, i == 0 ? b1 : r1, i == 0 ? b2 : r2);
    engine.frame(Engine::kHeadlessFrame);
    watch.afterFrame();

    const Vec3 bp = built.ball->transform().position();
    const Vec3 bv = ballBody.velocity();
    // finite() also turns down infinities, so these come out as NaN faults. The else keeps the
    // stadium test off such values, and the ball gets one fault of these two kinds at most.
    if (!finite(bp) || !finite(bv))
      fault("ball NaN");
    else if (!insideStadium(bp))
      fault("ball outside the stadium");
    // The caps act before each step, so one hard hit shows past them for that step; a speed that
    // stays past them for a tenth of a second means they are not holding.
    const bool overCaps =
        std::abs(bv.z) > ballRules.maxBallZVelo + 1.0f || bv.y > ballRules.maxBallYVelo + 1.0f;
    // A single frame under the caps starts the count over: five frames over, one under and five
    // more give no fault, while six in a row do.
    ballOverCap = overCaps ? ballOverCap + 1 : 0;
    if (finite(bp) && insideStadium(bp) && ballOverCap >= 6) fault("ball beyond its speed caps");
    // Stops at the first bad body, so a broken frame adds one player fault at most. The finite
    // test comes first because a NaN velocity compares false with the speed limit and would slip
    // past it.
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
  r.seed = seed;
  r.measures = watch.measures();
  r.blue = main.blueTeamScore;
  r.red = main.redTeamScore;
  r.decided = main.gameEndFlag;
  r.gameSeconds = engine.clock().time() - start;
  return r;
}

// The q-quantile, interpolated; none of an empty list.
std::optional<double> percentile(std::vector<double> v, double q) {
  // Example: 10, 20 and 40 at q 0.9 give position 1.8, so the result lies 0.8 of the way from 20
  // to 40, which is 36. The min keeps the upper index inside the list when the position is the
  // last element, as with a single value.
  if (v.empty()) return std::nullopt;
  std::sort(v.begin(), v.end());
  const double pos = q * static_cast<double>(v.size() - 1);
  const size_t lo = static_cast<size_t>(pos);
  const size_t hi = std::min(lo + 1, v.size() - 1);
  return v[lo] + (v[hi] - v[lo]) * (pos - static_cast<double>(lo));
}

Json orNull(std::optional<double> v) { return v ? Json(*v) : Json(nullptr); }
// Gives no value rather than dividing by zero: with no goals the share of own goals is unknown,
// not 0. The report then shows null in JSON and none in text.
std::optional<double> share(double part, double whole) {
  if (whole <= 0.0) return std::nullopt;
  return part / whole;
}
std::string text(std::optional<double> v, const char* format) {
  if (!v) return "none";
  char buf[32];
  std::snprintf(buf, sizeof buf, format, *v);
  return buf;
}

// "player1_2" -> "BluePlayer2": the body a part's tag belongs to.
std::string bodyOfTag(const std::string& tag) {
  for (size_t i = 0; i < 4; ++i)
    if (tag == kBodyTags[i]) return kBodyNames[i];
  return tag.empty() ? "nobody" : tag;
}

std::string traceLine(const GoalRecord& g) {
  char buf[320];
  if (g.lastTag.empty()) {
    std::snprintf(buf, sizeof buf, "  goal at %.1f s: %d-%d, no player touched the ball", g.at,
                  g.blue, g.red);
    return buf;
  }
  std::snprintf(buf, sizeof buf,
                "  goal at %.1f s: %d-%d, last touched by %s (%s) at z %.1f, y %.2f, %.1f s "
                "before, highest %.2f m since%s%s%s",
                g.at, g.blue, g.red, bodyOfTag(g.lastTag).c_str(), g.lastPart.c_str(), g.lastAt.z,
                g.lastAt.y, g.sinceLast, g.peakSinceLast, g.own ? ", own goal" : "",
                g.header ? ", header" : "", g.air ? ", in the air" : "");
  return buf;
}

Json goalJson(const GoalRecord& g) {
  Json j = {{"at_s", g.at},
            {"scored_by", g.blueScored ? "blue" : "red"},
            {"score", {g.blue, g.red}},
            {"last_touch", g.lastTag.empty() ? Json(nullptr) : Json(bodyOfTag(g.lastTag))}};
  // These keys are missing altogether when nobody touched the ball, so a reader should look at
  // last_touch for null first.
  if (!g.lastTag.empty()) {
    j["last_part"] = g.lastPart;
    j["last_touch_at"] = {g.lastAt.x, g.lastAt.y, g.lastAt.z};
    j["seconds_since_touch"] = g.sinceLast;
    j["highest_since_touch"] = g.peakSinceLast;
  }
  j["own"] = g.own;
  j["air"] = g.air;
  j["header"] = g.header;
  return j;
}

// Plays every match over `jobs` threads and hands each result to `take` in match order, as soon
// as it and all before it are done. A match is the whole of its own engine and scene: the threads
// share only the clips (made once, by whichever asks first, and never changed) and the log.
template <typename Take>
void playAll(const Options& o, Take&& take) {
  // More threads than matches would have nothing to do: 8 jobs for 3 matches become 3. The lower
  // bound covers a count below 1.
  const int jobs = std::max(1, std::min(o.jobs, o.matches));
  // One slot per match, filled by whichever thread plays it and emptied by the loop that hands
  // results on. mutex guards the slots and failure; next is atomic and needs no lock.
  std::vector<std::optional<MatchResult>> done(static_cast<size_t>(o.matches));
  std::mutex mutex;
  std::condition_variable ready;
  std::atomic<int> next{0};
  std::exception_ptr failure;
  auto worker = [&] {
    // Each index is handed out once, and the seed follows from the index rather than from the
    // thread. That is why the results do not depend on the number of jobs.
    for (int i = next++; i < o.matches; i = next++) {
      std::optional<MatchResult> r;
      try {
        r = playOne(o, o.seed + static_cast<uint64_t>(i));
      } catch (...) {
        const std::lock_guard<std::mutex> lock(mutex);
        // Only the first exception is kept. Raising next to the match count makes the other
        // workers' next draw end their loop.
        if (!failure) failure = std::current_exception();
        next = o.matches;  // the others stop after the match they are playing
      }
      // After an exception r is empty, so the slot stays empty, but the notify still wakes the
      // waiting loop, which then sees failure.
      const std::lock_guard<std::mutex> lock(mutex);
      done[static_cast<size_t>(i)] = std::move(r);
      ready.notify_all();
    }
  };
  if (jobs == 1) {
    for (int i = 0; i < o.matches; ++i) take(i, playOne(o, o.seed + static_cast<uint64_t>(i)));
    return;
  }
  std::vector<std::thread> threads;
  threads.reserve(static_cast<size_t>(jobs));
  for (int t = 0; t < jobs; ++t) threads.emplace_back(worker);
  for (int i = 0; i < o.matches; ++i) {
    std::unique_lock<std::mutex> lock(mutex);
    // The failure test keeps this wait from lasting forever when the awaited match will never be
    // filled in. Results already finished are still handed on until the first empty slot.
    ready.wait(lock, [&] { return done[static_cast<size_t>(i)].has_value() || failure; });
    if (!done[static_cast<size_t>(i)]) break;
    MatchResult r = std::move(*done[static_cast<size_t>(i)]);
    done[static_cast<size_t>(i)].reset();  // a long run keeps only what is still to be printed
    lock.unlock();
    take(i, r);
  }
  // The workers use this function's locals by reference, so they are joined before the exception
  // is thrown again.
  for (std::thread& t : threads) t.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

std::string policyName(const Options& o) {
  switch (o.policy) {
    case PolicyKind::Idle:
      return "idle";
    case PolicyKind::Masher:
      return "masher";
    case PolicyKind::Timed:
      return "timed";
    case PolicyKind::Skilled:
      return "skilled";
    case PolicyKind::Human:
      return "human";
    case PolicyKind::Beat: {
      char buf[32];
      std::snprintf(buf, sizeof buf, "beat:%g", o.beatSeconds);
      return buf;
    }
  }
  return "idle";
}

// Adds up the matches and reports them as text or JSON. playAll() calls the lambda on this thread
// and in match order, so the totals need no lock and the lines come out in order.
int playMatches(const Options& o) {
  Log::instance().setEcho(false);
  std::vector<double> lengths, firstTouches;
  int decided = 0, blueWins = 0, redWins = 0, faults = 0;
  int goals = 0, ownGoals = 0, airGoals = 0, headerGoals = 0, outs = 0, stuns = 0, falls = 0;
  int replays = 0, unfinished = 0, kickOffSideGoals = 0, quickGoals = 0;
  long playFrames = 0, watchedFrames = 0, above1m = 0, above2m = 0;
  std::map<std::string, int> powerUpsTaken;
  double gameSeconds = 0.0;
  std::string firstFault;  // of the first match that faulted, with its number
  Json results = Json::array();
  const auto t0 = std::chrono::steady_clock::now();
  playAll(o, [&](int i, const MatchResult& r) {
    const MatchMeasures& m = r.measures;
    const char* winner = !r.decided ? "none" : r.blue > r.red ? "blue" : "red";
    int own = 0, air = 0, headers = 0;
    for (const GoalRecord& g : m.goals) {
      own += g.own ? 1 : 0;
      air += g.air ? 1 : 0;
      headers += g.header ? 1 : 0;
      kickOffSideGoals += g.kickOffSideScored ? 1 : 0;
      // A negative time is left out here, so goals with no time since the kick-off touch do not
      // count as quick.
      quickGoals += g.sinceKickOffTouch >= 0.0 && g.sinceKickOffTouch <= kQuickGoalSeconds ? 1 : 0;
    }
    // Ran to the time limit undecided: a match a player could never have finished.
    const bool ranOut = !r.decided && r.faults == 0 && !o.endless;
    if (o.json) {
      Json match = {{"match", i + 1},
                    {"seed", r.seed},
                    {"winner", winner},
                    {"score", {r.blue, r.red}},
                    {"seconds", r.gameSeconds},
                    {"goals", static_cast<int>(m.goals.size())},
                    {"own_goals", own},
                    {"air_goals", air},
                    {"header_goals", headers},
                    {"outs", m.outs},
                    {"head_stuns", m.headStuns},
                    {"falls", m.falls},
                    {"kickoff_first_touch_s", m.kickOffFirstTouch},
                    {"play_frames", m.playFrames},
                    {"in_play_share", orNull(share(static_cast<double>(m.playFrames), m.frames))},
                    {"unfinished", ranOut},
                    {"ball_above_1m_frames", m.above1mFrames},
                    {"ball_above_2m_frames", m.above2mFrames},
                    {"powerups_taken", r.powerUpsTaken},
                    {"replays_watched", r.replays},
                    {"faults", r.faults},
                    {"first_fault", r.faults ? Json(r.firstFault) : Json(nullptr)}};
      if (o.trace) {
        Json trace = Json::array();
        for (const GoalRecord& g : m.goals) trace.push_back(goalJson(g));
        match["trace"] = std::move(trace);
      }
      results.push_back(std::move(match));
    } else {
      std::printf(
          "match %d: winner %s, %d-%d, %.1f s, goals %zu (own %d, air %d, headers %d), outs %d, "
          "stuns %d, falls %d, faults %d%s%s%s\n",
          i + 1, winner, r.blue, r.red, r.gameSeconds, m.goals.size(), own, air, headers, m.outs,
          m.headStuns, m.falls, r.faults, r.faults ? " (first: " : "",
          r.faults ? (r.firstFault + ")").c_str() : "", ranOut ? ", unfinished" : "");
      if (o.trace)
        for (const GoalRecord& g : m.goals) std::printf("%s\n", traceLine(g).c_str());
      std::fflush(stdout);
    }
    // Lengths come from decided matches alone; an unfinished one would add the time limit and not
    // the length of a match.
    if (r.decided) {
      ++decided;
      lengths.push_back(r.gameSeconds);
      (r.blue > r.red ? blueWins : redWins)++;
    }
    // Has to come before faults is raised below, since a zero total is what marks the first
    // faulting match.
    if (r.faults > 0 && faults == 0)
      firstFault = "match " + std::to_string(i + 1) + ": " + r.firstFault;
    faults += r.faults;
    unfinished += ranOut ? 1 : 0;
    replays += r.replays;
    goals += static_cast<int>(m.goals.size());
    ownGoals += own;
    airGoals += air;
    headerGoals += headers;
    outs += m.outs;
    stuns += m.headStuns;
    falls += m.falls;
    playFrames += m.playFrames;
    watchedFrames += m.frames;
    above1m += m.above1mFrames;
    above2m += m.above2mFrames;
    // The touches of all matches are pooled, so the median is taken over kick-offs and not over
    // matches.
    firstTouches.insert(firstTouches.end(), m.kickOffFirstTouch.begin(), m.kickOffFirstTouch.end());
    for (const auto& [kind, n] : r.powerUpsTaken) powerUpsTaken[kind] += n;
    gameSeconds += r.gameSeconds;
  });
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const std::optional<double> median = percentile(lengths, 0.5), p90 = percentile(lengths, 0.9);
  const std::optional<double> kickOff = percentile(firstTouches, 0.5);
  // Goals over game time: 12 goals in 300 s are 2.4 a minute.
  const double perMinute = gameSeconds > 0 ? goals / (gameSeconds / 60.0) : 0.0;
  const double speed = wall > 0 ? gameSeconds / wall : 0.0;
  // A double, so that 3 outs in 2 matches give 1.5 and not 1.
  const double n = o.matches;
  const std::optional<double> ownShare = share(ownGoals, goals), airShare = share(airGoals, goals);
  // Height shares are taken over the frames in play; inPlay below is taken over all watched
  // frames.
  const std::optional<double> high1 = share(static_cast<double>(above1m), playFrames);
  const std::optional<double> high2 = share(static_cast<double>(above2m), playFrames);
  const std::optional<double> inPlay =
      share(static_cast<double>(playFrames), static_cast<double>(watchedFrames));
  const std::optional<double> kickOffSide = share(kickOffSideGoals, goals);
  const std::optional<double> quick = share(quickGoals, goals);
  if (o.json) {
    Json taken = Json::object();
    for (const auto& [kind, count] : powerUpsTaken) taken[kind] = count;
    // Options not given are reported by the defaults written here, on and normal; they are not
    // read back from a match, so they have to agree with the store's defaults.
    Json doc = {{"seed", o.seed},
                {"mode", o.mode},
                {"policy", o.mode == "cpuvscpu" ? Json(nullptr) : Json(policyName(o))},
                {"options",
                 {{"powerups", o.powerUps.value_or(true) ? "on" : "off"},
                  {"weather", o.weather.value_or(0) == 1   ? "rain"
                              : o.weather.value_or(0) == 2 ? "snow"
                                                           : "normal"},
                  {"endless", o.endless},
                  {"replays", o.replays ? "on" : "off"},
                  {"rules", ruleSetName(o.rules)},
                  {"cpu", cpuLevelName(o.cpu)},
                  {"max_minutes", o.maxMinutes},
                  {"fault_speed", o.faultSpeed}}},
                {"matches", o.matches},
                {"decided", decided},
                {"blue_wins", blueWins},
                {"red_wins", redWins},
                {"medians_of", "decided matches"},
                {"median_match_seconds", orNull(median)},
                {"p90_match_seconds", orNull(p90)},
                {"goals_per_minute", perMinute},
                {"goals", goals},
                {"own_goal_share", orNull(ownShare)},
                {"air_goal_share", orNull(airShare)},
                {"header_goals", headerGoals},
                {"outs", outs},
                {"outs_per_match", outs / n},
                {"head_stuns", stuns},
                {"head_stuns_per_match", stuns / n},
                {"falls_per_match", falls / n},
                {"kickoff_first_touch_median_s", orNull(kickOff)},
                {"kickoffs_touched", firstTouches.size()},
                {"ball_above_1m_share", orNull(high1)},
                {"ball_above_2m_share", orNull(high2)},
                {"in_play_share", orNull(inPlay)},
                {"kickoff_side_goal_share", orNull(kickOffSide)},
                {"quick_goal_share", orNull(quick)},
                {"replays_watched", replays},
                {"faults", faults},
                {"first_fault", firstFault},
                {"unfinished", unfinished},
                {"sim_speed", speed},
                {"jobs", std::max(1, std::min(o.jobs, o.matches))},
                {"powerups_taken", taken},
                {"powerup_kinds_taken", powerUpsTaken.size()},
                {"results", std::move(results)}};
    std::printf("%s\n", doc.dump(2).c_str());
  } else {
    std::printf(
        "summary: %d matches, %d decided (blue %d, red %d), median %s s, p90 %s s (of decided "
        "matches), %.2f goals/min, own goals %s, air goals %s, %d headers, %.2f outs, %.2f head "
        "stuns, %.2f falls a match, kick-off to first touch %s s (median), ball above 1 m %s of "
        "play, above 2 m %s, in play %s of the clock, kick-off side scored %s of goals, quick "
        "goals %s, %d replays watched, %d faults, %d unfinished, %.1f game s per wall s (%d "
        "jobs)\n",
        o.matches, decided, blueWins, redWins, text(median, "%.1f").c_str(),
        text(p90, "%.1f").c_str(), perMinute, text(ownShare, "%.3f").c_str(),
        text(airShare, "%.3f").c_str(), headerGoals, outs / n, stuns / n, falls / n,
        text(kickOff, "%.2f").c_str(), text(high1, "%.4f").c_str(), text(high2, "%.4f").c_str(),
        text(inPlay, "%.3f").c_str(), text(kickOffSide, "%.3f").c_str(),
        text(quick, "%.3f").c_str(), replays, faults, unfinished, speed,
        std::max(1, std::min(o.jobs, o.matches)));
    for (const auto& [kind, count] : powerUpsTaken)
      std::printf("  taken %s: %d\n", kind.c_str(), count);
  }
  // An unfinished match fails the run as a fault does; in endless mode ranOut is never set, so
  // only faults count there.
  return faults > 0 || unfinished > 0 ? 1 : 0;
}

}  // namespace tv::sim
