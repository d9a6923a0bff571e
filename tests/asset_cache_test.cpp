// What the game makes at start, kept in the cache folder: read back exactly as made, and any
// damaged, cut or stale file taken as missing and made again, never a crash.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "content/GameClips.h"
#include "content/Sprites.h"
#include "platform/asset_cache.h"
#include "platform/log.h"
#include "support/TempDir.h"

using namespace tv;
namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }

std::vector<uint8_t> readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Every sample of every clip, and every name and rate.
void expectSameClips(const GameClips& a, const GameClips& b) {
  const auto x = a.all(), y = b.all();
  ASSERT_EQ(x.size(), y.size());
  for (size_t i = 0; i < x.size(); ++i) {
    EXPECT_EQ(x[i]->name, y[i]->name);
    EXPECT_EQ(x[i]->sampleRate, y[i]->sampleRate);
    EXPECT_EQ(x[i]->channels, y[i]->channels);
    EXPECT_TRUE(x[i]->samples == y[i]->samples) << x[i]->name;
  }
}

}  // namespace

TEST(AssetCacheTest, GivesBackWhatWasWrittenForTheSameKeyOnly) {
  tv::testing::TempDir dir;
  const AssetCache cache(dir.path() / "made");  // made when first written
  const Digest key = KeyBuilder().add("one").finish();
  EXPECT_FALSE(cache.read("thing", key));
  ASSERT_TRUE(cache.write("thing", key, bytesOf("payload")));
  EXPECT_EQ(cache.read("thing", key), bytesOf("payload"));
  EXPECT_FALSE(cache.read("thing", KeyBuilder().add("two").finish())) << "another build's entry";
  EXPECT_FALSE(cache.read("other", key));
  ASSERT_TRUE(cache.write("thing", key, bytesOf("")));  // an empty payload is a payload
  EXPECT_EQ(cache.read("thing", key), bytesOf(""));
  // Pieces of a key cannot run together: "ab" + "c" is not "a" + "bc".
  EXPECT_NE(KeyBuilder().add("ab").add("c").finish(), KeyBuilder().add("a").add("bc").finish());
  // The game and the simulator, built from other code, keep their entries side by side.
  const AssetCache game(dir.path() / "made", "trelvado"), sim(dir.path() / "made", "trelvado-sim");
  ASSERT_TRUE(game.write("thing", key, bytesOf("game's")));
  ASSERT_TRUE(sim.write("thing", KeyBuilder().add("sim").finish(), bytesOf("sim's")));
  EXPECT_EQ(game.read("thing", key), bytesOf("game's"));
  EXPECT_TRUE(fs::exists(dir.path() / "made" / "thing-trelvado-sim.bin"));
  fs::remove(dir.path() / "made" / "thing-trelvado.bin");
  fs::remove(dir.path() / "made" / "thing-trelvado-sim.bin");
  // No temporary files are left behind.
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir.path() / "made")) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST(AssetCacheTest, TakesADamagedOrCutFileAsMissing) {
  tv::testing::TempDir dir;
  const AssetCache cache(dir.path());
  const Digest key = KeyBuilder().add("k").finish();
  ASSERT_TRUE(cache.write("thing", key, bytesOf("the payload of the entry")));
  const fs::path file = dir.path() / "thing.bin";
  const std::vector<uint8_t> good = readFile(file);
  struct Damage {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> apply;
  };
  const Damage damages[] = {
      {"empty", [](std::vector<uint8_t>& b) { b.clear(); }},
      {"cut in the header", [](std::vector<uint8_t>& b) { b.resize(20); }},
      {"cut in the payload", [](std::vector<uint8_t>& b) { b.pop_back(); }},
      {"one payload byte changed", [](std::vector<uint8_t>& b) { b.back() ^= 1; }},
      {"longer than it says", [](std::vector<uint8_t>& b) { b.push_back(0); }},
      {"another format", [](std::vector<uint8_t>& b) { b[8] = 9; }},
      {"not a cache file", [](std::vector<uint8_t>& b) { b.assign(200, 'x'); }},
  };
  for (const Damage& d : damages) {
    std::vector<uint8_t> bad = good;
    d.apply(bad);
    writeFile(file, bad);
    EXPECT_FALSE(cache.read("thing", key)) << d.what;
  }
  fs::remove(file);
  fs::create_directory(file);  // a folder where the file should be
  EXPECT_FALSE(cache.read("thing", key));
  EXPECT_FALSE(cache.write("thing", key, bytesOf("x")));
}

