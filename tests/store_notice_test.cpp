// Troubles of the store of the player's progress, each met for real (a second game holding the
// store, a read-only folder, a full disk, a damaged file), said on the game's screen once each in
// words a player understands, and the banner put away by a tap or by time.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/GameScene.h"
#include "match/StoredKeys.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "presentation/StoreNotice.h"
#include "support/TempDir.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

// A small filesystem of its own, so a test can fill it or make it read-only for real (root only:
// the permission bits do not hold root back, a read-only mount does).
class SmallDisk {
 public:
  SmallDisk() {
    fs::create_directories(dir_.path() / "disk");
    mounted_ = ::mount("tmpfs", path().c_str(), "tmpfs", 0, "size=1m") == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(path().c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool mounted() const { return mounted_; }
  fs::path path() const { return dir_.path() / "disk"; }
  bool makeReadOnly() {
    return ::mount(nullptr, path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }
  // Writes a filler file until the disk has no room left.
  void fill() {
    std::ofstream out(path() / "filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {
    }
  }
  void makeRoom() { fs::remove(path() / "filler"); }

 private:
  testing::TempDir dir_;
  bool mounted_ = false;
};

// The real game scene on a store; follows the banner frame by frame.
class NoticeScene {
 public:
  explicit NoticeScene(std::unique_ptr<Prefs> prefs) : engine(std::move(prefs), 1) {
    built = buildGameScene(engine);
    notice = &engine.scene().requireIncludingInactive("storeNotice").require<StoreNotice>();
  }
  // What the banner shows now; empty when it is not on screen.
  std::string onScreen() {
    GameObject* banner = engine.scene().find("storeNoticeBanner");
    if (!banner || !banner->activeInHierarchy()) return "";
    if (banner->require<Widget>().finalAlpha() < 0.5f) return "";
    return engine.scene().requireIncludingInactive("storeNoticeText").require<Label>().text;
  }
  // Runs frames; every notice that came on screen meanwhile, in order.
  void run(double seconds) {
    const int frames = static_cast<int>(seconds * 60.0);
    for (int i = 0; i < frames; ++i) {
      engine.runFrames(1);
      const std::string now = onScreen();
      if (!now.empty() && now != last_) shown.push_back(now);
      last_ = now;
    }
  }

  Engine engine;
  GameScene built;
  StoreNotice* notice = nullptr;
  std::vector<std::string> shown;

 private:
  std::string last_;
};

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

struct Case {
  const char* name;
  bool needsOwnDisk;
  // Makes the trouble and opens the store the game runs on; `keep` holds what must outlive it.
  std::function<std::unique_ptr<Prefs>(const fs::path& dir, SmallDisk& disk,
                                       std::unique_ptr<Prefs>& keep)>
      open;
  // After the game runs: makes the trouble that comes while it plays, if any.
  std::function<void(NoticeScene&, SmallDisk&)> during;
  std::vector<std::string> words;  // what the player reads
};

TEST(StoreNotice, EachTroubleOfTheStoreIsSaidOnScreenOnceInPlainWords) {
  const Case cases[] = {
      {"a second game on the same folder",
       false,
       [](const fs::path& dir, SmallDisk&, std::unique_ptr<Prefs>& keep) {
         keep = SqlitePrefs::open(dir / "prefs.sqlite");
         keep->set(keys::currentGold_, 420);
         return std::unique_ptr<Prefs>(SqlitePrefs::open(dir / "prefs.sqlite"));
       },
       nullptr,
       {"already running", "nothing you change here will be kept"}},
      {"a damaged store set aside",
       false,
       [](const fs::path& dir, SmallDisk&, std::unique_ptr<Prefs>&) {
         std::ofstream(dir / "prefs.sqlite", std::ios::binary) << std::string(8192, '\x5a');
         return std::unique_ptr<Prefs>(SqlitePrefs::open(dir / "prefs.sqlite"));
       },
       nullptr,
       {"could not be read", "starts afresh", "The damaged file was kept as ",
        "prefs.sqlite.corrupt-"}},
      {"a read-only folder",
       true,
       [](const fs::path& dir, SmallDisk& disk, std::unique_ptr<Prefs>&) {
         SqlitePrefs::open(dir / "prefs.sqlite")->set(keys::currentGold_, 420);
         EXPECT_TRUE(disk.makeReadOnly());
         return std::unique_ptr<Prefs>(SqlitePrefs::open(dir / "prefs.sqlite"));
       },
       nullptr,
       {"can only be read", "nothing you change will be kept", "cannot be written to"}},
      {"a full disk",
       true,
       [](const fs::path& dir, SmallDisk&, std::unique_ptr<Prefs>&) {
         return std::unique_ptr<Prefs>(SqlitePrefs::open(dir / "prefs.sqlite"));
       },
       [](NoticeScene& game, SmallDisk& disk) {
         // A spell of failed writes, writes working again, then a second spell.
         disk.fill();
         game.engine.prefs().set(keys::currentGold_, 999);
         game.run(12.0);
         disk.makeRoom();
         game.engine.prefs().set(keys::currentGold_, 1000);
         disk.fill();
         game.engine.prefs().set(keys::currentGold_, 1001);
       },
       {"The disk is full", "cannot be saved now", "saves it once there is room again"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallDisk disk;
    if (c.needsOwnDisk && !disk.mounted()) {
      std::printf("skipped \"%s\": no small filesystem can be mounted here (%s)\n", c.name,
                  std::strerror(errno));
      continue;
    }
    testing::TempDir plain;
    const fs::path dir = c.needsOwnDisk ? disk.path() : plain.path();
    std::unique_ptr<Prefs> keep;
    NoticeScene game(c.open(dir, disk, keep));
    game.run(1.0);
    if (c.during) {
      ASSERT_TRUE(game.shown.empty()) << "nothing to say before the trouble: " << game.shown[0];
      c.during(game, disk);
    }
    game.run(12.0);  // past the banner's time on screen
    ASSERT_EQ(game.shown.size(), 1u) << "said once";
    for (const std::string& w : c.words) EXPECT_TRUE(contains(game.shown[0], w)) << game.shown[0];
    EXPECT_EQ(game.onScreen(), "") << "put away after its time";
    EXPECT_FALSE(contains(game.shown[0], "prefs:")) << "the log's words are not the player's";
  }
}

TEST(StoreNotice, ATapPutsTheBannerAwayAndAHealthyStoreSaysNothing) {
  testing::TempDir dir;
  {
    NoticeScene healthy(SqlitePrefs::open(dir.path() / "prefs.sqlite"));
    healthy.run(2.0);
    EXPECT_TRUE(healthy.shown.empty());
  }
  std::ofstream(dir.path() / "prefs.sqlite", std::ios::binary) << std::string(8192, '\x5a');
  NoticeScene game(SqlitePrefs::open(dir.path() / "prefs.sqlite"));
  game.run(1.0);
  ASSERT_NE(game.onScreen(), "");
  ASSERT_TRUE(pressButton(game.engine.scene(), "storeNoticeBody"));
  game.run(0.5);
  EXPECT_EQ(game.onScreen(), "");
  EXPECT_EQ(game.shown.size(), 1u);
}

}  // namespace
}  // namespace tv
