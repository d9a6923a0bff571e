// trelvado-sim: the game headless, faster than real time, for tests, tuning and benchmarks.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/cli_options.h"
#include "app/sim_lockstep.h"
#include "app/sim_matches.h"
#include "app/sim_online.h"
#include "app/sim_penalty.h"
#include "content/GameScene.h"
#include "platform/asset_cache.h"
#include "platform/baseline_maths.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace tv::sim {
// Trials of the player bodies; 0 when every bound holds, 1 when one fails.
int physicsCheck(uint64_t seed, bool json);
}  // namespace tv::sim

namespace {

// Two parsers stand behind this text: runLockstep() takes the options of --online-pair and
// --replay-log, and parse() takes the rest. A new or changed option has to be updated here and in
// the parser that reads it, and in parse()'s rule table if it depends on the mode.
const char* const kUsage =
    "usage: trelvado-sim --dump-scene [--frames N]\n"
    "       trelvado-sim --physics-check [--seed S] [--json]\n"
    "       trelvado-sim --online-pair N [--seed S] [--input-delay D] [--server ws://HOST:PORT]\n"
    "                    [--json]\n"
    "       trelvado-sim --replay-log FILE [--max-steps N]\n"
    "       trelvado-sim [--mode cpuvscpu|1p|2p|penalty]\n"
    "                    [--policy idle|masher|timed|skilled|human|beat:S] [--matches N]\n"
    "                    [--seed S] [--max-minutes M] [--endless] [--fault-speed V]\n"
    "                    [--powerups on|off] [--weather normal|rain|snow] [--replays on|off]\n"
    "                    [--rules classic|skill] [--cpu easy|normal|hard]\n"
    "                    [--json] [--trace] [--jobs N]\n"
    "  --dump-scene     print the built game scene as a tree\n"
    "  --frames N       run N headless frames before dumping (default 0)\n"
    "  --physics-check  run the player body trials and report them\n"
    "  --mode           who plays: the computer both sides (default), one player, two players;\n"
    "                   penalty: shoot-outs (--matches of them), the computer both sides, or\n"
    "                   blue played by --policy against the computer\n"
    "  --policy         how a human side presses (default idle; only with --mode 1p, 2p or "
    "penalty):\n"
    "                   idle never, masher at random, timed when the ball is in reach,\n"
    "                   beat:S blindly every S seconds (half held), skilled as a good player\n"
    "                   faster than a hand (on the very frame, from the engine's own speeds\n"
    "                   and contact flags), human as skilled but as a person can: on what\n"
    "                   the screen showed 0.15-0.25 s before, speeds judged from the poses\n"
    "  --matches N      matches to play (default 1), seeds S, S+1, ...\n"
    "  --jobs N         matches played at once, each on its own thread (default: one per\n"
    "                   core); the results are the same for any N\n"
    "  --max-minutes M  game-time limit of a match (default 10)\n"
    "  --endless        endless mode\n"
    "  --fault-speed V  a body faster than V m/s is a fault (default 40; the bodies' own caps\n"
    "                   keep them far below it)\n"
    "  --powerups       the power-up match option, as the match-settings panel sets it\n"
    "                   (default on, as a new player's game has it)\n"
    "  --weather        the weather match option, as the match-settings panel sets it\n"
    "                   (default normal)\n"
    "  --replays        on: the replays setting on, and the replay button pressed at every goal\n"
    "                   and watched to its end; a replay that moves the match is a fault\n"
    "                   (default off)\n"
    "  --rules          the rule set, as the match-settings panel stores it (default: what a\n"
    "                   new game plays by, classic)\n"
    "  --cpu            the computer's level in one-player matches (default normal)\n"
    "  --seed S         seed, a whole number from 0 (default 1)\n"
    "  --json           one JSON document instead of text: the options, the summary and\n"
    "                   each match's results (with --trace, its goals too)\n"
    "  --trace          a line per goal: the last player to touch the ball, with which part,\n"
    "                   where and when\n"
    "  --online-pair N  N two-player matches of two games in lockstep, each side pressing at\n"
    "                   random; each match's final states and a replay of its input log compared\n"
    "  --input-delay D  steps (of 20 ms) from a press to the step it is played in (default 2)\n"
    "  --server URL     play the pairs through trelvado-server's lockstep relay; with it:\n"
    "    --quick        paired by QUICK MATCH (default: PLAY A FRIEND's code)\n"
    "    --rematch      the matches after the first are REMATCHes, both pressing it at once\n"
    "    --realtime     50 steps a second, as in a window (default: as fast as inputs come)\n"
    "    --added-delay MS  a proxy adding MS +-15 ms each way between each game and the server\n"
    "    --red-quits-at S, --red-desyncs-at S, --red-claims B-R  red goes silent, plays one\n"
    "                   press of its own, or claims a score it did not play\n"
    "  --replay-log F   play an input log through headless; its result and state hash as JSON\n"
    "  --max-steps N    the steps a replayed log may run at most (default 30000)\n"
    "  --help, -h       this text\n"
    "exit status: 0 when every match ran clean and every check held; 1 when a match faulted,\n"
    "a match (outside endless mode) reached --max-minutes undecided (counted as unfinished),\n"
    "a check failed or the simulator could not run; 2 for a bad command line\n";

// Shoot-outs have no value here: --mode penalty stays Mode::Matches, and main() tells it apart by
// the string in the match options.
enum class Mode { Matches, DumpScene, PhysicsCheck };

// parse() fills a local Command and copies it out on success or for --help, so after a refusal the
// caller's copy still has its defaults.
struct Command {
  Mode mode = Mode::Matches;
  int frames = 0;
  tv::sim::Options matches;
  bool help = false;
};

// The options given, by name, so the ones that do nothing in the chosen mode can be refused.
struct Given {
  // Names are kept as typed, and an option given twice appears twice, which has() does not mind.
  std::vector<std::string> names;
  bool has(const std::string& n) const {
    for (const std::string& g : names)
      if (g == n) return true;
    return false;
  }
};

// "idle", "masher", "timed", "skilled", "human" or "beat:SECONDS" with a period from 0.04 s (two
// frames, one held and one let go) to 60 s.
bool readPolicy(tv::cli::ArgReader& args, const std::string& option, tv::sim::Options* out) {
  constexpr const char* kWanted = "idle, masher, timed, skilled, human or beat:SECONDS";
  std::string v;
  if (!args.value(option, std::string("one of ") + kWanted, &v)) return false;
  using tv::sim::PolicyKind;
  const std::pair<const char*, PolicyKind> plain[] = {{"idle", PolicyKind::Idle},
                                                      {"masher", PolicyKind::Masher},
                                                      {"timed", PolicyKind::Timed},
                                                      {"skilled", PolicyKind::Skilled},
                                                      {"human", PolicyKind::Human}};
  for (const auto& [name, kind] : plain) {
    if (v == name) {
      out->policy = kind;
      return true;
    }
  }
  const std::string beat = "beat:";
  // rfind with position 0 can match only at the start, so this is a prefix test. For beat:0.5 the
  // substring 0.5 is parsed and beatSeconds becomes 0.5; beat:0.02 is below the 0.04 limit and
  // gets the message about the range rather than the list of policies.
  if (v.rfind(beat, 0) == 0) {
    double period = 0.0;
    if (tv::cli::parseNumber(std::string_view(v).substr(beat.size()), &period) && period >= 0.04 &&
        period <= 60.0) {
      out->policy = PolicyKind::Beat;
      out->beatSeconds = period;
      return true;
    }
    return args.fail(tv::cli::badValue(option, v, "beat:SECONDS with SECONDS from 0.04 to 60"));
  }
  return args.fail(tv::cli::badValue(option, v, kWanted));
}

// Works in two passes. The loop reads the options in the order typed and records their names; the
// checks after it compare those names with the final mode, so --frames 5 --dump-scene and
// --dump-scene --frames 5 are treated alike. The first problem ends the parse with its message in
// *error.
bool parse(int argc, char** argv, Command* out, std::string* error) {
  tv::cli::ArgReader args(argc, argv);
  Command c;
  // hardware_concurrency() may return 0 when the count is unknown, and the maximum with 1 turns
  // that into one job.
  c.matches.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  Given given;
  auto refuse = [&](std::string message) {
    *error = std::move(message);
    return false;
  };
  while (!args.done()) {
    const std::string arg = args.next();
    bool ok = true;
    // Help wins over whatever follows it and skips the mode checks, but a bad option before it has
    // already been refused.
    if (arg == "--help" || arg == "-h") {
      c.help = true;
      *out = c;
      return true;
    }
    if (arg == "--dump-scene" || arg == "--physics-check") {
      const Mode m = arg == "--dump-scene" ? Mode::DumpScene : Mode::PhysicsCheck;
      // Repeating the same switch is accepted; naming both the dump and the physics check is
      // refused, since one run has one mode.
      if (c.mode != Mode::Matches && c.mode != m)
        return refuse(arg + ": not with " +
                      (c.mode == Mode::DumpScene ? "--dump-scene" : "--physics-check"));
      c.mode = m;
    } else if (arg == "--json") {
      c.matches.json = true;
    } else if (arg == "--trace") {
      c.matches.trace = true;
    } else if (arg == "--endless") {
      c.matches.endless = true;
    } else if (arg == "--seed") {
      ok =
          args.wholeNumber(arg, uint64_t{0}, std::numeric_limits<uint64_t>::max(), &c.matches.seed);
    } else if (arg == "--frames") {
      ok = args.wholeNumber(arg, 0, std::numeric_limits<int>::max(), &c.frames);
    } else if (arg == "--matches") {
      ok = args.wholeNumber(arg, 1, std::numeric_limits<int>::max(), &c.matches.matches);
    } else if (arg == "--jobs") {
      ok = args.wholeNumber(arg, 1, 1024, &c.matches.jobs);
    } else if (arg == "--max-minutes") {
      ok = args.number(arg, 0.0, std::numeric_limits<double>::max(), &c.matches.maxMinutes);
    } else if (arg == "--powerups") {
      int i = 0;
      ok = args.choice(arg, {"on", "off"}, &i);
      // Assigned only after a valid choice, so powerUps stays unset when the option is absent and
      // playOne() then leaves the stored setting alone.
      if (ok) c.matches.powerUps = i == 0;
    } else if (arg == "--weather") {
      int i = 0;
      ok = args.choice(arg, {"normal", "rain", "snow"}, &i);
      // The index itself is the stored value: normal 0, rain 1, snow 2, the numbers playMatches()
      // turns back into names. Reordering the list would change the weather.
      if (ok) c.matches.weather = i;
    } else if (arg == "--replays") {
      int i = 0;
      ok = args.choice(arg, {"on", "off"}, &i);
      if (ok) c.matches.replays = i == 0;
    } else if (arg == "--rules") {
      int i = 0;
      ok = args.choice(arg, {"classic", "skill"}, &i);
      if (ok) c.matches.rules = i == 0 ? tv::RuleSet::Classic : tv::RuleSet::Skill;
    } else if (arg == "--cpu") {
      int i = 0;
      ok = args.choice(arg, {"easy", "normal", "hard"}, &i);
      // The cast ties the order of this list to the order of CpuLevel's enumerators, so the two
      // have to change together.
      if (ok) c.matches.cpu = static_cast<tv::CpuLevel>(i);
    } else if (arg == "--fault-speed") {
      ok = args.number(arg, 0.0, std::numeric_limits<double>::max(), &c.matches.faultSpeed);
    } else if (arg == "--mode") {
      int i = 0;
      ok = args.choice(arg, {"cpuvscpu", "1p", "2p", "penalty"}, &i);
      if (ok) c.matches.mode = i == 0 ? "cpuvscpu" : i == 1 ? "1p" : i == 2 ? "2p" : "penalty";
    } else if (arg == "--policy") {
      ok = readPolicy(args, arg, &c.matches);
      c.matches.policySet = ok;
    } else {
      return refuse(arg + ": unknown option");
    }
    if (!ok) return refuse(args.error());
    // Recorded only once the value has been read. The mode switches land here too, but no rule
    // names them.
    given.names.push_back(arg);
  }
  // Each option belongs to the modes where it changes something.
  struct Rule {
    // The three flags say in which modes the option is accepted: printing the scene, the physics
    // check and playing matches, shoot-outs included.
    const char* option;
    bool dump, physics, matches;
  };
  // An option absent from this table passes the mode check below unseen, so a new one needs a row
  // if it should be limited.
  static constexpr Rule kRules[] = {
      {"--frames", true, false, false},      {"--seed", false, true, true},
      {"--json", false, true, true},         {"--mode", false, false, true},
      {"--policy", false, false, true},      {"--matches", false, false, true},
      {"--max-minutes", false, false, true}, {"--endless", false, false, true},
      {"--trace", false, false, true},       {"--fault-speed", false, false, true},
      {"--powerups", false, false, true},    {"--weather", false, false, true},
      {"--replays", false, false, true},     {"--jobs", false, false, true},
      {"--rules", false, false, true},       {"--cpu", false, false, true},
  };
  for (const Rule& r : kRules) {
    if (!given.has(r.option)) continue;
    // Picks the column of the final mode. With --physics-check --trace the physics flag of --trace
    // is false, so the option is refused.
    const bool fits = c.mode == Mode::DumpScene      ? r.dump
                      : c.mode == Mode::PhysicsCheck ? r.physics
                                                     : r.matches;
    if (fits) continue;
    // A row without the matches flag is taken to belong to --dump-scene, which holds while
    // --frames is the one such row. A row for the physics check alone would need its own message.
    if (!r.matches) return refuse(tv::cli::onlyWith(r.option, "--dump-scene"));
    return refuse(std::string(r.option) + ": not with " +
                  (c.mode == Mode::DumpScene ? "--dump-scene" : "--physics-check"));
  }
  // The table cannot tell shoot-outs from other matches, so the options refused for penalty are
  // listed here. --cpu needs no entry, because the next check refuses it outside 1p.
  if (c.matches.mode == "penalty")
    for (const char* o :
         {"--endless", "--trace", "--powerups", "--weather", "--replays", "--fault-speed"})
      if (given.has(o)) return refuse(std::string(o) + ": not with --mode penalty");
  if (given.has("--cpu") && c.matches.mode != "1p")
    return refuse(tv::cli::onlyWith("--cpu", "--mode 1p"));
  // With the computer on both sides there is no human side for a policy to press for, so the
  // option is refused rather than ignored.
  if (given.has("--policy") && c.matches.mode == "cpuvscpu")
    return refuse(tv::cli::onlyWith("--policy", "--mode 1p, 2p or penalty"));
  *out = c;
  return true;
}

}  // namespace

