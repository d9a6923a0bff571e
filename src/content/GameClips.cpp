/*
 * Gathers the game's sounds into one set, either decoded from the cache or synthesised and then
 * stored. A single walk over the slots fixes the order for both directions: all() flattens the set
 * with it for encoding, and fromAll() fills a set with it after decoding. The list of names
 * follows that same order and decides whether a decoded entry is accepted.
 */
#include "content/GameClips.h"

#include <iterator>
#include <string>

#include "content/Sounds.h"
#include "platform/log.h"

namespace tv {

namespace {

// The key of the cached set: the code that synthesises it is all it depends on.
Digest clipsKey(const std::string& version) {
  return KeyBuilder().add("clips").add(version).finish();
}

// The clip names in the order of GameClips::all().
constexpr const char* kNames[] = {"hakemDudukKisa", "hakemDudukMacSonu",
                                  "Click",          "multiClick",
                                  "Jump",           "swooshBacak1",
                                  "jumpDownSound",  "kafaPunch",
                                  "potayaCarpma",   "punch1",
                                  "punch2",         "punch3",
                                  "bigwin",         "cspend",
                                  "popInst",        "popTake",
                                  "ballShootSound", "topYereCarma",
                                  "topDirek1",      "basket_",
                                  "ballSek1",       "ballSek2",
                                  "ballSek3",       "crowdBed",
                                  "musicLoop"};

// These must agree with the numbered names above: with 3 and 3 the slots come to 25, as many as
// the names.
constexpr size_t kPunches = 3, kBallTaps = 3;

// Every clip slot of the set, in the one order the cache keeps them and all() gives them.
template <class Set, class F>
void forEachSlot(Set& g, F f) {
  for (auto* slot : {&g.whistleShort, &g.whistleFinal, &g.click, &g.multiClick, &g.jump,
                     &g.legSwoosh, &g.landingThud, &g.headPunch, &g.bumper})
    f(*slot);
  for (auto& slot : g.punches) f(slot);
  for (auto* slot : {&g.bigWin, &g.coinSpend, &g.popSpawn, &g.popTake, &g.kick, &g.ballBounce,
                     &g.crossbarClang, &g.goalCheer})
    f(*slot);
  for (auto& slot : g.ballTaps) f(slot);
  f(g.crowdBed);
  f(g.music);
}

// The set from its clips in the order of all(); false unless each is there under its name.
bool fromAll(const std::vector<AudioClipPtr>& c, GameClips* g) {
  if (c.size() != std::size(kNames)) return false;
  for (size_t i = 0; i < c.size(); ++i)
    if (c[i]->name != kNames[i]) return false;
  // The walk visits only elements that exist, so the vectors need their full length before it
  // starts; otherwise later clips would land in the wrong slots.
  g->punches.resize(kPunches);
  g->ballTaps.resize(kBallTaps);
  size_t i = 0;
  // The counter is captured by reference, so it runs on across the whole walk: clips 9 to 11
  // become the punches.
  forEachSlot(*g, [&](AudioClipPtr& slot) { slot = c[i++]; });
  return true;
}

}  // namespace

std::vector<AudioClipPtr> GameClips::all() const {
  std::vector<AudioClipPtr> out;
  forEachSlot(*this, [&](const AudioClipPtr& clip) { out.push_back(clip); });
  return out;
}

// Each clip must carry the name kNames has for its slot. A mismatch would make fromAll() refuse
// the stored set, and every start would synthesise again.
GameClips synthesiseGameClips() {
  GameClips g;
  g.whistleShort = makeWhistleShort();
  g.whistleFinal = makeWhistleFinal();
  g.click = makeClick();
  g.multiClick = makeMultiClick();
  g.jump = makeJump();
  g.legSwoosh = makeLegSwoosh();
  g.landingThud = makeLandingThud();
  g.headPunch = makeHeadPunch();
  g.bumper = makeBumper();
  g.punches = makePunches(kPunches);
  g.bigWin = makeBigWin();
  g.coinSpend = makeCoinSpend();
  g.popSpawn = makePopSpawn();
  g.popTake = makePopTake();
  g.kick = makeKick();
  g.ballBounce = makeBallBounce();
  g.crossbarClang = makeCrossbarClang();
  g.goalCheer = makeGoalCheer();
  g.ballTaps = {makeBallTap("ballSek1", 0), makeBallTap("ballSek2", 1), makeBallTap("ballSek3", 2)};
  g.crowdBed = makeCrowdBed();
  g.music = makeMusicLoop();
  return g;
}

GameClips loadGameClips(const AssetCache& cache) {
  const std::string version = codeVersion();
  // Without a version the key could not tell one build's clips from another's, so the cache is
  // left alone.
  if (!cache.enabled() || version.empty()) return synthesiseGameClips();
  const Digest key = clipsKey(version);
  if (auto bytes = cache.read("clips", key)) {
    GameClips g;
    if (auto clips = decodeClips(*bytes); clips && fromAll(*clips, &g)) return g;
    logLine("cache: the kept sound clips are not the game's set; they are made again");
  }
  GameClips made = synthesiseGameClips();
  // Written under the same key that was just read, so a refused entry is replaced.
  cache.write("clips", key, encodeClips(made.all()));
  return made;
}

const GameClips& gameClips() {
  static const GameClips clips = loadGameClips(AssetCache::forProcess());
  return clips;
}

}  // namespace tv
