/*
 * Checks how lines given to logLine are kept in a memory ring, written to a file and, when echo is
 * on, copied to stderr. The tests share the one Log::instance(), so the fixture empties the ring
 * before a test and puts file, echo and ring back afterwards. File tests open a log in a temporary
 * directory, write lines and read the bytes back, leaving out the opening line before comparing.
 * Small size limits are passed to openFile to bring about the move to numbered files quickly.
 */
#include "platform/log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/TempDir.h"

namespace {

using tv::Log;

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::instance().clear(); }
  // Runs even when an ASSERT ended the test early, so an open file or an echo left on does not
  // reach the next test.
  void TearDown() override {
    Log::instance().closeFile();
    Log::instance().setEcho(false);
    Log::instance().clear();
  }
};

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// The lines of a log file after the line each opening starts with.
std::vector<std::string> linesAfterOpening(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      // A last line without its newline is marked, so that it cannot compare equal to a complete
      // one: a file cut off after b gives b<no newline>.
      out.push_back(text.substr(start) + "<no newline>");
      break;
    }
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  // Only the first line is dropped, and only if it is an opening line; one further down stays and
  // would make the comparison fail.
  if (!out.empty() && out.front().rfind("--- log opened ", 0) == 0) out.erase(out.begin());
  return out;
}

// Path += joins text without a separator, so game.log with 1 gives game.log.1 and not game.log/1.
fs::path numbered(const fs::path& p, int n) { return fs::path(p) += "." + std::to_string(n); }

TEST_F(LogTest, KeepsTextExactlyAsWritten) {
  const std::string line = "  [ff0000]Gol atildi![-] 3 - 2\t";
  tv::logLine(line);
  tv::logLine("second");

  const auto lines = Log::instance().lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], line);
  EXPECT_EQ(lines[1], "second");
  EXPECT_TRUE(Log::instance().contains(line));
  // contains compares whole lines: here only the final tab is missing, and that is enough for no
  // match.
  EXPECT_FALSE(Log::instance().contains("[ff0000]Gol atildi![-] 3 - 2"));
  EXPECT_FALSE(Log::instance().contains("secon"));
  EXPECT_TRUE(Log::instance().containsSubstring("Gol atildi"));
  EXPECT_FALSE(Log::instance().containsSubstring("gol atildi"));
}

TEST_F(LogTest, RingDropsOldestLinesFirst) {
  const std::size_t extra = 10;
  for (std::size_t i = 0; i < Log::capacity + extra; ++i) tv::logLine("line " + std::to_string(i));

  const auto lines = Log::instance().lines();
  ASSERT_EQ(lines.size(), Log::capacity);
  EXPECT_EQ(lines.front(), "line " + std::to_string(extra));
  EXPECT_EQ(lines.back(), "line " + std::to_string(Log::capacity + extra - 1));
  EXPECT_FALSE(Log::instance().contains("line " + std::to_string(extra - 1)));
  for (std::size_t i = 1; i < lines.size(); ++i) {
    ASSERT_EQ(lines[i], "line " + std::to_string(extra + i)) << "out of order at " << i;
  }
}

TEST_F(LogTest, ClearEmptiesTheRing) {
  tv::logLine("before");
  Log::instance().clear();
  tv::logLine("after");
  EXPECT_EQ(Log::instance().lines(), std::vector<std::string>{"after"});
}

TEST_F(LogTest, LinesFromAnotherThreadAreKeptWhole) {
  const int perThread = 2000;
  auto writer = [](char tag) {
    for (int i = 0; i < perThread; ++i) tv::logLine(std::string(1, tag) + std::to_string(i));
  };
  std::thread other(writer, 'b');
  writer('a');
  other.join();

  const auto lines = Log::instance().lines();
  // Both writers' 4000 lines must fit in the ring, so its capacity may not fall below that. How
  // the two threads interleave is left unchecked.
  ASSERT_EQ(lines.size(), 2u * perThread);
  for (char tag : {'a', 'b'}) {
    EXPECT_TRUE(Log::instance().contains(std::string(1, tag) + "0"));
    EXPECT_TRUE(Log::instance().contains(std::string(1, tag) + std::to_string(perThread - 1)));
  }
}

// The game's debug lines reach its log file as written, and the terminal only when asked.
TEST_F(LogTest, FileGetsEveryLineAsWrittenTheTerminalOnlyWhenEchoing) {
  tv::testing::TempDir dir;
  const fs::path file = dir.path() / "game.log";
  // No two neighbours are equal, since a repeat would be folded into a count; the blanks and the
  // empty line must come through unchanged.
  const std::vector<std::string> debugLines = {"yakin", "True", "first kick HERE 1", "  çok ", ""};
  std::string error;
  struct Case {
    bool echo;
    std::string terminal;
  };
  for (const Case& c :
       {Case{false, ""}, Case{true, "yakin\nTrue\nfirst kick HERE 1\n  çok \n\n"}}) {
    // openFile appends, so without this the second case would also read the first case's lines.
    fs::remove(file);
    Log::instance().setEcho(c.echo);
    ASSERT_TRUE(Log::instance().openFile(file, &error)) << error;
    ::testing::internal::CaptureStderr();
    for (const auto& line : debugLines) tv::logLine(line);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.terminal) << "echo " << c.echo;
    // Each line is in the file as soon as it is logged, before the file is closed.
    EXPECT_EQ(linesAfterOpening(readFile(file)), debugLines) << "echo " << c.echo;
    Log::instance().closeFile();
  }
  EXPECT_EQ(readFile(file).rfind("--- log opened ", 0), 0u) << readFile(file);
}

