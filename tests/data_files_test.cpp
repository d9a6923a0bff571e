// The data files through the real loader: each broken copy of assets/ is refused with one line
// that names the file, the entry and the rule, and the programs report it and exit.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "content/GameLoader.h"
#include "content/SceneData.h"
#include "support/TempDir.h"

namespace tv {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Reads in binary, so the bytes come back exactly as they lie on disk. A file that cannot be
// opened gives an empty string rather than an error.
std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A copy of the shipped data files to break one at a time.
void copyAssets(const fs::path& to) {
  // copy_file throws when a source is missing or the target already exists, so each copy needs a
  // fresh directory, and a data file the loader comes to need has to be added to this list.
  for (const char* f : {"scene.json", "bodies.json", "ball.json", "older_bodies.json", "shop.json",
                        "rewards.json", "ads.json", "penalty.json", "rules.json"})
    fs::copy_file(assetsDir() / f, to / f);
}

// One change to one file of the copy.
struct Broken {
  // Labels the row in failure messages. Two rows are also looked up by this exact text in the test
  // that runs both programs, so rewording those means changing it there too.
  const char* what;
  const char* file;
  std::function<void(json&)> edit;  // on the parsed file; none when text replaces it
  std::function<std::string(const std::string&)> text;  // the file's new bytes from the old
  // Each string must occur somewhere in the message. For the two rows run through both programs,
  // the first string must be the whole message after the path, because it is compared there in
  // full.
  std::vector<std::string> mentions;                    // besides the file's own path
};

// Breaks one file in one of three ways: an edit of the parsed JSON comes first, then a rewrite of
// the raw bytes, and a row with neither deletes the file. The raw form is there for contents that
// no JSON value could be written out as, such as half a file.
void breakCopy(const fs::path& dir, const Broken& b) {
  const fs::path file = dir / b.file;
  if (b.edit) {
    json j = json::parse(readAll(file));
    b.edit(j);
    // The unnamed stream closes at the end of this statement, so the file is complete on disk
    // before the loader opens it. The rewrite sorts object keys and changes the layout, but arrays
    // keep their order, so part indices still hold.
    std::ofstream(file) << j.dump(2);
  } else if (b.text) {
    // The old bytes have to be read before the next line opens the file, since opening it
    // truncates it.
    const std::string text = b.text(readAll(file));
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  } else {
    fs::remove(file);
  }
}

// Indices follow the order of the shipped file: 1 is Spine, 2 is Head and 3 is Arm_Left, as the
// expected messages spell out. An index past the end would not fail here; the JSON library would
// quietly grow the array with nulls.
json& part(json& j, int i) { return j["body"]["parts"][i]; }

// n more valid parts on the body: each hangs from the part before it when chained, else from the
// spine.
void addParts(json& j, int n, bool chained) {
  // Spine hangs one joint below the main body, so an unchained extra is always two joints deep and
  // only the number of parts grows.
  std::string parent = "Spine";
  for (int i = 0; i < n; ++i) {
    const std::string name = "Extra" + std::to_string(i);
    // A braced list whose items are all pairs starting with a string becomes a JSON object; the
    // lists of plain numbers inside it become arrays.
    j["body"]["parts"].push_back({{"part", name},
                                  {"parent", parent},
                                  {"size", {0.05, 0.05, 0.05}},
                                  {"center", {0.0, 0.5, 0.0}},
                                  {"mass", 0.5},
                                  {"anchor", {0.0, 0.5, 0.0}},
                                  {"twist", {-2, 2}},
                                  {"swing1", 2},
                                  {"swing2", 2}});
    // Chained, Extra0 is 2 joints deep and Extra7 is 9, one past the limit of 8. The shipped body
    // has 9 parts, so Extra7 lands at index 9 + 7 = 16, and the total of 17 stays under the limit
    // of 32: depth is the only rule broken.
    if (chained) parent = name;
  }
}

// Built on the first call and kept, so iterators taken from separate calls belong to the same
// vector. The simulator test takes row 0 and expects its time scale message, so that row has to
// stay first.
const std::vector<Broken>& brokenCopies() {
  static const std::vector<Broken> rows = {
      {"time scale 0",
       "scene.json",
       [](json& j) { j["time"]["timeScale"]["value"] = 0; },
       {},
       {"time.timeScale = 0 is outside (0, 4]"}},
      {"negative time scale",
       "scene.json",
       [](json& j) { j["time"]["timeScale"]["value"] = -1.5; },
       {},
       {"time.timeScale = -1.5 is outside"}},
      {"time scale past a float",
       "scene.json",
       [](json& j) { j["time"]["timeScale"]["value"] = 1e39; },
       {},
       {"time.timeScale = 1e+39 is outside"}},
      {"time scale a million",
       "scene.json",
       [](json& j) { j["time"]["timeScale"]["value"] = 1e6; },
       {},
       {"time.timeScale = 1e+06 is outside"}},
      {"pitch with no width",
       "scene.json",
       [](json& j) { j["pitch"]["halfWidth"]["value"] = 0; },
       {},
       {"pitch.halfWidth = 0 is outside"}},
      {"missing key",
       "scene.json",
       [](json& j) { j["pitch"].erase("friction"); },
       {},
       {"missing \"pitch.friction\""}},
      {"parent not in the file",
       "bodies.json",
       [](json& j) { part(j, 1)["parent"] = "Torso"; },
       {},
       {"body.parts[1] (Spine).parent = \"Torso\" names no part"}},
      {"parent listed after its part",
       "bodies.json",
       [](json& j) { part(j, 1)["parent"] = "Head"; },
       {},
       {"body.parts[1] (Spine).parent = \"Head\" names no part listed before it"}},
      {"part mass 0",
       "bodies.json",
       [](json& j) { part(j, 2)["mass"] = 0; },
       {},
       {"body.parts[2] (Head).mass = 0 is outside"}},
      {"negative part mass",
       "bodies.json",
       [](json& j) { part(j, 2)["mass"] = -5; },
       {},
       {"body.parts[2] (Head).mass = -5 is outside"}},
      {"part of no size",
       "bodies.json",
       [](json& j) {
         // The braces make a JSON array of three zeros. The row lists two separate fragments to
         // find, leaving the wording between them open.
         part(j, 3)["size"] = {0, 0, 0};
       },
       {},
       {"body.parts[3] (Arm_Left).size", "outside"}},
      {"a body of one part",
       "bodies.json",
       [](json& j) { j["body"]["parts"] = json::array({part(j, 0)}); },
       {},
       {"body.parts has no jointed part \"Spine\""}},
      {"wrong type",
       "ball.json",
       [](json& j) { j["ball"]["radius"]["value"] = "big"; },
       {},
       {"ball.radius = \"big\" is not a number"}},
      {"reference to a missing part",
       "older_bodies.json",
       [](json& j) { j["kicker"]["parts"][5]["parent"] = "Nobody"; },
       {},
       {"kicker.parts[5] (LeftFoot).parent = \"Nobody\" names no part"}},
      {"truncated JSON",
       "bodies.json",
       {},
       [](const std::string& s) { return s.substr(0, s.size() / 2); },
       {"is not valid JSON"}},
      {"empty file",
       "ball.json",
       {},
       [](const std::string&) { return std::string(); },
       {"the file is empty"}},
      {"missing file", "older_bodies.json", {}, {}, {"cannot open"}},
      {"a negative price",
       "shop.json",
       [](json& j) { j["prices"][7]["value"] = -20; },
       {},
       {"prices[7].value = -20 is outside"}},
      {"a price dropped from the middle",
       "shop.json",
       [](json& j) { j["prices"].erase(3); },
       {},
       {"prices has 39 items, fewer than 40"}},
      {"a day of the daily sequence dropped from the middle",
       "rewards.json",
       [](json& j) { j["daily"].erase(2); },
       {},
       {"daily[2].day = 4 is outside [3, 3]"}},
      {"a timed countdown of no length",
       "rewards.json",
       [](json& j) { j["timedSeconds"]["value"] = 0; },
       {},
       {"timedSeconds = 0 is outside [60, 86400]"}},
      {"a game identifier that is not seven digits",
       "ads.json",
       [](json& j) { j["androidGameId"]["value"] = "48172"; },
       {},
       {"androidGameId = \"48172\" is not seven decimal digits"}},
      {"a shoot-out of no kicks before sudden death",
       "penalty.json",
       [](json& j) { j["timing"]["kicksEach"]["value"] = 0; },
       {},
       {"timing.kicksEach = 0 is outside [1, 5]"}},
      {"an advert that cannot be skipped before it ends",
       "ads.json",
       [](json& j) { j["skipAfterSeconds"]["value"] = 20; },
       {},
       {"skipAfterSeconds must be below advertSeconds"}},
      // A body bigger than the game can hold, the same for the 3D bodies and the older ones.
      {"a body of 200 extra parts",
       "bodies.json",
       [](json& j) { addParts(j, 200, false); },
       {},
       {"body.parts holds 209 parts; a body may have at most 32"}},
      {"a body of 5,000 extra parts",
       "bodies.json",
       [](json& j) { addParts(j, 5000, false); },
       {},
       {"body.parts holds 5009 parts; a body may have at most 32"}},
      {"a body one joint too deep",
       "bodies.json",
       [](json& j) { addParts(j, 8, true); },
       {},
       {"body.parts[16] (Extra7) hangs 9 joints below the main body; a body may be at most 8 "
        "deep"}},
      {"an older body of too many parts",
       "older_bodies.json",
       [](json& j) {
         // The shipped kicker has 7 parts, so 30 more make the 37 in the message. Each copy gets a
         // name of its own and keeps the parent of part 0, so the body grows wider but not deeper.
         for (int i = 0; i < 30; ++i) {
           json extra = j["kicker"]["parts"][0];
           extra["part"] = "Extra" + std::to_string(i);
           j["kicker"]["parts"].push_back(extra);
         }
       },
       {},
       {"kicker.parts holds 37 parts; a body may have at most 32"}},
      {"an older body one joint too deep",
       "older_bodies.json",
       [](json& j) {
         json& parts = j["puncher"]["parts"];
         std::string parent = "RightArm";
         for (int i = 0; i < 8; ++i) {
           // A copy, not a reference: push_back below may reallocate the array and leave a
           // reference dangling.
           json extra = parts[3];  // RightArm's Leg1
           extra["part"] = "E" + std::to_string(i);
           extra["parent"] = parent;
           parts.push_back(extra);
           // A parent in this file is given by its whole path, so the path grows with each part:
           // E0 hangs from RightArm, E1 from RightArm/E0. RightArm is 1 joint deep, which puts E0
           // at 2 and E7 at 9. The puncher starts with 8 parts, so E7 has index 15.
           parent += "/E" + std::to_string(i);
         }
       },
       {},
       {"puncher.parts[15] (RightArm/E0/E1/E2/E3/E4/E5/E6/E7) hangs 9 joints below the body; a "
        "body may be at most 8 deep"}},
      // An entry no reader asks for, in every file: named with the nearest name the reader knows.
      {"a misspelt entry beside the right one",
       "ball.json",
       [](json& j) {
         // The right entry stays in place, so nothing is missing and the only thing left to
         // complain about is the extra name.
         j["ball"]["radiuss"] = {{"value", 0.5}, {"why", "bigger"}};
       },
       {},
       {"ball.radiuss is an entry the game does not read (the nearest it knows is "
        "\"ball.radius\")"}},
      {"a misspelt entry in place of the right one",
       "ball.json",
       [](json& j) {
         // Copy first, then erase: once radius is gone, reading it through [] would just create a
         // null entry under that name.
         j["ball"]["radiuss"] = j["ball"]["radius"];
         j["ball"].erase("radius");
       },
       {},
       {"missing \"ball.radius\" (the file has \"ball.radiuss\")"}},
      {"a misspelt value beside its value",
       "scene.json",
       [](json& j) { j["pitch"]["friction"]["valeu"] = 0.9; },
       {},
       {"pitch.friction.valeu is an entry the game does not read (the nearest it knows is "
        "\"pitch.friction.value\")"}},
      {"a misspelt group",
       "bodies.json",
       [](json& j) { j["kickLegg"] = json::object(); },
       {},
       {"kickLegg is an entry the game does not read (the nearest it knows is \"kickLeg\")"}},
      {"a misspelt entry of a part",
       "bodies.json",
       [](json& j) { part(j, 3)["swing3"] = 4; },
       {},
       {"body.parts[3] (Arm_Left).swing3 is an entry the game does not read (the nearest it "
        "knows is \"body.parts[3] (Arm_Left).swing1\")"}},
      {"a misspelt optional entry of an older part",
       "older_bodies.json",
       [](json& j) { j["kicker"]["parts"][1]["joint"]["onBodyy"] = true; },
       {},
       {"kicker.parts[1] (LeftArm).joint.onBodyy is an entry the game does not read (the nearest "
        "it knows is \"kicker.parts[1] (LeftArm).joint.onBody\")"}},
      {"a misspelt reason",
       "shop.json",
       [](json& j) { j["prices"][2]["whyy"] = "cheap"; },
       {},
       {"prices[2].whyy is an entry the game does not read (the nearest it knows is "
        "\"prices[2].why\")"}},
      {"an unknown daily entry",
       "rewards.json",
       [](json& j) { j["timedPrizes"] = 5; },
       {},
       {"timedPrizes is an entry the game does not read (the nearest it knows is "
        "\"timedPrize\")"}},
      {"an unknown advert entry",
       "ads.json",
       [](json& j) { j["iosGameID"] = "1234567"; },
       {},
       {"iosGameID is an entry the game does not read (the nearest it knows is "
        "\"iosGameId\")"}},
  };
  return rows;
}

TEST(DataFiles, TheShippedFilesLoad) {
  const GameData d = loadGameData(assetsDir());
  EXPECT_GT(d.scene.timeScale, 0.0f);
  // A lower bound, so parts can be added to the shipped body without touching this test.
  EXPECT_GE(d.bodies.parts.size(), 7u);
  EXPECT_GT(d.ball.radius, 0.0f);
  EXPECT_FALSE(d.olderBodies.ground.empty());
}

// Reasons may stand beside any value, list item or group, and the optional entries a reader
// looks for may be there or not.
TEST(DataFiles, ReasonsAndOptionalEntriesAreAcceptedAnywhere) {
  struct Accepted {
    const char* what;
    const char* file;
    std::function<void(json&)> edit;
  };
  const Accepted rows[] = {
      {"a reason on a group", "ball.json", [](json& j) { j["ball"]["why"] = "the ball"; }},
      {"a reason on a bare value", "bodies.json", [](json& j) { part(j, 0)["why"] = "main"; }},
      {"no reason on a bare value", "bodies.json", [](json& j) { part(j, 1).erase("why"); }},
      {"an optional entry left out", "older_bodies.json",
       [](json& j) {
         // The check matters: [] on a part without a joint would insert a null one, and erasing a
         // key from null throws.
         for (json& p : j["kicker"]["parts"])
           if (p.contains("joint")) p["joint"].erase("onBody");
       }},
      {"an optional entry put in", "older_bodies.json",
       [](json& j) { j["kicker"]["parts"][3]["LeftOrLeg"] = true; }},
      {"a bare value for a kept one", "scene.json", [](json& j) { j["pitch"]["friction"] = 0.6; }},
  };
  for (const Accepted& a : rows) {
    testing::TempDir dir;
    copyAssets(dir.path());
    // The row is passed on as a Broken with no text and no mentions; as the edit is set, breakCopy
    // takes its JSON branch.
    breakCopy(dir.path(), {a.what, a.file, a.edit, {}, {}});
    EXPECT_NO_THROW(loadGameData(dir.path())) << a.what;
  }
}

TEST(DataFiles, EachBrokenFileIsRefusedNamingFileEntryAndRule) {
  for (const Broken& b : brokenCopies()) {
    testing::TempDir dir;
    copyAssets(dir.path());
    // Proves the copy loads before it is broken, so a refusal afterwards can only come from this
    // row's change.
    ASSERT_NO_THROW(loadGameData(dir.path())) << b.what << ": the untouched copy";
    breakCopy(dir.path(), b);
    try {
      // Only std::runtime_error counts as a refusal. The JSON library's own exceptions do not
      // derive from it, so a parse error let through unwrapped fails the test instead of passing
      // as a message.
      loadGameData(dir.path());
      ADD_FAILURE() << b.what << ": accepted";
    } catch (const std::runtime_error& e) {
      const std::string m = e.what();
      EXPECT_EQ(m.find('\n'), std::string::npos) << b.what << ": more than one line: " << m;
      EXPECT_NE(m.find((dir.path() / b.file).string()), std::string::npos) << b.what << ": " << m;
      for (const std::string& s : b.mentions)
        EXPECT_NE(m.find(s), std::string::npos) << b.what << ": no \"" << s << "\" in: " << m;
    }
  }
}

// The simulator beside this test program, run on a broken copy, stops with one line.
TEST(DataFiles, TheSimReportsABrokenFileInOneLineAndExits) {
  // On Linux this link points at the running test binary, so the simulator is found beside it
  // whatever the working directory is.
  const fs::path sim = fs::read_symlink("/proc/self/exe").parent_path() / "trelvado-sim";
  ASSERT_TRUE(fs::exists(sim)) << sim;
  testing::TempDir dir;
  copyAssets(dir.path());
  breakCopy(dir.path(), brokenCopies()[0]);
  const fs::path out = dir.path() / "out.txt", err = dir.path() / "err.txt";
  // The variables are set for this one command only, and both output files go into the temporary
  // directory. The quotes keep paths with spaces whole.
  const std::string command = "TRELVADO_ASSETS_DIR='" + dir.path().string() +
                              "' TRELVADO_CACHE_DIR='" + (dir.path() / "cache").string() + "' '" +
                              sim.string() + "' --matches 1 >'" + out.string() + "' 2>'" +
                              err.string() + "'";
  // system returns a wait status, not an exit code, so it has to be taken apart with the macros
  // below.
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << "killed by a signal: " << status;
  EXPECT_NE(WEXITSTATUS(status), 0);
  const std::string said = readAll(err);
  // The first newline must also be the last character, which means exactly one line. Empty output
  // would pass this comparison too, as both sides wrap to npos; the next check rules that out.
  EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
  EXPECT_NE(said.find((dir.path() / "scene.json").string() + ": time.timeScale = 0 is outside"),
            std::string::npos)
      << said;
  EXPECT_EQ(readAll(out), "");
}

// Both programs on the same broken copy: each stops with the same one line after its own name and
// fails, the game before it draws anything.
TEST(DataFiles, TheGameAndTheSimRefuseABodyTooBigAndAnUnknownEntryAlike) {
  const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
  for (const char* what : {"a body of 200 extra parts", "a misspelt entry beside the right one"}) {
    SCOPED_TRACE(what);
    // The label is compared as a std::string because two const char pointers would compare
    // addresses, not text.
    const auto row = std::find_if(brokenCopies().begin(), brokenCopies().end(),
                                  [&](const Broken& b) { return std::string(b.what) == what; });
    // Stops here if a row has been renamed, before the end iterator could be dereferenced.
    ASSERT_NE(row, brokenCopies().end());
    testing::TempDir dir;
    copyAssets(dir.path());
    breakCopy(dir.path(), *row);
    const fs::path shot = dir.path() / "shot.png";
    const std::pair<const char*, std::string> programs[] = {
        {"trelvado-sim", "--matches 1"},
        {"trelvado", "--match cpu --screenshot '" + shot.string() + "' --frames 2"}};
    for (const auto& [program, args] : programs) {
      const fs::path err = dir.path() / "err.txt";
      // With both display variables removed, the game gets no desktop from the environment to open
      // a window on. HOME points into the temporary directory, so anything it looks up there stays
      // apart from the user's own files. The shell truncates err.txt for each program, so the
      // second is not judged by the first one's output.
      const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY TRELVADO_ASSETS_DIR='" +
                                  dir.path().string() + "' TRELVADO_CACHE_DIR='" +
                                  (dir.path() / "cache").string() + "' HOME='" +
                                  dir.path().string() + "' '" + (bin / program).string() + "' " +
                                  args + " >/dev/null 2>'" + err.string() + "'";
      const int status = std::system(command.c_str());
      ASSERT_TRUE(WIFEXITED(status)) << program << " killed by a signal: " << status;
      EXPECT_EQ(WEXITSTATUS(status), 1) << program;
      // The whole of stderr is compared, not a fragment: program name, path of the broken file,
      // rule, newline. For the ball row that is "trelvado-sim: ", the path of ball.json, then ":
      // ball.radiuss is an entry the game does not read" and the rest of its mention.
      const std::string expected = std::string(program) + ": " + (dir.path() / row->file).string() +
                                   ": " + row->mentions[0] + "\n";
      EXPECT_EQ(readAll(err), expected) << program;
    }
    // The game was asked for a screenshot after a few frames, so a file here would mean it got as
    // far as drawing despite the broken data.
    EXPECT_FALSE(fs::exists(shot));
  }
}

}  // namespace
}  // namespace tv
