#pragma once
// The sound device through SDL2_mixer. Each clip becomes a mixer chunk once (cached by clip and
// pitch); one-shots overlap on a pool of channels; a source's own looping clip plays
// on channels kept apart, so a burst of one-shots never cuts it off. Only one can be open at a
// time: the mixer is a process-wide device.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/audio.h"

struct Mix_Chunk;

namespace tv {

struct SdlAudioSettings {
  int frequency = 44100;
  int outputChannels = 2;
  int bufferFrames = 512;  // about 12 ms at 44.1 kHz: a sound starts in the frame it is played
  int mixChannels = 32;    // a dozen one-shots stacked at once with room to spare
  int sourceChannels = 4;  // kept for sources' own clips; one-shots use the rest
};

class SdlAudioBackend : public AudioBackend {
 public:
  // Opens the default device; nullptr and a log line when none opens (or one is open already).
  static std::unique_ptr<SdlAudioBackend> open(const SdlAudioSettings& settings = {});
  ~SdlAudioBackend() override;
  SdlAudioBackend(const SdlAudioBackend&) = delete;
  SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

  void playOneShot(const AudioSource& source, const AudioClip& clip, float volume) override;
  void play(const AudioSource& source) override;
  void stop(const AudioSource& source) override;
  bool isPlaying(const AudioSource& source) const override;
  void setListenerPosition(Vec3 position) override { listener_ = position; }
  void forget(const AudioSource& source) override;

  Vec3 listenerPosition() const { return listener_; }
  // What the device gave: rate in Hz, channel count and SDL sample format.
  int outputFrequency() const { return frequency_; }
  int outputChannels() const { return outputChannels_; }
  uint16_t outputFormat() const { return format_; }
  // Chunks made so far: a clip played again is not converted again.
  std::size_t cachedChunks() const { return chunks_.size(); }
  // Channels sounding now, one-shots and sources' own clips.
  int channelsPlaying() const;

 private:
  explicit SdlAudioBackend(const SdlAudioSettings& settings);

  struct Chunk {
    const float* data = nullptr;  // the clip's samples when converted: a new clip at an old address
    std::size_t size = 0;         // is told apart by these
    int sampleRate = 0;
    int channels = 0;
    std::vector<uint8_t> pcm;  // in the device's format; the chunk points into it
    Mix_Chunk* chunk = nullptr;
  };
  struct Channel {
    const AudioSource* owner = nullptr;
    bool own = false;  // the source's own clip rather than a one-shot
  };

  // nullptr for a clip that cannot sound (no samples, odd rate or channel count, pitch 0).
  Mix_Chunk* chunkFor(const AudioClip& clip, float pitch);
  void freeChunk(Chunk& c);
  int freeOneShotChannel();
  int channelForOwnClip(const AudioSource& source);
  void start(int channel, Mix_Chunk* chunk, float volume, int loops, const AudioSource& owner,
             bool own);

  SdlAudioSettings settings_;
  int frequency_ = 0;
  int outputChannels_ = 0;
  uint16_t format_ = 0;
  std::map<std::pair<const AudioClip*, int>, Chunk> chunks_;  // by clip and pitch in thousandths
  std::vector<Channel> channels_;
  Vec3 listener_{0.0f};
};

// The game's backend: the SDL device, or nullptr (logged) so the caller keeps a silent one.
std::unique_ptr<AudioBackend> makeSdlAudioBackend();

}  // namespace tv
