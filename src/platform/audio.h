#pragma once
// Sound: clips, audio sources on scene objects and the backend that mixes them. A disabled source,
// or one on an inactive object, plays nothing. The recording backend keeps the recent calls and a
// count of every one-shot, for tests and for runs without a sound device.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace tv {

struct AudioClip {
  std::string name;
  std::vector<float> samples;  // interleaved, -1 to 1
  int sampleRate = 44100;
  int channels = 1;

  // 0 for a clip without samples or with a rate or channel count that makes no sense.
  float lengthSeconds() const;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

// Clips as bytes to keep (names, rates and samples exactly), and back; nothing for bytes that do
// not hold whole clips.
std::vector<uint8_t> encodeClips(const std::vector<AudioClipPtr>& clips);
std::optional<std::vector<AudioClipPtr>> decodeClips(std::span<const uint8_t> bytes);

class AudioSource;

class AudioBackend {
 public:
  virtual ~AudioBackend();
  // Starts an overlapping copy of the clip; volume is final (the source's volume and scale).
  virtual void playOneShot(const AudioSource& source, const AudioClip& clip, float volume) = 0;
  // (Re)starts the source's own clip from the beginning; reads clip, volume, pitch, loop, mute.
  virtual void play(const AudioSource& source) = 0;
  virtual void stop(const AudioSource& source) = 0;
  // The source's own clip is sounding (one-shots do not count).
  virtual bool isPlaying(const AudioSource& source) const = 0;
  virtual void setListenerPosition(Vec3 position) = 0;
  // The source is going away: drop everything that refers to it.
  virtual void forget(const AudioSource& source) = 0;
};

class AudioSource : public ComponentT<AudioSource> {
 public:
  AudioClipPtr clip;
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  bool playOnAwake = true;
  bool mute = false;  // plays silently

  void play();
  void stop();
  void playOneShot(const AudioClipPtr& oneShot, float volumeScale = 1.0f);
  bool isPlaying() const;

  // The volume a listener hears: 0 while muted, otherwise volume clamped to [0, 1].
  float effectiveVolume() const;

  // The clip starts with the source's first frame and again whenever the source comes back on.
  void start() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  // Copies of a template start over: a copy has not played yet.
  struct FreshFlag {
    bool value = false;
    FreshFlag() = default;
    FreshFlag(const FreshFlag&) {}
    FreshFlag& operator=(const FreshFlag&) { return *this; }
  };
  FreshFlag started_;
};

// Keeps the backend's listener at its object, where the game's camera is.
class AudioListener : public ComponentT<AudioListener> {
 public:
  void lateUpdate() override;
};

enum class AudioCallKind { OneShot, Play, Stop };

struct AudioCall {
  AudioCallKind kind = AudioCallKind::OneShot;
  std::string sourceObject;
  std::string clip;
  float volume = 0.0f;
  double gameTime = 0.0;
  double realTime = 0.0;
  uint64_t frame = 0;
};

// Mixes nothing; records each call with the clock readings of the moment. It keeps the last
// kKeptCalls calls and a count of the one-shots of each clip, so a run of hours (endless play
// headless, where this is the backend) holds no more than a run of a minute.
class RecordingAudioBackend : public AudioBackend {
 public:
  static constexpr std::size_t kKeptCalls = 1024;

  void playOneShot(const AudioSource& source, const AudioClip& clip, float volume) override;
  void play(const AudioSource& source) override;
  void stop(const AudioSource& source) override;
  bool isPlaying(const AudioSource& source) const override;
  void setListenerPosition(Vec3 position) override { listener_ = position; }
  void forget(const AudioSource& source) override;

  // The most recent calls since the last clear, oldest first (at most kKeptCalls).
  const std::deque<AudioCall>& calls() const { return calls_; }
  // Every call since the last clear, kept or not.
  uint64_t callCount() const { return callCount_; }
  // The kept one-shots of that clip (any clip when empty).
  std::vector<AudioCall> oneShots(std::string_view clip = {}) const;
  // Every one-shot of that clip since the last clear, kept or not.
  std::size_t countOneShots(std::string_view clip) const;
  Vec3 listenerPosition() const { return listener_; }
  void clear();

 private:
  void record(AudioCallKind kind, const AudioSource& source, std::string clip, float volume);
  struct Playing {
    double startReal = 0.0;
    double lengthReal = 0.0;  // real seconds until it ends; < 0 for never
  };
  std::deque<AudioCall> calls_;
  uint64_t callCount_ = 0;
  std::map<std::string, std::size_t, std::less<>> oneShotCounts_;  // one entry per clip name
  std::unordered_map<const AudioSource*, Playing> playing_;
  Vec3 listener_{0.0f};
};

}  // namespace tv
