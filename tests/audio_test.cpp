/*
 * Drives audio sources through a headless engine and judges them by what the recording backend
 * wrote down. A typical test builds a scene object with a source, runs frames to move the clock,
 * triggers sound, then reads the backend's calls, counts or listener position. Playing state is
 * read from the source itself, so both sides of a call are checked. Frames advance real time by
 * 1/60 s, which the expected durations rely on.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/scene.h"

using namespace tv;

namespace {

// Builds a silent clip whose length comes only from its sample count: seconds times the default
// sample rate, with the fraction cut off. The channel count stays at its default.
AudioClipPtr makeClip(std::string name, float seconds) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->samples.assign(static_cast<size_t>(seconds * clip->sampleRate), 0.0f);
  return clip;
}

// Member order matters: scene and audio are references into engine, so engine has to be
// constructed first.
class AudioTest : public ::testing::Test {
 protected:
  Engine engine{std::make_unique<MemoryPrefs>()};
  Scene& scene = engine.scene();
  // The cast is unchecked, so it holds only while an engine built this way owns a
  // RecordingAudioBackend.
  RecordingAudioBackend& audio = static_cast<RecordingAudioBackend&>(engine.audio());
  AudioClipPtr click = makeClip("Click", 0.1f);
  AudioClipPtr music = makeClip("music", 2.0f);
};

TEST(AudioClipTest, LengthComesFromSamplesRateAndChannels) {
  struct Case {
    size_t samples;
    int rate;
    int channels;
    float seconds;
  };
  // Length is samples / (rate * channels), so 88200 / (44100 * 2) gives 1 second. A zero or
  // negative rate, or zero channels, gives 0 instead of a division.
  const Case cases[] = {{44100, 44100, 1, 1.0f}, {88200, 44100, 2, 1.0f}, {22050, 22050, 1, 1.0f},
                        {0, 44100, 1, 0.0f},     {100, 0, 1, 0.0f},       {100, 44100, 0, 0.0f},
                        {100, -5, 1, 0.0f}};
  for (const Case& c : cases) {
    AudioClip clip;
    clip.samples.resize(c.samples);
    clip.sampleRate = c.rate;
    clip.channels = c.channels;
    EXPECT_FLOAT_EQ(clip.lengthSeconds(), c.seconds)
        << c.samples << " " << c.rate << " " << c.channels;
  }
}

// Endless play headless records sound calls for hours: the backend keeps the recent ones and
// counts them all, so its memory stays flat however long the run.
TEST_F(AudioTest, TheRecordingBackendKeepsTheRecentCallsAndCountsEveryOne) {
  GameObject& fx = scene.create("effectSource");
  AudioSource& src = fx.addComponent<AudioSource>();
  engine.runFrames(1);
  // More than three times the kept limit, so old calls must be dropped while the totals go on. Odd
  // indexes play click and even ones music: 7 calls would be 3 clicks and 4 music, hence many / 2
  // and many - many / 2 below.
  const size_t many = RecordingAudioBackend::kKeptCalls * 3 + 7;
  for (size_t i = 0; i < many; ++i) {
    // Moves to a new frame just before the loop's final call, so that call and the extra click
    // after it share a later frame number than the oldest kept one.
    if (i + 1 == many) engine.runFrames(1);
    src.playOneShot(i % 2 ? click : music);
  }
  src.playOneShot(click);
  EXPECT_EQ(audio.calls().size(), RecordingAudioBackend::kKeptCalls);
  EXPECT_EQ(audio.callCount(), many + 1);
  EXPECT_EQ(audio.countOneShots("Click"), many / 2 + 1);
  EXPECT_EQ(audio.countOneShots("music"), many - many / 2);
  EXPECT_EQ(audio.countOneShots("nothing"), 0u);
  // The kept ones are the latest, in order: the last two came a frame after the rest.
  EXPECT_EQ(audio.calls().back().clip, "Click");
  EXPECT_EQ(audio.calls().back().frame, audio.calls()[audio.calls().size() - 2].frame);
  EXPECT_GT(audio.calls().back().frame, audio.calls().front().frame);
  // Clearing resets the running totals as well as the kept calls.
  audio.clear();
  EXPECT_EQ(audio.callCount(), 0u);
  EXPECT_EQ(audio.countOneShots("Click"), 0u);
  EXPECT_TRUE(audio.calls().empty());
}

TEST_F(AudioTest, TheRecordingBackendKeepsEveryOneShotWithItsTimes) {
  GameObject& fx = scene.create("effectSource");
  AudioSource& src = fx.addComponent<AudioSource>();
  src.volume = 0.5f;
  engine.runFrames(3);
  for (int i = 0; i < 3; ++i) src.playOneShot(click, 0.8f);  // three at once sound louder

  // auto makes a copy, so shots[0] can still be compared after later calls are recorded.
  const auto shots = audio.oneShots("Click");
  ASSERT_EQ(shots.size(), 3u);
  for (const AudioCall& c : shots) {
    EXPECT_EQ(c.sourceObject, "effectSource");
    // Source volume times the one-shot's own scale: 0.5 * 0.8 = 0.4.
    EXPECT_FLOAT_EQ(c.volume, 0.4f);
    EXPECT_DOUBLE_EQ(c.gameTime, engine.clock().time());
    EXPECT_EQ(c.frame, 3u);
  }

  engine.clock().setTimeScale(0.0f);
  // With time scale 0 game time stands still, while 30 frames at 1/60 s add 0.5 s of real time.
  engine.runFrames(30);
  src.playOneShot(click);
  const AudioCall last = audio.calls().back();
  EXPECT_DOUBLE_EQ(last.gameTime, shots[0].gameTime);  // paused game
  EXPECT_NEAR(last.realTime - shots[0].realTime, 0.5, 1e-6);
  EXPECT_EQ(audio.countOneShots("Click"), 4u);
  EXPECT_EQ(audio.countOneShots("Jump"), 0u);
}

TEST_F(AudioTest, ASourceThatIsOffPlaysNothing) {
  struct Case {
    const char* what;
    std::function<void(AudioSource&, GameObject& parent)> off;
  };
  const Case cases[] = {
      {"on", [](AudioSource&, GameObject&) {}},
      {"source disabled", [](AudioSource& s, GameObject&) { s.setEnabled(false); }},
      {"object hidden", [](AudioSource& s, GameObject&) { s.gameObject().setActive(false); }},
      {"parent hidden", [](AudioSource&, GameObject& p) { p.setActive(false); }},
  };
  for (const Case& c : cases) {
    audio.clear();
    GameObject& parent = scene.create("soundSources_");
    AudioSource& src = scene.create("effectSourceBall", &parent).addComponent<AudioSource>();
    src.clip = click;
    src.playOnAwake = false;
    c.off(src, parent);
    src.playOneShot(click);
    src.play();
    // The label decides the expectation: only the case named exactly "on" should sound, so
    // renaming it changes the test.
    const bool on = std::string(c.what) == "on";
    // play() is recorded as a different kind of call, so only the one-shot counts here.
    EXPECT_EQ(audio.countOneShots("Click"), on ? 1u : 0u) << c.what;
    EXPECT_EQ(src.isPlaying(), on) << c.what;
    scene.destroy(parent);
    engine.runFrames(1);
  }
  // Nothing to play is no call at all.
  audio.clear();
  AudioSource& empty = scene.create("silent").addComponent<AudioSource>();
  empty.playOneShot(nullptr);
  empty.play();
  EXPECT_TRUE(audio.calls().empty());
}

TEST_F(AudioTest, MutedSourcesPlayAtZeroVolume) {
  AudioSource& src = scene.create("effectSource").addComponent<AudioSource>();
  src.mute = true;
  // A muted source still records its call, unlike a disabled one, which records none.
  src.playOneShot(click);
  ASSERT_EQ(audio.oneShots().size(), 1u);
  EXPECT_EQ(audio.oneShots()[0].volume, 0.0f);
}

TEST_F(AudioTest, MusicStartsOnItsFirstFrameStopsWhenDisabledAndComesBackWhenEnabled) {
  AudioSource& src = scene.create("musicSource").addComponent<AudioSource>();
  src.clip = music;  // set after creation, as the scene builder does
  src.loop = true;
  EXPECT_FALSE(src.isPlaying());
  engine.runFrames(1);
  EXPECT_TRUE(src.isPlaying());
  // 300 frames are 5 s, two and a half times the 2 s clip.
  engine.runFrames(300);  // longer than the clip: it loops
  EXPECT_TRUE(src.isPlaying());

  src.setEnabled(false);
  EXPECT_FALSE(src.isPlaying());
  src.setEnabled(true);
  EXPECT_TRUE(src.isPlaying());
  int plays = 0, stops = 0;
  for (const AudioCall& c : audio.calls()) {
    plays += c.kind == AudioCallKind::Play;
    stops += c.kind == AudioCallKind::Stop;
  }
  // One play from the first frame and one from enabling again; looping round adds no further play
  // call.
  EXPECT_EQ(plays, 2);
  EXPECT_EQ(stops, 1);
}

TEST_F(AudioTest, AClipEndsAfterItsLengthInRealTimeScaledByPitch) {
  struct Case {
    float pitch;
    int framesPlaying;
  };
  // Two seconds last 120 / pitch frames: 120, 60 and 240. Each count stops 2 frames short, and the
  // 4 frames run afterwards end 2 past the finish, which leaves room for rounding.
  for (Case c : {Case{1.0f, 118}, Case{2.0f, 58}, Case{0.5f, 238}}) {
    AudioSource& src = scene.create("voice").addComponent<AudioSource>();
    src.playOnAwake = false;
    src.clip = music;  // two seconds
    src.pitch = c.pitch;
    engine.clock().setTimeScale(0.0f);  // sound goes on while the game is paused
    src.play();
    engine.runFrames(c.framesPlaying);
    EXPECT_TRUE(src.isPlaying()) << c.pitch;
    engine.runFrames(4);
    EXPECT_FALSE(src.isPlaying()) << c.pitch;
    scene.destroy(src.gameObject());
    engine.runFrames(1);
  }
}

TEST_F(AudioTest, TheListenerFollowsItsObject) {
  GameObject& holder = scene.create("soundSources_");
  holder.addComponent<AudioListener>();
  holder.transform().setPosition({14.4f, 12.7f, -13.12f});
  // The frame runs after the move, so the backend can receive the new position before it is read.
  engine.runFrames(1);
  EXPECT_EQ(audio.listenerPosition(), Vec3(14.4f, 12.7f, -13.12f));
}

}  // namespace