namespace {

// --online-pair and --replay-log, which take none of the match options.
std::optional<int> runLockstep(int argc, char** argv) {
  // Looks at the first argument alone to choose the mode. An empty result means the command line
  // is not for these modes and main() goes on to parse(), which knows neither name; a number is
  // the exit status.
  if (argc < 2) return std::nullopt;
  const std::string mode = argv[1];
  if (mode != "--online-pair" && mode != "--replay-log") return std::nullopt;
  tv::cli::ArgReader args(argc, argv);
  // Steps over the mode name, so that the reads below take its value: the number of matches or the
  // file.
  args.next();
  tv::sim::PairOptions pair;
  std::string file;
  // The step numbers are read into int locals and copied to pair after the loop. maxSteps starts
  // from the default in PairOptions; -1 cannot be typed for the red options, whose range starts at
  // 0, so it still marks them as not given.
  int maxSteps = static_cast<int>(pair.maxSteps);
  int redQuits = -1, redDesyncs = -1;
  bool ok = mode == "--online-pair"
                ? args.wholeNumber(mode, 1, std::numeric_limits<int>::max(), &pair.matches)
                : args.value(mode, "a file", &file);
  // ok doubles as the loop's stop: after the first bad value or unknown option nothing more is
  // read, and args.error() holds the message.
  while (ok && !args.done()) {
    const std::string arg = args.next();
    if (arg == "--seed")
      ok = args.wholeNumber(arg, uint64_t{0}, std::numeric_limits<uint64_t>::max(), &pair.seed);
    else if (arg == "--input-delay")
      ok = args.wholeNumber(arg, 0, 50, &pair.inputDelay);
    else if (arg == "--max-steps")
      ok = args.wholeNumber(arg, 1, std::numeric_limits<int>::max(), &maxSteps);
    else if (arg == "--json")
      pair.json = true;
    else if (arg == "--server")
      ok = args.value(arg, "ws://HOST:PORT", &pair.server);
    else if (arg == "--quick")
      pair.quick = true;
    else if (arg == "--realtime")
      pair.realtime = true;
    else if (arg == "--rematch")
      pair.rematch = true;
    else if (arg == "--added-delay")
      ok = args.number(arg, 0.0, 1000.0, &pair.addedDelayMs);
    else if (arg == "--red-quits-at")
      ok = args.wholeNumber(arg, 0, std::numeric_limits<int>::max(), &redQuits);
    else if (arg == "--red-desyncs-at")
      ok = args.wholeNumber(arg, 0, std::numeric_limits<int>::max(), &redDesyncs);
    else if (arg == "--red-claims")
      ok = args.value(arg, "a score B-R", &pair.redClaims);
    else
      ok = args.fail(arg + ": unknown option");
  }
  pair.maxSteps = maxSteps;
  pair.redQuitsAt = redQuits;
  pair.redDesyncsAt = redDesyncs;
  if (!ok) {
    std::fprintf(stderr, "trelvado-sim: %s\n", args.error().c_str());
    return 2;
  }
  tv::AssetCache::setProcessDirectory(tv::cacheDirectory());
  if (mode == "--online-pair") return tv::sim::playOnlinePairs(pair);
  // Binary mode passes line endings through unchanged. readInputLog() compares with plain
  // newlines, so a log saved with carriage returns is refused.
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) {
    std::fprintf(stderr, "trelvado-sim: %s: cannot be read\n", file.c_str());
    return 1;
  }
  std::string text;
  char buf[4096];
  // Reads until fread returns 0: a file of 10000 bytes arrives as 4096, 4096 and 1808.
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  std::fclose(f);
  const std::optional<tv::sim::InputLog> log = tv::sim::readInputLog(text);
  if (!log) {
    std::fprintf(stderr, "trelvado-sim: %s: not an input log\n", file.c_str());
    return 1;
  }
  tv::Log::instance().setEcho(false);
  std::printf("%s\n", tv::sim::replayJson(*log, pair.maxSteps).c_str());
  // The status is 0 even if the replayed match was undecided when the log or the step limit ran
  // out; the caller finds that in the decided field.
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The same input plays the same match on every processor.
  tv::pinBaselineMaths(argv);
  // Comes before parse(), which would refuse the lockstep options as unknown. An empty optional
  // lets the normal command line go on.
  if (const std::optional<int> status = runLockstep(argc, argv)) return *status;
  Command c;
  std::string error;
  if (!parse(argc, argv, &c, &error)) {
    std::fprintf(stderr, "trelvado-sim: %s\n(trelvado-sim --help lists the options)\n",
                 error.c_str());
    return 2;
  }
  if (c.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // Exceptions from building or playing become a message and status 1. This includes those thrown
  // in a match thread, which playAll() carries over to this thread and throws again.
  try {
    // The sounds every scene is built with are made on the first run of this build and kept.
    tv::AssetCache::setProcessDirectory(tv::cacheDirectory());
    if (c.mode == Mode::PhysicsCheck) return tv::sim::physicsCheck(c.matches.seed, c.matches.json);
    if (c.mode == Mode::DumpScene) {
      tv::Log::instance().setEcho(false);
      // The simulator never touches the player's store.
      tv::Engine engine(std::make_unique<tv::MemoryPrefs>());
      tv::buildGameScene(engine);
      // With the default of 0 frames the tree shows the scene as buildGameScene() left it.
      engine.runFrames(c.frames);
      std::fputs(tv::dumpScene(engine).c_str(), stdout);
      return 0;
    }
    // Tested by name because penalty shares Mode::Matches; without this line shoot-outs would
    // reach playOne(), which treats an unlisted mode as the computer against itself.
    if (c.matches.mode == "penalty") return tv::sim::playShootouts(c.matches);
    return tv::sim::playMatches(c.matches);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "trelvado-sim: %s\n", e.what());
    return 1;
  }
}