// A start checks an entry by its stamp (size, time, inode), not by hashing it: a file that looks
// as it did when last found whole is taken as it is; one written since, even in the same clock
// tick and at the same size, is hashed and a damaged one made again.
TEST(AssetCacheTest, AFileThatLooksAsStampedIsTakenUnhashedAnyOtherIsHashed) {
  tv::testing::TempDir dir;
  const AssetCache cache(dir.path());
  const Digest key = KeyBuilder().add("k").finish();
  const fs::path file = dir.path() / "thing.bin";
  auto age = [&](const fs::path& p) {  // as a start long after the write sees the file
    fs::last_write_time(p, fs::last_write_time(p) - std::chrono::hours(1));
  };
  ASSERT_TRUE(cache.write("thing", key, bytesOf("the payload of the entry")));
  age(file);
  ASSERT_EQ(cache.read("thing", key), bytesOf("the payload of the entry"));  // hashed, stamped
  EXPECT_TRUE(fs::exists(dir.path() / "stamps" / "thing.bin"));

  std::vector<uint8_t> bytes = readFile(file);
  bytes.back() ^= 1;
  const auto stampedTime = fs::last_write_time(file);
  writeFile(file, bytes);  // written now: another time than the stamp's
  EXPECT_FALSE(cache.read("thing", key)) << "changed since the stamp";
  writeFile(file, bytes);
  fs::last_write_time(file, stampedTime);  // the bytes changed behind a time put back
  EXPECT_EQ(cache.read("thing", key), bytesOf("the payload of the entrx"))
      << "a file that looks as stamped is not hashed";

  ASSERT_TRUE(cache.write("thing", key, bytesOf("the payload of the entry")));
  bytes = readFile(file);
  bytes.back() ^= 1;
  writeFile(file, bytes);  // at once, most likely in the write's own clock tick
  EXPECT_FALSE(cache.read("thing", key)) << "changed in the stamp's tick";
  EXPECT_FALSE(AssetCache(dir.path()).read("thing", KeyBuilder().add("other").finish()));
}

TEST(AssetCacheTest, AFolderThatCannotBeMadeCostsOnlyTheTime) {
  tv::testing::TempDir dir;
  writeFile(dir.path() / "plain", bytesOf("a file, not a folder"));
  const AssetCache cache(dir.path() / "plain" / "cache");
  const Digest key = KeyBuilder().add("k").finish();
  EXPECT_FALSE(cache.write("thing", key, bytesOf("x")));
  EXPECT_FALSE(cache.read("thing", key));
  EXPECT_TRUE(Log::instance().containsSubstring("cannot be written"));
  const AssetCache none;  // keeps nothing
  EXPECT_FALSE(none.write("thing", key, bytesOf("x")));
  EXPECT_FALSE(none.read("thing", key));
}

TEST(AssetCacheTest, TheCodeVersionNamesThisBuild) {
  const std::string v = codeVersion();
  ASSERT_FALSE(v.empty()) << "the test program carries a build id";
  EXPECT_EQ(v, codeVersion());
}

// The clips and the atlas as a later start reads them are the ones a fresh start makes, to the
// last bit; a damaged entry is made again and written over.
TEST(AssetCacheTest, KeptClipsAreTheSynthesisedOnesAndADamagedEntryIsMadeAgain) {
  tv::testing::TempDir dir;
  const AssetCache cache(dir.path());
  const GameClips fresh = synthesiseGameClips();
  expectSameClips(loadGameClips(cache), fresh);  // made and written
  ASSERT_TRUE(fs::exists(dir.path() / "clips.bin"));
  expectSameClips(loadGameClips(cache), fresh);  // read back

  std::vector<uint8_t> bytes = readFile(dir.path() / "clips.bin");
  bytes.resize(bytes.size() / 2);
  writeFile(dir.path() / "clips.bin", bytes);
  expectSameClips(loadGameClips(cache), fresh);
  EXPECT_TRUE(Log::instance().containsSubstring("clips.bin is cut short; it is made again"));
  expectSameClips(loadGameClips(cache), fresh);
  EXPECT_GT(readFile(dir.path() / "clips.bin").size(), bytes.size()) << "written whole again";
}

TEST(AssetCacheTest, AKeptAtlasIsThePaintedOnePixelForPixel) {
  tv::testing::TempDir dir;
  const AssetCache cache(dir.path());
  const SpriteAtlas painted = buildSpriteAtlas();
  for (int pass = 0; pass < 2; ++pass) {  // painted and written, then read back
    const SpriteAtlas atlas = loadSpriteAtlas(cache);
    EXPECT_EQ(atlas.image.width, painted.image.width) << pass;
    EXPECT_EQ(atlas.image.height, painted.image.height) << pass;
    EXPECT_TRUE(atlas.image.rgba == painted.image.rgba) << pass;
    EXPECT_EQ(atlas.cells, painted.cells) << pass;
  }
  EXPECT_TRUE(fs::exists(dir.path() / "sprites.bin"));
  // Bytes that are not an atlas decode to nothing rather than to a wrong one.
  std::vector<uint8_t> bytes = encodeSpriteAtlas(painted);
  EXPECT_TRUE(decodeSpriteAtlas(bytes));
  bytes.pop_back();
  EXPECT_FALSE(decodeSpriteAtlas(bytes));
  EXPECT_FALSE(decodeSpriteAtlas(std::vector<uint8_t>(8, 0xff)));
}
