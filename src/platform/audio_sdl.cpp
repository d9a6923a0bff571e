/*
 * Plays clips through SDL_mixer, converting each one to the device's format first and keeping the
 * result for the next time. The channels below sourceChannels are meant for the sources' own
 * clips, and the rest form group 1 for one-shots, which own clips borrow when theirs are all busy.
 * channels_ runs parallel to the mixer's channels and notes the source each was last started for;
 * stop(), isPlaying() and forget() search it. open() has to open the device before the constructor
 * runs, since that asks the mixer what it really got.
 */
#include "platform/audio_sdl.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/log.h"

#if TRELVADO_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

namespace tv {

namespace {

bool gDeviceOpen = false;  // SDL_mixer has one device per process

#if TRELVADO_HAVE_ALSA
// ALSA prints every step of a failed device search to stderr itself; SDL hands the outcome back
// and the game logs it once, so its own lines only bury that one.
void quietAlsa(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/,
               const char* /*fmt*/, ...) {}
#endif

std::string sdlError(const char* what) {
  return std::string("audio: ") + what + " (" + SDL_GetError() + ")";
}

// MIX_MAX_VOLUME is 128, so 0.5 gives 64. One-shot volumes above 1 are cut here.
int mixVolume(float volume) {
  if (!(volume > 0.0f)) return 0;  // also NaN
  return static_cast<int>(std::lround(std::min(volume, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::open(const SdlAudioSettings& settings) {
  if (gDeviceOpen) {
    logLine("audio: the sound device is open already");
    return nullptr;
  }
  SdlAudioSettings s = settings;
  s.mixChannels = std::clamp(s.mixChannels, 1, 256);
  // Leaves at least one voice for one-shots: 8 of each asked for becomes 7 source channels out of
  // 8.
  s.sourceChannels = std::clamp(s.sourceChannels, 0, s.mixChannels - 1);
  s.outputChannels = std::clamp(s.outputChannels, 1, 8);
  if (s.frequency <= 0) s.frequency = 44100;
  if (s.bufferFrames <= 0) s.bufferFrames = 512;

#if TRELVADO_HAVE_ALSA
  snd_lib_error_set_handler(quietAlsa);
#endif
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    logLine(sdlError("no sound device, the game plays silently"));
    return nullptr;
  }
  // The rate and channel count may come out different from those asked for, but the sample format
  // may not.
  if (Mix_OpenAudioDevice(s.frequency, AUDIO_S16SYS, s.outputChannels, s.bufferFrames, nullptr,
                          SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) !=
      0) {
    logLine(sdlError("cannot open the sound device, the game plays silently"));
    // Balances the SDL_InitSubSystem above, since the destructor will not run for a backend that
    // was never made.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  return std::unique_ptr<SdlAudioBackend>(new SdlAudioBackend(s));
}

SdlAudioBackend::SdlAudioBackend(const SdlAudioSettings& settings) : settings_(settings) {
  gDeviceOpen = true;
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&frequency, &format, &channels);
  frequency_ = frequency;
  outputChannels_ = channels;
  format_ = format;
  const int n = Mix_AllocateChannels(settings_.mixChannels);
  channels_.resize(static_cast<size_t>(std::max(n, 0)));
  settings_.mixChannels = static_cast<int>(channels_.size());
  // Applied again because the mixer may have granted fewer channels than open() planned with.
  settings_.sourceChannels =
      std::min(settings_.sourceChannels, std::max(settings_.mixChannels - 1, 0));
  Mix_ReserveChannels(settings_.sourceChannels);
  // With 32 voices and 8 source channels, group 1 spans channels 8 to 31; freeOneShotChannel()
  // looks for the oldest sound there.
  if (settings_.mixChannels > settings_.sourceChannels)
    Mix_GroupChannels(settings_.sourceChannels, settings_.mixChannels - 1, 1);
  logLine("audio: " + std::to_string(frequency_) + " Hz, " + std::to_string(outputChannels_) +
          " channels, " + std::to_string(settings_.mixChannels) + " voices");
}

SdlAudioBackend::~SdlAudioBackend() {
  // The order matters: silence the channels, free the chunks while the mixer is still open, then
  // close the device. Only then may open() succeed again.
  Mix_HaltChannel(-1);
  for (auto& [key, c] : chunks_) freeChunk(c);
  chunks_.clear();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  gDeviceOpen = false;
}

void SdlAudioBackend::freeChunk(Chunk& c) {
  // Freeing a chunk halts the channels that play it, so its samples are no longer read.
  if (c.chunk) Mix_FreeChunk(c.chunk);
  c.chunk = nullptr;
  c.pcm.clear();
}

// The chunk stays the property of chunks_, so callers must not free it; null means there is
// nothing to play. Each new pitch of a clip adds a converted copy.
Mix_Chunk* SdlAudioBackend::chunkFor(const AudioClip& clip, float pitch) {
  const int channels = clip.channels;
  if (clip.sampleRate <= 0 || channels <= 0 || channels > 8) return nullptr;
  const size_t frames = clip.samples.size() / static_cast<size_t>(channels);
  if (frames == 0) return nullptr;
  const float speed = std::abs(pitch);
  if (!(speed >= 0.01f && speed <= 100.0f)) return nullptr;  // silent, and NaN too

  // Pitch is kept in thousandths, so 1.0 and 1.0004 share the entry 1000. The sign is dropped: a
  // negative pitch plays forwards at the same speed.
  const auto key = std::make_pair(&clip, static_cast<int>(std::lround(speed * 1000.0f)));
  if (auto it = chunks_.find(key); it != chunks_.end()) {
    const Chunk& c = it->second;
    // An address alone does not prove that this is the same clip, so the sample buffer, size and
    // format are compared too.
    if (c.data == clip.samples.data() && c.size == clip.samples.size() &&
        c.sampleRate == clip.sampleRate && c.channels == channels)
      return c.chunk;
    freeChunk(it->second);  // another clip now lives at this address
    chunks_.erase(it);
  }

  const size_t count = frames * static_cast<size_t>(channels);
  const size_t bytes = count * sizeof(float);
  // Pitch is made by misstating the source rate: a 44100 Hz clip at pitch 2 is declared as 88200
  // Hz, so the conversion yields half as many frames and the sound is faster and higher.
  const int sourceRate = std::clamp(
      static_cast<int>(std::lround(clip.sampleRate * static_cast<double>(speed))), 1000, 1000000);
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, AUDIO_F32SYS, static_cast<Uint8>(channels), sourceRate, format_,
                        static_cast<Uint8>(outputChannels_), frequency_) < 0) {
    logLine(sdlError(("cannot convert clip \"" + clip.name + "\"").c_str()));
    return nullptr;
  }
  // SDL counts the buffer in int. Dividing the limit instead of multiplying the size keeps the
  // test itself from overflowing.
  if (bytes > static_cast<size_t>(INT_MAX) / static_cast<size_t>(std::max(cvt.len_mult, 1))) {
    logLine("audio: clip \"" + clip.name + "\" is too long to play");
    return nullptr;
  }

  Chunk& c = chunks_[key];
  c.data = clip.samples.data();
  c.size = clip.samples.size();
  c.sampleRate = clip.sampleRate;
  c.channels = channels;
  // SDL converts in place and may need len_mult times the input size on the way, so the buffer
  // gets that room from the start.
  c.pcm.resize(bytes * static_cast<size_t>(std::max(cvt.len_mult, 1)));
  auto* in = reinterpret_cast<float*>(c.pcm.data());
  for (size_t i = 0; i < count; ++i) {
    const float v = clip.samples[i];
    in[i] = std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f)
                             : 0.0f;  // a bad sample is silence, not a blast
  }
  int length = static_cast<int>(bytes);
  // When nothing needs converting, the cleaned samples are already in the device's format and are
  // used as they are.
  if (cvt.needed) {
    cvt.buf = c.pcm.data();
    cvt.len = length;
    if (SDL_ConvertAudio(&cvt) != 0) {
      logLine(sdlError(("cannot convert clip \"" + clip.name + "\"").c_str()));
      // Without this the entry would stay with a null chunk, and later calls would find it and
      // return null without trying again.
      chunks_.erase(key);
      return nullptr;
    }
    length = cvt.len_cvt;
  }
  // The mixer does not copy these samples, so pcm must not change or move while the chunk exists.
  c.chunk = Mix_QuickLoad_RAW(c.pcm.data(), static_cast<Uint32>(length));
  if (!c.chunk) {
    logLine(sdlError(("cannot load clip \"" + clip.name + "\"").c_str()));
    chunks_.erase(key);
    return nullptr;
  }
  return c.chunk;
}

int SdlAudioBackend::freeOneShotChannel() {
  for (int i = settings_.sourceChannels; i < settings_.mixChannels; ++i)
    if (!Mix_Playing(i)) return i;
  // All busy: the oldest one-shot gives way to the newest.
  const int oldest = Mix_GroupOldest(1);
  if (oldest >= 0) Mix_HaltChannel(oldest);
  return oldest;
}

int SdlAudioBackend::channelForOwnClip(const AudioSource& source) {
  for (int i = 0; i < settings_.mixChannels; ++i)
    if (channels_[static_cast<size_t>(i)].owner == &source &&
        channels_[static_cast<size_t>(i)].own) {
      // The old clip is halted wherever it plays, but its channel is reused only if it is a source
      // channel. A clip that had borrowed a one-shot voice thus moves back when a source channel
      // is free.
      Mix_HaltChannel(i);
      channels_[static_cast<size_t>(i)] = {};
      if (i < settings_.sourceChannels) return i;
    }
  for (int i = 0; i < settings_.sourceChannels; ++i)
    if (!Mix_Playing(i)) return i;
  // With all source channels busy this borrows a one-shot voice, which may cut off the oldest
  // sound there.
  return freeOneShotChannel();
}

void SdlAudioBackend::start(int channel, Mix_Chunk* chunk, float volume, int loops,
                            const AudioSource& owner, bool own) {
  if (channel < 0) {
    logLine("audio: no free voice");
    return;
  }
  // The channel is silent now, so the new volume applies from its first sample.
  Mix_Volume(channel, mixVolume(volume));
  if (Mix_PlayChannel(channel, chunk, loops) < 0) {
    // Clears the former owner, who would otherwise still be found for this channel.
    channels_[static_cast<size_t>(channel)] = {};
    return;
  }
  channels_[static_cast<size_t>(channel)] = {&owner, own};
}

void SdlAudioBackend::playOneShot(const AudioSource& source, const AudioClip& clip, float volume) {
  // Comes before the choice of channel, so a clip that cannot be played does not silence another
  // one-shot.
  Mix_Chunk* chunk = chunkFor(clip, source.pitch);
  if (!chunk) return;
  start(freeOneShotChannel(), chunk, volume, 0, source, false);
}

void SdlAudioBackend::play(const AudioSource& source) {
  if (!source.clip) return;
  // Halts the source's previous clip even if the new one then turns out to be unplayable.
  const int channel = channelForOwnClip(source);
  Mix_Chunk* chunk = chunkFor(*source.clip, source.pitch);
  if (!chunk) return;
  // The mixer counts repeats: -1 loops without end and 0 plays once.
  start(channel, chunk, source.effectiveVolume(), source.loop ? -1 : 0, source, true);
}

void SdlAudioBackend::stop(const AudioSource& source) {
  for (size_t i = 0; i < channels_.size(); ++i)
    if (channels_[i].owner == &source && channels_[i].own) {
      Mix_HaltChannel(static_cast<int>(i));
      channels_[i] = {};
    }
}

bool SdlAudioBackend::isPlaying(const AudioSource& source) const {
  for (size_t i = 0; i < channels_.size(); ++i)
    if (channels_[i].owner == &source && channels_[i].own && Mix_Playing(static_cast<int>(i)))
      return true;
  return false;
}

void SdlAudioBackend::forget(const AudioSource& source) {
  for (size_t i = 0; i < channels_.size(); ++i)
    if (channels_[i].owner == &source) {
      Mix_HaltChannel(static_cast<int>(i));
      channels_[i] = {};
    }
}

int SdlAudioBackend::channelsPlaying() const { return Mix_Playing(-1); }

std::unique_ptr<AudioBackend> makeSdlAudioBackend() { return SdlAudioBackend::open(); }

}  // namespace tv
