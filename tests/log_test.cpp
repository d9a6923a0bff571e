#include "platform/log.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

using tv::Log;

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::instance().clear(); }
  void TearDown() override { Log::instance().clear(); }
};

TEST_F(LogTest, KeepsTextExactlyAsWritten) {
  const std::string line = "  [ff0000]Gol atildi![-] 3 - 2\t";
  tv::logLine(line);
  tv::logLine("second");

  const auto lines = Log::instance().lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], line);
  EXPECT_EQ(lines[1], "second");
  EXPECT_TRUE(Log::instance().contains(line));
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
  ASSERT_EQ(lines.size(), 2u * perThread);
  for (char tag : {'a', 'b'}) {
    EXPECT_TRUE(Log::instance().contains(std::string(1, tag) + "0"));
    EXPECT_TRUE(Log::instance().contains(std::string(1, tag) + std::to_string(perThread - 1)));
  }
}

}  // namespace
