// The two programs' command lines, run as a player or a script runs them: the built binaries
// beside this test, their exit status, what they print and where.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Ran {
  int status = -1;  // the exit status; -1 when the program did not exit by itself
  std::string out, err;
};

fs::path binDir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "trelvado-cli-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Runs a built program with `args`; `env` sets (a value) or removes (nullopt) variables.
Ran run(const std::string& program, const std::vector<std::string>& args,
        const std::map<std::string, std::optional<std::string>>& env = {}) {
  TempDir dir;
  const fs::path outPath = dir.path() / "out", errPath = dir.path() / "err";
  std::vector<std::string> envStore;
  for (char** e = environ; *e; ++e) {
    const std::string kv = *e;
    const std::string key = kv.substr(0, kv.find('='));
    if (!env.count(key) && key != "TRELVADO_DATA_DIR" && key != "TRELVADO_CACHE_DIR" &&
        key != "ASAN_OPTIONS")
      envStore.push_back(kv);
  }
  for (const auto& [k, v] : env)
    if (v) envStore.push_back(k + "=" + *v);
  // The GL driver keeps a few blocks for the life of the process, which a sanitizer build's leak
  // check would blame on the game and turn into a failed exit (the drawing tests run the same way).
  if (program == "trelvado" && !env.count("ASAN_OPTIONS"))
    envStore.push_back("ASAN_OPTIONS=detect_leaks=0");
  // The game's store and log go to the run's own folder, never the player's.
  if (!env.count("TRELVADO_DATA_DIR"))
    envStore.push_back("TRELVADO_DATA_DIR=" + (dir.path() / "data").string());
  // And what it makes at start is kept there too, so every run makes it afresh.
  if (!env.count("TRELVADO_CACHE_DIR"))
    envStore.push_back("TRELVADO_CACHE_DIR=" + (dir.path() / "cache").string());
  const std::string path = (binDir() / program).string();
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  envp.reserve(envStore.size() + 1);
  for (std::string& kv : envStore) envp.push_back(kv.data());
  envp.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0) _exit(127);
    dup2(out, 1);
    dup2(err, 2);
    execve(path.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  Ran r;
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
    r.status = WEXITSTATUS(status);
  r.out = slurp(outPath);
  r.err = slurp(errPath);
  return r;
}

// No display at all, as on a server or in a plain terminal session.
const std::map<std::string, std::optional<std::string>> kNoDisplay = {
    {"DISPLAY", std::nullopt},
    {"WAYLAND_DISPLAY", std::nullopt},
    {"SDL_VIDEODRIVER", std::nullopt}};

int countLines(const std::string& text, const std::string& containing) {
  int n = 0;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) n += line.find(containing) != std::string::npos;
  return n;
}

struct BadLine {
  std::vector<std::string> args;
  std::string message;
};

