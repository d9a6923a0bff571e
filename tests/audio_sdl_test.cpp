/*
 * Checks the game's sound at two levels: as sample data taken from the built scene, and as the
 * output of SDL's disk driver, which writes what the mixer plays to a raw file. The device tests
 * start a sound, wait until the file has grown far enough, then read it back and measure loudness
 * or pitch. Their times are positions in that file, so a test notes the current length before it
 * acts. The driver writes in real time while game frames are stepped by the test, so the two
 * clocks must not be mixed. The match test combines both levels by running the full scene on the
 * device.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "content/GameScene.h"
#include "content/Sounds.h"
#include "match/MainScript.h"
#include "match/MatchLaunch.h"
#include "platform/audio_sdl.h"
#include "platform/engine.h"
#include "platform/math.h"
#include "platform/physics3d.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "players/PlayerController2.h"
#include "presentation/effectController.h"
#include "presentation/effectControllerBall.h"
#include "support/GameFixture.h"

using namespace tv;

namespace {

// The largest distance from zero in either direction; an empty list gives 0, so a caller that
// expects silence has to check separately that there was output.
float peak(const std::vector<float>& s) {
  float p = 0.0f;
  for (float v : s) p = std::max(p, std::abs(v));
  return p;
}

// Covers samples from `from` up to but not including `to`. The end is cut to the list's size, so
// the default means everything, and an empty or reversed range gives 0 instead of a division by
// zero.
float rms(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
  to = std::min(to, s.size());
  double e = 0.0;
  for (size_t i = from; i < to; ++i) e += double(s[i]) * s[i];
  return to > from ? static_cast<float>(std::sqrt(e / double(to - from))) : 0.0f;
}

// The energy-weighted mean frequency of `seconds` of the clip from `from`, by 96 log-spaced probes.
float centroidHz(const AudioClip& clip, float seconds = 0.3f, float from = 0.0f) {
  // The start is held to the clip's length, so the unsigned subtraction below cannot wrap round
  // when `from` lies past the end.
  const size_t first = std::min(clip.samples.size(), static_cast<size_t>(from * clip.sampleRate));
  const size_t n =
      std::min(clip.samples.size() - first, static_cast<size_t>(seconds * clip.sampleRate));
  double weighted = 0.0, total = 0.0;
  for (int k = 0; k < 96; ++k) {
    // The probes rise by a constant factor: k = 0 gives 40 Hz and k = 95 gives 40 * 400 = 16000
    // Hz.
    const double f = 40.0 * std::pow(400.0, k / 95.0);  // 40 Hz .. 16 kHz
    double re = 0.0, im = 0.0;
    for (size_t i = 0; i < n; ++i) {
      // A Hann window fades both ends of the stretch to zero, so cutting it out of the clip does
      // not spread false energy over the other probes.
      const double w = 0.5 - 0.5 * std::cos(2.0 * kPi * double(i) / double(n));
      const double a = 2.0 * kPi * f * double(i) / clip.sampleRate;
      re += w * clip.samples[first + i] * std::cos(a);
      im -= w * clip.samples[first + i] * std::sin(a);
    }
    const double e =
        (re * re + im * im) * f;  // log spacing: a probe stands for a band as wide as f
    weighted += f * e;
    total += e;
  }
  // A silent or empty stretch has no energy to weigh, and gives 0.
  return total > 0.0 ? static_cast<float>(weighted / total) : 0.0f;
}

// ---- through the device: SDL's disk driver writes what the mixer plays into a file ----------

class SdlAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running side by side out of each other's files. An old
    // file is removed because every time in these tests is counted from the file's first byte.
    path_ = ::testing::TempDir() + "trelvado_disk_audio_" + std::to_string(::getpid()) + ".raw";
    std::remove(path_.c_str());
    // SDL reads both variables when the audio is opened, so they have to be set before the backend
    // is.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path_.c_str(), 1);
    auto backend = SdlAudioBackend::open();
    // Skipping leaves the engine empty, and TearDown still runs; resetting an empty pointer does
    // nothing.
    if (!backend) GTEST_SKIP() << "no audio device opens here";
    // The raw pointer is taken before ownership moves to the engine, and is good only until the
    // engine is reset.
    backend_ = backend.get();
    // The reading and the time sums below take two bytes a sample, so another format would make
    // every measurement meaningless.
    ASSERT_EQ(backend_->outputFormat(), AUDIO_S16SYS);
    engine_ = std::make_unique<Engine>(std::make_unique<MemoryPrefs>(), 1, std::move(backend));
  }

  void TearDown() override {
    // The engine goes first and the backend with it, so nothing is still writing when the file is
    // removed. The variables are cleared so that later tests do not open the disk driver by
    // accident.
    engine_.reset();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    std::remove(path_.c_str());
  }

  AudioSource& source(const char* name) {
    AudioSource& s = engine_->scene().create(name).addComponent<AudioSource>();
    // One frame lets the new component start before a test plays anything on it.
    engine_->runFrames(1);
    return s;
  }

  size_t bytesPerSecond() const {
    // At 44100 Hz in stereo this is 44100 * 2 * 2 = 176400 bytes for a second of output.
    return static_cast<size_t>(backend_->outputFrequency()) *
           static_cast<size_t>(backend_->outputChannels()) * 2;
  }

  // The device's output so far, first channel, as -1..1.
  std::vector<float> heard() const {
    std::ifstream in(path_, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    std::vector<float> out;
    const size_t frame = static_cast<size_t>(backend_->outputChannels()) * 2;
    // Steps over whole frames and takes the first sample of each. The device may be in the middle
    // of a write, so an incomplete frame at the end is left out.
    for (size_t i = 0; i + frame <= bytes.size(); i += frame) {
      int16_t v;
      // Copied byte by byte because a char buffer gives no promise of alignment for a 16-bit read.
      std::memcpy(&v, &bytes[i], 2);
      out.push_back(v / 32768.0f);
    }
    return out;
  }

  size_t fileBytes() const {
    // Opened at its end, so the position is the size. A file that is not there yet counts as 0,
    // and the waiting loop simply goes on.
    std::ifstream in(path_, std::ios::binary | std::ios::ate);
    return in ? static_cast<size_t>(in.tellg()) : 0;
  }

  // Lets the device write until the file holds `seconds` of output (it writes in real time).
  void listenFor(double seconds) {
    // The target is a length from the start of the file, so callers add the present position to
    // the time they want. After ten seconds the wait ends without an error, and the checks that
    // follow have to notice the missing output.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (fileBytes() < static_cast<size_t>(seconds * bytesPerSecond()) &&
           std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  std::string path_;
  SdlAudioBackend* backend_ = nullptr;
  std::unique_ptr<Engine> engine_;
};

TEST_F(SdlAudioTest, AWhistleReachesTheDeviceAtItsPitch) {
  AudioSource& src = source("effectSource");
  const auto whistle = makeWhistleShort();
  // The file already holds some output, so the sound is looked for relative to this moment.
  const double playedAt = static_cast<double>(fileBytes()) / bytesPerSecond();
  src.playOneShot(whistle);
  listenFor(playedAt + whistle->lengthSeconds() + 0.3);

  const std::vector<float> out = heard();
  const float rate = static_cast<float>(backend_->outputFrequency());
  // The onset is the first sample of at least 0.02, which passes over the silence before the call
  // and the delay of the device's buffer.
  size_t onset = 0;
  while (onset < out.size() && std::abs(out[onset]) < 0.02f) ++onset;
  ASSERT_LT(onset, out.size()) << "the device stayed silent";
  const size_t end = std::min(out.size(), onset + static_cast<size_t>(0.3f * rate));
  EXPECT_GT(rms(out, onset, end), 0.08f);
  // A pea whistle sits near 3 kHz: about 6000 zero crossings a second.
  int crossings = 0;
  // A tone changes sign twice a cycle, so the allowed 5100 to 6900 crossings a second stand for
  // 2550 to 3450 Hz.
  for (size_t i = onset + 1; i < end; ++i) crossings += (out[i - 1] < 0.0f) != (out[i] < 0.0f);
  EXPECT_NEAR(crossings / (static_cast<float>(end - onset) / rate), 6000.0f, 900.0f);
  std::printf("whistle onset %.3f s after the call, rms %.3f\n", onset / rate - playedAt,
              rms(out, onset, end));
}

TEST_F(SdlAudioTest, ADisabledSourceOrInactiveObjectStaysSilent) {
  const auto whistle = makeWhistleShort();
  AudioSource& off = source("disabled");
  off.setEnabled(false);
  off.playOneShot(whistle);
  AudioSource& hidden = source("hidden");
  // Made inactive before either way of playing is tried, so both the source's own clip and a
  // one-shot are covered.
  hidden.gameObject().setActive(false);
  hidden.clip = whistle;
  hidden.play();
  hidden.playOneShot(whistle);
  listenFor(0.6);
  const std::vector<float> out = heard();
  // Without any output the peak would be 0 as well, and the silence below would prove nothing.
  ASSERT_GT(out.size(), 0u);
  EXPECT_EQ(peak(out), 0.0f);
  EXPECT_EQ(backend_->channelsPlaying(), 0);
}

TEST_F(SdlAudioTest, TheMusicLoopsUntilStoppedAndABurstOfOneShotsNeverCutsItOff) {
  AudioSource& music = source("musicSource");
  auto shortLoop = std::make_shared<AudioClip>();
  shortLoop->name = "loop";
  // 2205 samples at 44100 Hz last 0.05 seconds and hold exactly 22 cycles of 440 Hz, so the loop
  // joins smoothly.
  for (int i = 0; i < 2205; ++i)
    shortLoop->samples.push_back(0.2f * std::sin(2.0f * kPi * 440.0f * i / 44100.0f));
  music.clip = shortLoop;
  music.loop = true;
  music.play();

  AudioSource& fx = source("effectSource");
  const auto coin = makeCoinSpend();
  // Forty are asked for and 28 voices exist for one-shots; the surplus must not take the voice the
  // music is on.
  for (int i = 0; i < 40; ++i) fx.playOneShot(coin);  // more than there are voices
  EXPECT_EQ(backend_->channelsPlaying(), 1 + 28);  // the music and every voice kept for one-shots
  EXPECT_EQ(backend_->cachedChunks(), 2u);  // each clip converted once, however often it plays
  EXPECT_FALSE(fx.isPlaying());             // one-shots are not the source's own clip

  // Half a second of further output gives the loop time to run out if it were not repeating.
  listenFor(static_cast<double>(fileBytes()) / bytesPerSecond() +
            0.5);  // ten times the loop's length
  EXPECT_TRUE(music.isPlaying());
  music.stop();
  EXPECT_FALSE(music.isPlaying());

  // A destroyed source takes its sounds with it.
  fx.playOneShot(makeGoalCheer());
  engine_->scene().destroy(fx.gameObject());
  // The count is taken after a frame has run, and by then neither the cheer nor the earlier coins
  // may still hold a channel.
  engine_->runFrames(1);
  EXPECT_EQ(backend_->channelsPlaying(), 0);
}

// ---- the game's clips, straight from the scene -------------------------------------------

class GameSoundsTest : public tv::testing::GameFixture {
 protected:
  effectController& fx() {
    return *engine.scene().findWithTag("effectSource")->getComponent<effectController>();
  }
  effectControllerBall& ball() {
    return *engine.scene().findWithTag("effectSourceBall")->getComponent<effectControllerBall>();
  }
  // The ball's effect object carries two audio sources, and the crowd's loop is on the second. The
  // checked index throws if that source is missing.
  AudioClipPtr crowd() {
    return engine.scene().findWithTag("effectSourceBall")->getComponents<AudioSource>().at(1)->clip;
  }
  AudioClipPtr music() { return obj("musicSource").getComponent<AudioSource>()->clip; }
};

// The number in each case is how many copies may start in the same instant. Identical clips then
// add up sample by sample, so the peak times that number must stay within 1: four at once allow
// 0.25 each, nine about 0.11.
TEST_F(GameSoundsTest, EveryClipSoundsAndStaysBelowFullScaleAsOftenAsItIsStartedAtOnce) {
  struct Case {
    AudioClipPtr clip;
    int atOnce;
  };
  std::vector<Case> cases = {{fx().Click, 1},
                             {fx().Jump, 1},
                             {fx().potayaCarpma, 4},
                             {fx().bigwin, 1},
                             {fx().cspend, 9},
                             {fx().kafaPunch, 2},
                             {fx().hakemDudukKisa, 1},
                             {fx().hakemDudukMacSonu, 2},
                             {fx().multiClick, 3},
                             {fx().popInst, 3},
                             {fx().popTake, 3},
                             {fx().jumpDownSound, 1},
                             {fx().swooshBacak1, 1},
                             {ball().ballSek1, 1},
                             {ball().ballSek2, 1},
                             {ball().ballSek3, 1},
                             {ball().ballShootSound, 1},
                             {ball().macBitti, 2},
                             {ball().basket_, 5},
                             {ball().topDirek1, 2},
                             {ball().topYereCarma, 1},
                             {crowd(), 1},
                             {music(), 1}};
  // The punches are a list of variants, each given the same limit of three at once.
  ASSERT_GE(fx().punchs.size(), 3u);
  for (const AudioClipPtr& p : fx().punchs) cases.push_back({p, 3});

  for (const Case& c : cases) {
    ASSERT_TRUE(c.clip);
    SCOPED_TRACE(c.clip->name);
    EXPECT_EQ(c.clip->sampleRate, 44100);
    EXPECT_GT(c.clip->lengthSeconds(), 0.03f);
    EXPECT_LE(peak(c.clip->samples) * c.atOnce, 1.0f);
    // Rules out a clip that has a length but is practically silent, which the upper limit alone
    // would accept.
    EXPECT_GT(rms(c.clip->samples), 0.005f);
  }
  // The loudest moment, the deciding goal: five goal cheers and two final whistles started
  // together, over the music and the crowd wherever their loops happen to be.
  const auto& cheer = ball().basket_->samples;
  const auto& whistle = fx().hakemDudukMacSonu->samples;
  // As long as the longer of the two clips; the shorter one counts as zero after its end.
  std::vector<float> goal(std::max(cheer.size(), whistle.size()));
  for (size_t i = 0; i < goal.size(); ++i)
    goal[i] =
        5 * (i < cheer.size() ? cheer[i] : 0.0f) + 2 * (i < whistle.size() ? whistle[i] : 0.0f);
  EXPECT_LE(peak(goal) + peak(music()->samples) + peak(crowd()->samples), 1.0f);
}

TEST_F(GameSoundsTest, EachClipSoundsLikeWhatItNames) {
  struct Case {
    AudioClipPtr clip;
    float loHz, hiHz;
  };
  // The bounds are for the energy-weighted mean over the first 0.3 seconds, not for a single
  // pitch, so they are wide where a clip is mostly noise.
  const Case cases[] = {{fx().hakemDudukKisa, 2500, 3500}, {fx().hakemDudukMacSonu, 2500, 3500},
                        {fx().jumpDownSound, 30, 250},     {ball().topYereCarma, 30, 600},
                        {fx().punchs[0], 100, 1500},       {fx().cspend, 2000, 6000},
                        {fx().swooshBacak1, 800, 5000},    {ball().topDirek1, 400, 2500}};
  for (const Case& c : cases) {
    const float hz = centroidHz(*c.clip);
    EXPECT_GT(hz, c.loHz) << c.clip->name;
    EXPECT_LT(hz, c.hiHz) << c.clip->name;
  }
  // The kick is a bright leather slap over a low thump.
  EXPECT_GT(centroidHz(*ball().ballShootSound, 0.012f), 700.0f);
  // Leaves out the first 0.05 seconds, where the slap is, so the thump is measured alone.
  EXPECT_LT(centroidHz(*ball().ballShootSound, 0.2f, 0.05f), 200.0f);
  // Metal rings on: a second after the strike the bar is still within 25 dB of it.
  const auto& clang = ball().topDirek1->samples;
  // Compares 1.0 to 1.1 seconds with the first 0.2. A factor of 0.056 is 20 * log10(0.056), about
  // -25 dB.
  EXPECT_GT(rms(clang, 44100, 48510), rms(clang, 0, 8820) * 0.056f);
  // A thud is gone by then.
  EXPECT_LT(rms(fx().jumpDownSound->samples, 8820, 10584),
            rms(fx().jumpDownSound->samples, 0, 4410) * 0.1f);
}

TEST_F(GameSoundsTest, TheLoopsJoinWithoutAClick) {
  for (const AudioClipPtr& loop : {music(), crowd()}) {
    SCOPED_TRACE(loop->name);
    const auto& s = loop->samples;
    ASSERT_GT(loop->lengthSeconds(), 2.0f);
    // When a loop repeats, its last sample is followed by its first. That jump is measured against
    // the clip's own average step, so a lively clip may have a larger one than a quiet one.
    double meanStep = 0.0;
    for (size_t i = 1; i < s.size(); ++i) meanStep += std::abs(s[i] - s[i - 1]);
    meanStep /= double(s.size() - 1);
    EXPECT_LE(std::abs(s.back() - s.front()), 4.0 * meanStep);
  }
  EXPECT_TRUE(obj("musicSource").getComponent<AudioSource>()->loop);
}

// ---- a headless match heard through the device --------------------------------------------

class MatchHeardTest : public SdlAudioTest {
 protected:
  // Waits until the stretch has been written in full and only then measures it; both times are
  // seconds of device output.
  float energyFrom(double fromSeconds, double seconds) {
    listenFor(fromSeconds + seconds);
    const std::vector<float> out = heard();
    const size_t rate = static_cast<size_t>(backend_->outputFrequency());
    return rms(out, static_cast<size_t>(fromSeconds * rate),
               static_cast<size_t>((fromSeconds + seconds) * rate));
  }
  // The device's clock: how much output has been written, whatever the game's own time is.
  double now() const { return static_cast<double>(fileBytes()) / bytesPerSecond(); }
  void ballInto(const char* tag) {
    GameObject* volume = engine_->scene().findWithTag(tag);
    // A failed check leaves only this helper, so the calling test goes on.
    ASSERT_NE(volume, nullptr);
    auto* rb = built_.ball->getComponent<Rigidbody>();
    // The ball is made free to move and placed at rest in the volume; three frames let the physics
    // report the contact.
    rb->setKinematic(false);
    built_.ball->transform().setPosition(volume->transform().position());
    rb->setVelocity(Vec3(0.0f));
    engine_->runFrames(3);
  }
  // Refers to objects in the engine's scene, so it must not be used once TearDown has reset the
  // engine.
  GameScene built_;
};

TEST_F(MatchHeardTest, WhistleKickAndGoalAreHeardAndNothingWithTheEffectsOff) {
  built_ = buildGameScene(*engine_);
  MainScript& main = *built_.mainObj->getComponent<MainScript>();
  engine_->runSeconds(0.3);
  main.musicToggleFunction();  // the music off: what is heard is the match's own sounds
  // Sound already mixed before the music was switched off is still on its way to the file; this
  // lets it pass before the background is measured.
  listenFor(now() + 0.3);
  // The later sounds are judged against this level, since the crowd is never silent while the
  // effects are on.
  const float bed = energyFrom(now(), 0.3);  // the crowd's murmur alone

  double at = now();
  launchMatch(main, MatchMode::OnePlayer);  // the kick-off whistle
  EXPECT_GT(energyFrom(at, 0.4), bed + 0.05f) << "kick-off whistle";

  engine_->runSeconds(1.5);  // the ball falls and lands
  listenFor(now() + 0.3);
  at = now();
  auto& striker = *built_.players[1]->getComponent<PlayerController2>();
  const Vec3 s = built_.players[1]->transform().position();
  built_.ball->transform().setPosition({s.x, 0.25f, s.z + 0.35f});  // against the shin
  built_.ball->getComponent<Rigidbody>()->setVelocity(Vec3(0.0f));
  // The kick is held for 0.3 seconds of game time and then released, with the ball resting against
  // the leg.
  striker.KickHold();
  engine_->runSeconds(0.3);
  striker.KickRelease();
  EXPECT_GT(energyFrom(at, 0.4), bed + 0.01f) << "kick";

  listenFor(now() + 0.3);
  at = now();
  ballInto("redGoalTrigger");
  // Listening starts 0.2 seconds in, past the device's delay, and covers 0.8 seconds of the cheer.
  EXPECT_GT(energyFrom(at + 0.2, 0.8), bed + 0.01f) << "goal";

  // Effects off: the crowd and every effect fall silent, even for a goal.
  engine_->runSeconds(6.0);
  main.effectToggleFunction();
  engine_->runFrames(2);
  listenFor(now() + 2.0);  // the device plays in real time: let the earlier goal's cheer end
  at = now();
  ballInto("blueGoalTrigger");
  engine_->runSeconds(0.5);
  listenFor(at + 1.0);
  const std::vector<float> out = heard();
  const size_t rate = static_cast<size_t>(backend_->outputFrequency());
  // Waiting until one second past the mark ensures that the range starts inside the output. The
  // limit is exactly zero, so even a faint remainder of the crowd or a cheer would fail.
  EXPECT_EQ(peak(std::vector<float>(out.begin() + static_cast<long>(at * rate), out.end())), 0.0f);
}

}  // namespace
