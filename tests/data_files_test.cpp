// The data files through the real loader: each broken copy of assets/ is refused with one line
// that names the file, the entry and the rule, and the programs report it and exit.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "content/GameLoader.h"
#include "content/SceneData.h"
#include "support/TempDir.h"

namespace tv {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A copy of the shipped data files to break one at a time.
void copyAssets(const fs::path& to) {
  for (const char* f : {"scene.json", "bodies.json", "ball.json", "older_bodies.json", "shop.json",
                        "rewards.json", "ads.json", "penalty.json"})
    fs::copy_file(assetsDir() / f, to / f);
}

// One change to one file of the copy.
struct Broken {
  const char* what;
  const char* file;
  std::function<void(json&)> edit;  // on the parsed file; none when text replaces it
  std::function<std::string(const std::string&)> text;  // the file's new bytes from the old
  std::vector<std::string> mentions;                    // besides the file's own path
};

void breakCopy(const fs::path& dir, const Broken& b) {
  const fs::path file = dir / b.file;
  if (b.edit) {
    json j = json::parse(readAll(file));
    b.edit(j);
    std::ofstream(file) << j.dump(2);
  } else if (b.text) {
    const std::string text = b.text(readAll(file));
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  } else {
    fs::remove(file);
  }
}

json& part(json& j, int i) { return j["body"]["parts"][i]; }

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
  };
  return rows;
}

TEST(DataFiles, TheShippedFilesLoad) {
  const GameData d = loadGameData(assetsDir());
  EXPECT_GT(d.scene.timeScale, 0.0f);
  EXPECT_GE(d.bodies.parts.size(), 7u);
  EXPECT_GT(d.ball.radius, 0.0f);
  EXPECT_FALSE(d.olderBodies.ground.empty());
}

TEST(DataFiles, EachBrokenFileIsRefusedNamingFileEntryAndRule) {
  for (const Broken& b : brokenCopies()) {
    testing::TempDir dir;
    copyAssets(dir.path());
    ASSERT_NO_THROW(loadGameData(dir.path())) << b.what << ": the untouched copy";
    breakCopy(dir.path(), b);
    try {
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
  const fs::path sim = fs::read_symlink("/proc/self/exe").parent_path() / "trelvado-sim";
  ASSERT_TRUE(fs::exists(sim)) << sim;
  testing::TempDir dir;
  copyAssets(dir.path());
  breakCopy(dir.path(), brokenCopies()[0]);
  const fs::path out = dir.path() / "out.txt", err = dir.path() / "err.txt";
  const std::string command = "TRELVADO_ASSETS_DIR='" + dir.path().string() +
                              "' TRELVADO_CACHE_DIR='" + (dir.path() / "cache").string() + "' '" +
                              sim.string() + "' --matches 1 >'" + out.string() + "' 2>'" +
                              err.string() + "'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << "killed by a signal: " << status;
  EXPECT_NE(WEXITSTATUS(status), 0);
  const std::string said = readAll(err);
  EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
  EXPECT_NE(said.find((dir.path() / "scene.json").string() + ": time.timeScale = 0 is outside"),
            std::string::npos)
      << said;
  EXPECT_EQ(readAll(out), "");
}

}  // namespace
}  // namespace tv