void expectRefused(const std::string& program, const std::vector<BadLine>& cases) {
  for (const BadLine& c : cases) {
    std::string line = program;
    for (const std::string& a : c.args) (line += ' ') += a;
    SCOPED_TRACE(line);
    const Ran r = run(program, c.args, kNoDisplay);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(program + ": " + c.message + "\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

TEST(CommandLine, TheSimulatorRefusesEveryBadValueNamingTheOptionTheValueAndWhatItWants) {
  const std::string seeds = "want a whole number from 0 to 18446744073709551615";
  expectRefused(
      "trelvado-sim",
      {
          {{"--matches", "0"}, "--matches 0: want a whole number of at least 1"},
          {{"--matches", "-3"}, "--matches -3: want a whole number of at least 1"},
          {{"--matches", "abc"}, "--matches abc: want a whole number of at least 1"},
          {{"--matches", "2x"}, "--matches 2x: want a whole number of at least 1"},
          {{"--matches"}, "--matches: needs a value, a whole number of at least 1"},
          {{"--seed", "-1"}, "--seed -1: " + seeds},
          {{"--seed", "1.5"}, "--seed 1.5: " + seeds},
          {{"--seed", "1e300"}, "--seed 1e300: " + seeds},
          {{"--seed", "99999999999999999999"}, "--seed 99999999999999999999: " + seeds},
          {{"--max-minutes", "0"}, "--max-minutes 0: want a number above 0"},
          {{"--max-minutes", "nan"}, "--max-minutes nan: want a number above 0"},
          {{"--max-minutes", "inf"}, "--max-minutes inf: want a number above 0"},
          {{"--mode", "3p"}, "--mode 3p: want cpuvscpu, 1p, 2p or penalty"},
          {{"--mode", "1p", "--policy", "lazy"},
           "--policy lazy: want idle, masher, timed, skilled, human or beat:SECONDS"},
          {{"--mode", "1p", "--policy", "beat:0"},
           "--policy beat:0: want beat:SECONDS with SECONDS from 0.04 to 60"},
          {{"--mode", "1p", "--policy", "beat:x"},
           "--policy beat:x: want beat:SECONDS with SECONDS from 0.04 to 60"},
          {{"--dump-scene", "--frames", "-1"}, "--frames -1: want a whole number of at least 0"},
          {{"--replays", "maybe"}, "--replays maybe: want on or off"},
          {{"--jobs", "0"}, "--jobs 0: want a whole number from 1 to 1024"},
          {{"--rules", "house"}, "--rules house: want classic or skill"},
          {{"--mode", "1p", "--cpu", "expert"}, "--cpu expert: want easy, normal or hard"},
          {{"--fast"}, "--fast: unknown option"},
      });
}

TEST(CommandLine, TheSimulatorRefusesOptionsThatDoNothingInTheChosenMode) {
  expectRefused(
      "trelvado-sim",
      {
          {{"--frames", "10"}, "--frames: only with --dump-scene"},
          {{"--physics-check", "--frames", "10"}, "--frames: only with --dump-scene"},
          {{"--dump-scene", "--seed", "3"}, "--seed: not with --dump-scene"},
          {{"--dump-scene", "--json"}, "--json: not with --dump-scene"},
          {{"--physics-check", "--matches", "4"}, "--matches: not with --physics-check"},
          {{"--physics-check", "--trace"}, "--trace: not with --physics-check"},
          {{"--dump-scene", "--replays", "on"}, "--replays: not with --dump-scene"},
          {{"--physics-check", "--jobs", "2"}, "--jobs: not with --physics-check"},
          {{"--policy", "masher"}, "--policy: only with --mode 1p, 2p or penalty"},
          {{"--mode", "penalty", "--endless"}, "--endless: not with --mode penalty"},
          {{"--mode", "penalty", "--replays", "on"}, "--replays: not with --mode penalty"},
          {{"--cpu", "hard"}, "--cpu: only with --mode 1p"},
          {{"--physics-check", "--rules", "skill"}, "--rules: not with --physics-check"},
          {{"--dump-scene", "--physics-check"}, "--physics-check: not with --dump-scene"},
      });
}

TEST(CommandLine, TheGameRefusesEveryBadValueAndOptionsThatDoNothing) {
  const std::string sizes = "want WIDTHxHEIGHT, each a whole number from 16 to 8192";
  expectRefused("trelvado",
                {
                    {{"--match", "4p"}, "--match 4p: want 1p, 2p or cpu"},
                    {{"--size", "10x10"}, "--size 10x10: " + sizes},
                    {{"--size", "800x600x2"}, "--size 800x600x2: " + sizes},
                    {{"--size", "800"}, "--size 800: " + sizes},
                    {{"--size", "-800x600"}, "--size -800x600: " + sizes},
                    {{"--seconds", "0"}, "--seconds 0: want a number above 0"},
                    {{"--seconds", "soon"}, "--seconds soon: want a number above 0"},
                    {{"--screenshot", "a.png", "--frames", "1.5"},
                     "--frames 1.5: want a whole number from 1 to 1000000"},
                    {{"--screenshot"}, "--screenshot: needs a value, a PNG file to write"},
                    {{"--screenshot", ""}, "--screenshot: needs a file name, not an empty one"},
                    {{"--frames", "10"}, "--frames: only with --screenshot"},
                    {{"--fullscreen"}, "--fullscreen: unknown option"},
                    {{"--now", "2026-12-24T10:00:00+01:00"},
                     "--now: only in a development run (TRELVADO_AUTHORING=1)"},
                });
}

TEST(CommandLine, HelpPrintsTheUsageToStandardOutputAndSucceeds) {
  for (const std::string program : {"trelvado", "trelvado-sim"})
    for (const std::string flag : {"--help", "-h"}) {
      SCOPED_TRACE(std::string(program).append(" ").append(flag));
      // Help wins over whatever else the line holds.
      const Ran r = run(program, {flag, "--no-such-option"}, kNoDisplay);
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.out.rfind("usage: " + program + " ", 0), 0u) << r.out;
      EXPECT_NE(r.out.find("exit status"), std::string::npos);
      EXPECT_EQ(r.err, "");
    }
}

// A copy of the game's data with one value changed.
class ChangedAssets {
 public:
  ChangedAssets(const std::string& file, const std::string& group, const std::string& key,
                const nlohmann::json& value) {
    for (const auto& e : fs::directory_iterator(TRELVADO_ASSETS_DIR))
      fs::copy(e.path(), dir_.path() / e.path().filename());
    const fs::path p = dir_.path() / file;
    nlohmann::json j = nlohmann::json::parse(slurp(p));
    j.at(group).at(key).at("value") = value;
    std::ofstream(p) << j.dump(2);
  }
  std::string path() const { return dir_.path().string(); }

 private:
  TempDir dir_;
};

// A copy of the game's data with one entry of a file's top level changed (or, with no value,
// the whole file gone).
class ChangedEntry {
 public:
  ChangedEntry(const std::string& file, const std::string& key,
               const std::optional<nlohmann::json>& value) {
    for (const auto& e : fs::directory_iterator(TRELVADO_ASSETS_DIR))
      fs::copy(e.path(), dir_.path() / e.path().filename());
    const fs::path p = dir_.path() / file;
    if (!value) {
      fs::remove(p);
      return;
    }
    nlohmann::json j = nlohmann::json::parse(slurp(p));
    j.at(key).at("value") = *value;
    std::ofstream(p) << j.dump(2);
  }
  std::string path() const { return dir_.path().string(); }

 private:
  TempDir dir_;
};

// Data that cannot be loaded stops the game on its loading screen with one line naming the file
// and the entry, exit 1: a screenshot is not written and a walk does not start.
TEST(CommandLine, BadDataStopsTheGameWhileLoadingWithOneLineAndExitOne) {
  struct Case {
    const char* file;
    const char* key;
    std::optional<nlohmann::json> value;  // none: the file is deleted
    const char* message;
  };
  const Case cases[] = {
      {"ads.json", "advertSeconds", -1, "ads.json: advertSeconds = -1 is outside [3, 90]"},
      {"ads.json", "skipAfterSeconds", 100, "ads.json: skipAfterSeconds = 100 is outside [0, 90]"},
      {"ads.json", "androidGameId", 4817263, "ads.json: androidGameId"},
      {"ads.json", "", std::nullopt, "ads.json: cannot open the file"},
      {"rewards.json", "timedPrize", "many", "rewards.json: timedPrize"},
  };
  TempDir dir;
  const fs::path walk = dir.path() / "menu.walk", shot = dir.path() / "shot.png";
  std::ofstream(walk) << "wait 0.5\nshot " << (dir.path() / "walked.png").string() << "\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.key);
    const ChangedEntry data(c.file, c.key, c.value);
    const std::map<std::string, std::optional<std::string>> env = {
        {"TRELVADO_ASSETS_DIR", data.path()}, {"SDL_VIDEODRIVER", "offscreen"}};
    const Ran runs[] = {
        run("trelvado", {"--screenshot", shot.string(), "--frames", "600"}, env),
        run("trelvado", {"--script", walk.string(), "--seconds", "20"}, env),
        run("trelvado", {"--seconds", "20"}, env),  // a window on the offscreen driver
    };
    for (const Ran& r : runs) {
      EXPECT_EQ(r.status, 1) << r.err;
      EXPECT_EQ(countLines(r.err, "trelvado: "), 1) << r.err;
      EXPECT_EQ(r.err.rfind("trelvado: " + data.path() + "/", 0), 0u) << r.err;
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
      EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(fs::exists(shot));
    EXPECT_FALSE(fs::exists(dir.path() / "walked.png"));
  }
}

TEST(CommandLine, TheSimulatorFailsWhenAMatchFaultsAndSucceedsWhenItRunsClean) {
  const Ran clean = run("trelvado-sim", {"--json"});
  EXPECT_EQ(clean.status, 0) << clean.err;
  EXPECT_EQ(nlohmann::json::parse(clean.out).at("faults"), 0);
  EXPECT_EQ(nlohmann::json::parse(clean.out).at("unfinished"), 0);

  // A match cut off by the time limit before it was decided is unfinished, and that fails too.
  const Ran cut = run("trelvado-sim", {"--max-minutes", "0.2", "--json"});
  EXPECT_EQ(cut.status, 1) << cut.err;
  const nlohmann::json cutReport = nlohmann::json::parse(cut.out);
  EXPECT_EQ(cutReport.at("faults"), 0);
  EXPECT_EQ(cutReport.at("unfinished"), 1);
  EXPECT_EQ(cutReport.at("results").at(0).at("unfinished"), true);

  // Every jump passes 2 m/s: with that as the bound the first jump of the match is a fault.
  const Ran r = run("trelvado-sim", {"--max-minutes", "0.5", "--fault-speed", "2", "--json"});
  EXPECT_EQ(r.status, 1) << r.err;
  const nlohmann::json report = nlohmann::json::parse(r.out);
  EXPECT_GT(report.at("faults").get<int>(), 0);
  EXPECT_NE(report.at("first_fault").get<std::string>().find("too fast"), std::string::npos)
      << r.out;
}

// Two matches in which a body once pressed the ball into the grass and it left the stadium under
// a wall: both now play to their end without a fault.
TEST(CommandLine, TheMatchesWhereTheBallOnceLeftTheStadiumPlayClean) {
  const std::vector<std::string> seeds[] = {
      {"--mode", "cpuvscpu", "--powerups", "on", "--seed", "95584", "--json"},
      {"--mode", "1p", "--policy", "masher", "--seed", "4306", "--json"}};
  for (const auto& args : seeds) {
    const Ran r = run("trelvado-sim", args);
    EXPECT_EQ(r.status, 0) << r.err;
    const nlohmann::json report = nlohmann::json::parse(r.out);
    EXPECT_EQ(report.at("faults"), 0) << r.out;
    EXPECT_EQ(report.at("decided"), 1) << r.out;
  }
}

// Matches spread over threads come out as one thread plays them: the same lines in the same order
// and the same report, every figure but the speed.
TEST(CommandLine, TheSimulatorGivesTheSameResultsWithOneJobOrMany) {
  const std::vector<std::string> common = {"--matches", "6",  "--max-minutes", "0.5",
                                           "--seed",    "11", "--trace"};
  auto sim = [&](const char* jobs, bool json) {
    std::vector<std::string> args = common;
    args.insert(args.end(), {"--jobs", jobs});
    if (json) args.push_back("--json");
    const Ran r = run("trelvado-sim", args);
    // Matches cut off at half a minute are unfinished: the same status however many jobs.
    EXPECT_EQ(r.status, 1) << r.err;
    return r.out;
  };
  nlohmann::json one = nlohmann::json::parse(sim("1", true));
  nlohmann::json four = nlohmann::json::parse(sim("4", true));
  EXPECT_EQ(one.at("jobs"), 1);
  EXPECT_EQ(four.at("jobs"), 4);
  ASSERT_EQ(one.at("results").size(), 6u);
  EXPECT_GT(one.at("goals").get<int>(), 0) << "a report with nothing in it proves nothing";
  EXPECT_GT(one.at("unfinished").get<int>(), 0);
  for (nlohmann::json* report : {&one, &four}) {
    report->erase("sim_speed");
    report->erase("jobs");
  }
  EXPECT_EQ(one, four);

  // The text lines, up to the summary's speed at its end.
  auto upToSpeed = [](const std::string& out) { return out.substr(0, out.rfind(", 0 faults, ")); };
  EXPECT_EQ(upToSpeed(sim("1", false)), upToSpeed(sim("3", false)));
}

TEST(CommandLine, ThePhysicsCheckNamesItsFirstFailedTrialAndFails) {
  // A lean turned into a lunge five times over: random presses run bodies along the pitch past
  // the check's bound, while the data still loads.
  const ChangedAssets lunge("bodies.json", "controller", "transformPower", {0.0, 0.0, 5.0});
  const Ran r = run("trelvado-sim", {"--physics-check", "--seed", "5", "--json"},
                    {{"TRELVADO_ASSETS_DIR", lunge.path()}});
  EXPECT_EQ(r.status, 1) << r.err;
  const nlohmann::json report = nlohmann::json::parse(r.out);
  EXPECT_EQ(report.at("first_fault").get<std::string>().rfind("random_press_faults", 0), 0u)
      << r.out;
  EXPECT_GE(report.at("failed").get<int>(), 1);
}

TEST(CommandLine, ThePhysicsCheckHoldsOnASeedWhereTheKickTrialOnceTimedRebounds) {
  const Ran r = run("trelvado-sim", {"--physics-check", "--seed", "34", "--json"});
  EXPECT_EQ(r.status, 0) << r.out;
  const nlohmann::json report = nlohmann::json::parse(r.out);
  EXPECT_EQ(report.at("first_fault"), "");
  EXPECT_GE(report.at("kick_towards_goal").at("red").get<int>(), 9);
  EXPECT_GE(report.at("kick_towards_goal").at("blue").get<int>(), 9);
}

TEST(CommandLine, WithoutADisplayTheGameSaysSoAndStopsButAScreenshotStillDraws) {
  // --seconds bounds the run should the game start invisibly after all.
  const Ran r = run("trelvado", {"--seconds", "5"}, kNoDisplay);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "trelvado: no display: set DISPLAY or WAYLAND_DISPLAY, or use --screenshot\n");

  TempDir dir;
  const fs::path shot = dir.path() / "shot.png";
  const Ran s = run("trelvado", {"--screenshot", shot.string(), "--frames", "2"}, kNoDisplay);
  EXPECT_EQ(s.status, 0) << s.err;
  EXPECT_TRUE(fs::exists(shot));
}

TEST(CommandLine, AMissingSoundDeviceIsOneLogLineAndNoneOfTheSoundLibrarysOwn) {
  // A window on SDL's offscreen driver plays through the sound device, here one that is not there.
  const Ran r = run("trelvado", {"--seconds", "1.5", "--verbose"},
                    {{"SDL_VIDEODRIVER", "offscreen"},
                     {"SDL_AUDIODRIVER", "alsa"},
                     {"AUDIODEV", "trelvado-no-such-device"}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(countLines(r.err, "ALSA lib"), 0) << r.err;
  EXPECT_EQ(countLines(r.err, "audio: "), 1) << r.err;
  EXPECT_EQ(countLines(r.err, "sound device"), 1) << r.err;
}

}  // namespace
