// The world cup service's replies read by position: every good shape read, every broken one
// refused whole with its reason.
#include <gtest/gtest.h>

#include <string>

#include "worldcup/WorldCupReplies.h"

using namespace tv::worldcup;

namespace {

// n entries [first + i + '"', second]: first opens a JSON text, second is a whole JSON value.
std::string rows(int n, const std::string& first, const std::string& second) {
  // With n = 2, first = "\"Land " and second = "\"CX\"" the result is [["Land 0","CX"],["Land
  // 1","CX"]]. The closing quote of the first item is added here, so first must hold an opening
  // quote and no closing one. With n = 0 the loop is skipped and the result is [].
  std::string s = "[";
  for (int i = 0; i < n; ++i) {
    if (i) s += ",";
    s.append("[").append(first).append(std::to_string(i)).append("\",").append(second).append("]");
  }
  return s + "]";
}

// The index in the name shows which entry landed where. The code is the same in every entry, so
// the good case also needs readCountries to accept repeated codes.
std::string countries(int n) { return rows(n, "\"Land ", "\"CX\""); }

TEST(WorldCupReplies, GoodRepliesAreReadByPosition) {
  std::string why;
  auto c = readCountries(countries(48), &why);
  ASSERT_TRUE(c) << why;
  EXPECT_EQ(c->size(), 48u);
  EXPECT_EQ((*c)[47].name, "Land 47");
  // A longer list gives its first 48; points may come as numbers or as texts.
  auto longer = readCountries(countries(50), &why);
  ASSERT_TRUE(longer);
  EXPECT_EQ(longer->size(), 48u);
  // The points go in as the number 12 and come out as the text "12"; the next call sends them
  // already quoted.
  auto league = readLeague(rows(48, "\"Team ", "12"), &why);
  ASSERT_TRUE(league) << why;
  EXPECT_EQ((*league)[3].points, "12");
  EXPECT_EQ(readLeague(rows(48, "\"Team ", "\"7\""), &why).value()[0].points, "7");
  EXPECT_EQ(readSessionId(R"(["a1b2"])", &why).value(), "a1b2");
  EXPECT_EQ(readSessionId("[123456]", &why).value(), "123456");
  // A fixture is seven entries of three texts, and the opponent is taken from the first of them,
  // so index 6 gives ARG.
  auto fixture =
      readFixture(R"([["BRA","TUR","d1"],["GER","TUR","d2"],["FRA","TUR","d3"],["ITA","TUR","d4"],)"
                  R"(["ESP","TUR","d5"],["ENG","TUR","d6"],["ARG","TUR","d7"]])",
                  &why);
  ASSERT_TRUE(fixture) << why;
  EXPECT_EQ((*fixture)[6].opponent, "ARG");
  // A flag of 0 reads as today and 1 as another day. The time is kept as plain text: the "t"
  // further down is accepted too.
  auto today = readCurrentMatch(R"(["BRA","TUR","2026-12-25 18:00",0])", &why);
  ASSERT_TRUE(today) << why;
  EXPECT_TRUE(today->today);
  EXPECT_EQ(today->time, "2026-12-25 18:00");
  EXPECT_FALSE(readCurrentMatch(R"(["BRA","TUR","t",1])", &why)->today);
  EXPECT_EQ(readScoreReply(R"(["score saved"])", &why).value(), "score saved");
}

TEST(WorldCupReplies, BrokenRepliesAreRefusedWithTheirReason) {
  // The body is a std::string because many rows build theirs at run time; reason is a piece of the
  // expected message, not the whole of it.
  struct Case {
    const char* what;
    std::string body;
    bool (*read)(const std::string&, std::string*);
    const char* reason;
  };
  // The readers return different types, so each is wrapped to give a plain bool. The wrappers
  // capture nothing, which lets them convert to the function pointer in Case.
  auto asCountries = [](const std::string& b, std::string* w) {
    return readCountries(b, w).has_value();
  };
  auto asLeague = [](const std::string& b, std::string* w) { return readLeague(b, w).has_value(); };
  auto asSession = [](const std::string& b, std::string* w) {
    return readSessionId(b, w).has_value();
  };
  auto asFixture = [](const std::string& b, std::string* w) {
    return readFixture(b, w).has_value();
  };
  auto asMatch = [](const std::string& b, std::string* w) {
    return readCurrentMatch(b, w).has_value();
  };
  // Apart from its one fault a body should be good, or an earlier check answers first. The points
  // rows therefore carry a full 48 entries, and "entry not an array" puts "x" in front of 48 good
  // countries, making 49, so the count passes and entry 0 is what fails.
  const Case cases[] = {
      {"empty body", "", asCountries, "not JSON"},
      {"html error page", "<html>500</html>", asLeague, "not JSON"},
      {"cut off", countries(48).substr(0, 300), asCountries, "not JSON"},
      {"an object", R"({"status":"ok"})", asCountries, "not an array"},
      {"a bare number", "48", asSession, "not an array"},
      {"too few countries", countries(47), asCountries, "47 entries"},
      {"empty array", "[]", asSession, "0 entries"},
      {"entry not an array", "[" + std::string("\"x\",") + countries(48).substr(1), asCountries,
       "entry 0"},
      {"entry too short", R"([["only"]])" + std::string(), asSession, "entry 0 is no text"},
      {"points as an object", rows(48, "\"Team ", "{}"), asLeague, "item 1"},
      {"points as a fraction", rows(48, "\"Team ", "2.5"), asLeague, "item 1"},
      {"points as null", rows(48, "\"Team ", "null"), asLeague, "item 1"},
      {"session id null", "[null]", asSession, "entry 0 is no text"},
      {"six fixture entries",
       R"([["a","b","c"],["a","b","c"],["a","b","c"],["a","b","c"],)"
       R"(["a","b","c"],["a","b","c"]])",
       asFixture, "6 entries"},
      {"fixture entry of two",
       R"([["a","b"],["a","b","c"],["a","b","c"],["a","b","c"],)"
       R"(["a","b","c"],["a","b","c"],["a","b","c"]])",
       asFixture, "entry 0"},
      {"match flag as a text", R"(["BRA","TUR","t","0"])", asMatch, "flag"},
      {"match flag 2", R"(["BRA","TUR","t",2])", asMatch, "flag"},
      {"match flag true", R"(["BRA","TUR","t",true])", asMatch, "flag"},
      {"match without flag", R"(["BRA","TUR","t"])", asMatch, "3 entries"},
      {"match opponent array", R"([["BRA"],"TUR","t",0])", asMatch, "texts"},
      {"ten megabytes", "[\"" + std::string(10u << 20, 'x') + "\"]", asSession, "too large"},
      {"deep nesting", std::string(100000, '[') + std::string(100000, ']'), asSession, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh string for each case keeps one case's reason from satisfying the next.
    std::string why;
    EXPECT_FALSE(c.read(c.body, &why));
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
}

}  // namespace