// A line logged every frame is written once and counted when another line comes or the file
// closes; its text is unchanged, and the ring still holds every line.
TEST_F(LogTest, ARepeatedLineIsWrittenOnceWithItsCount) {
  tv::testing::TempDir dir;
  const fs::path file = dir.path() / "game.log";
  std::string error;
  ASSERT_TRUE(Log::instance().openFile(file, &error)) << error;
  ::testing::internal::CaptureStderr();
  Log::instance().setEcho(true);
  tv::logLine("start");
  // The first of the 1684 is written at once and the other 1683 become the count.
  for (int i = 0; i < 1684; ++i) tv::logLine("yakin");
  tv::logLine("True");
  tv::logLine("yakin");
  tv::logLine("yakin");
  tv::logLine("gol");
  tv::logLine("gol");
  // Turning echo off must itself print the count still owed for the second gol: the capture ends
  // before closeFile, yet the expected terminal text includes it.
  Log::instance().setEcho(false);
  const std::string terminal = ::testing::internal::GetCapturedStderr();
  Log::instance().closeFile();
  const std::vector<std::string> written = {"start",
                                            "yakin",
                                            "(the line above 1683 more times)",
                                            "True",
                                            "yakin",
                                            "(the line above 1 more time)",
                                            "gol",
                                            "(the line above 1 more time)"};
  EXPECT_EQ(linesAfterOpening(readFile(file)), written);
  std::string expected;
  for (const std::string& l : written) expected += l + "\n";
  EXPECT_EQ(terminal, expected);
  // The ring folds nothing: start, 1684 times yakin, then the five lines after them make 1690.
  EXPECT_EQ(Log::instance().lines().size(), 1u + 1684u + 5u);
}

TEST_F(LogTest, LaterLaunchesAppendUntilTheFileIsLargeThenItMovesAside) {
  tv::testing::TempDir dir;
  const fs::path file = dir.path() / "game.log";
  constexpr std::uintmax_t limit = 4096;
  std::string error;

  // 15 bytes are far below the limit, so the new opening line goes after the old text and no
  // numbered file appears.
  writeFile(file, "earlier launch\n");
  ASSERT_TRUE(Log::instance().openFile(file, &error, limit)) << error;
  tv::logLine("this launch");
  Log::instance().closeFile();
  const std::string small = readFile(file);
  EXPECT_EQ(small.rfind("earlier launch\n--- log opened ", 0), 0u) << small;
  EXPECT_FALSE(fs::exists(numbered(file, 1)));

  // At the limit: the file becomes .1, the old .1 becomes .2 and the old .2 is dropped.
  const std::string big(limit, 'x');
  writeFile(file, big);
  writeFile(numbered(file, 1), "older");
  writeFile(numbered(file, 2), "oldest");
  ASSERT_TRUE(Log::instance().openFile(file, &error, limit)) << error;
  tv::logLine("fresh");
  EXPECT_EQ(linesAfterOpening(readFile(file)), std::vector<std::string>{"fresh"});
  EXPECT_TRUE(readFile(numbered(file, 1)) == big);
  EXPECT_EQ(readFile(numbered(file, 2)), "older");
  EXPECT_FALSE(fs::exists(numbered(file, 3)));
}

TEST_F(LogTest, AFileGrowingPastTheLimitWhileRunningMovesAsideAndLosesNoRecentLine) {
  tv::testing::TempDir dir;
  const fs::path file = dir.path() / "game.log";
  constexpr std::uintmax_t limit = 1000;
  std::string error;
  ASSERT_TRUE(Log::instance().openFile(file, &error, limit)) << error;
  const int count = 120;  // about two limits' worth of lines
  // With their newlines the lines take 20 to 22 bytes, 2530 in all; that is over twice the limit,
  // so two moves leave the file, .1 and .2.
  for (int i = 0; i < count; ++i) tv::logLine("line " + std::to_string(i) + " of the match");

  for (const fs::path& p : {file, numbered(file, 1), numbered(file, 2)}) {
    ASSERT_TRUE(fs::exists(p)) << p;
    EXPECT_LT(fs::file_size(p), limit + 64) << p;
  }
  // The newest file and the one before it hold the last lines in order, with none missing.
  std::vector<std::string> recent = linesAfterOpening(readFile(numbered(file, 1)));
  const auto newest = linesAfterOpening(readFile(file));
  recent.insert(recent.end(), newest.begin(), newest.end());
  ASSERT_FALSE(recent.empty());
  EXPECT_EQ(recent.back(), "line " + std::to_string(count - 1) + " of the match");
  const int first = count - static_cast<int>(recent.size());
  for (std::size_t i = 0; i < recent.size(); ++i) {
    ASSERT_EQ(recent[i], "line " + std::to_string(first + static_cast<int>(i)) + " of the match");
  }
}

TEST_F(LogTest, UnopenableFileSaysWhyAndLinesStayInTheRing) {
  tv::testing::TempDir dir;
  std::string error;
  // The parent folder does not exist, and openFile is expected to fail rather than create it.
  EXPECT_FALSE(Log::instance().openFile(dir.path() / "missing" / "game.log", &error));
  EXPECT_NE(error.find("missing/game.log"), std::string::npos) << error;
  tv::logLine("still kept");
  EXPECT_TRUE(Log::instance().contains("still kept"));
}

}  // namespace
