// Lockstep play: an input log plays the same match to the bit, across runs, across the two games
// of a pair and on a processor without FMA or AVX; the maths pinning keeps the user's tunables.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/sim_lockstep.h"
#include "platform/baseline_maths.h"
#include "support/TempDir.h"

namespace tv::sim {
namespace {

namespace fs = std::filesystem;

// /proc/self/exe links to the running test binary, so trelvado-sim is found beside it whatever the
// working directory is.
fs::path binDir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// What a command prints on stdout.
std::string output(const std::string& command) {
  // A command that cannot be started, or prints nothing, gives an empty string; stderr is not
  // captured. Callers check that the result parses before they use it.
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    std::array<char, 4096> buf{};
    for (size_t n; (n = std::fread(buf.data(), 1, buf.size(), p)) > 0;) out.append(buf.data(), n);
    ::pclose(p);
  }
  return out;
}

// Builds one digit per step: blue held adds 1 and red held adds 2, so both held is '3'. The
// presser seeds 2s+1 and 2s+2 keep logs apart: seed 3 uses 7 and 8, seed 4 uses 9 and 10.
InputLog randomLog(uint64_t seed, int steps) {
  RandomPresser blue(seed * 2 + 1), red(seed * 2 + 2);
  InputLog log{seed, {}};
  for (int i = 0; i < steps; ++i)
    log.steps.push_back(static_cast<char>('0' + (blue.next() ? 1 : 0) + (red.next() ? 2 : 0)));
  return log;
}

uint64_t hashAfter(const InputLog& log) {
  LockstepMatch m(log.seed);
  for (const char c : log.steps) m.step(static_cast<StepInput>(c - '0'));
  return m.stateHash();
}

TEST(InputLog, ReadsWhatItWritesAndRefusesTheRest) {
  const InputLog log = randomLog(5, 300);
  const std::optional<InputLog> back = readInputLog(writeInputLog(log));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->seed, 5u);
  EXPECT_EQ(back->steps, log.steps);
  // In order: nothing at all, another format version, a seed that is no number, a step digit 4
  // beyond the largest of 3, and a log without its steps line.
  for (const char* bad :
       {"", "trelvado-input-log 2\nseed 1\nsteps 0\n", "trelvado-input-log 1\nseed x\nsteps 0\n",
        "trelvado-input-log 1\nseed 1\nsteps 0140\n", "trelvado-input-log 1\nseed 1\n"})
    EXPECT_FALSE(readInputLog(bad)) << bad;
}

TEST(Lockstep, TheSameLogPlaysTheSameMatchAndOnePressMovesIt) {
  const InputLog log = randomLog(3, 900);
  const uint64_t first = hashAfter(log);
  EXPECT_EQ(hashAfter(log), first);
  InputLog moved = log;
  // XOR flips blue's press at this one step and leaves red's as it was, so the two logs differ in
  // a single input.
  moved.steps[400] = static_cast<char>('0' + ((moved.steps[400] - '0') ^ kBlueHeld));
  EXPECT_NE(hashAfter(moved), first);
}

TEST(Lockstep, TwoGamesInLockstepEndAsTheReplayOfTheirLog) {
  const std::string out =
      output((binDir() / "trelvado-sim").string() + " --online-pair 2 --seed 4 --json");
  const nlohmann::json doc = nlohmann::json::parse(out, nullptr, false);
  ASSERT_TRUE(doc.is_object()) << out;
  EXPECT_EQ(doc["different"], 0);
  EXPECT_EQ(doc["desyncs"], 0);
  for (const nlohmann::json& r : doc["results"]) {
    EXPECT_EQ(r["blue_hash"], r["replay_hash"]);
    EXPECT_EQ(r["red_hash"], r["replay_hash"]);
    EXPECT_GT(r["steps"].get<int>(), 1000);
  }
}

TEST(Lockstep, AProcessorWithoutFmaOrAvxPlaysTheLogToTheSameHash) {
  testing::TempDir dir;
  const fs::path file = dir.path() / "match.log";
  // The temporary stream is closed at the end of this statement, so the log is complete before the
  // simulator reads it.
  std::ofstream(file) << writeInputLog(randomLog(8, 400));
  const std::string sim = (binDir() / "trelvado-sim").string();
  const std::string here = output(sim + " --replay-log " + file.string());
  // Pinned from outside: a program started under qemu-user that ran itself again would run on
  // the host's processor.
  const std::string emulated =
      output(std::string("GLIBC_TUNABLES=") + kBaselineHwcaps + " qemu-x86_64 -cpu Nehalem " + sim +
             " --replay-log " + file.string());
  const nlohmann::json a = nlohmann::json::parse(here, nullptr, false);
  // Checked first because two runs that both failed would print equal, empty text.
  ASSERT_TRUE(a.is_object()) << here;
  EXPECT_EQ(a["steps"], 400);
  EXPECT_EQ(here, emulated);
}

TEST(BaselineMaths, MasksTheFeaturesAndKeepsTheUsersTunables) {
  const std::string mask = "-AVX,-AVX2,-FMA,-FMA4";
  struct Case {
    const char* given;
    std::string wanted;
  };
  // The mask joins an existing hwcaps list after a comma, or follows the other tunables as a new
  // entry after a colon. An empty result means there is nothing to change.
  const Case cases[] = {
      {"", "glibc.cpu.hwcaps=" + mask},
      {"glibc.malloc.check=3", "glibc.malloc.check=3:glibc.cpu.hwcaps=" + mask},
      {"glibc.cpu.hwcaps=-ERMS:glibc.malloc.check=3",
       "glibc.cpu.hwcaps=-ERMS," + mask + ":glibc.malloc.check=3"},
      {"glibc.cpu.hwcaps=", "glibc.cpu.hwcaps=" + mask},
      {"glibc.cpu.hwcaps=-AVX,-AVX2,-FMA,-FMA4", ""},  // already pinned: no second run
  };
  for (const Case& c : cases) EXPECT_EQ(baselineTunables(c.given), c.wanted) << c.given;
}

}  // namespace
}  // namespace tv::sim
