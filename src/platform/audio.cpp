/*
 * Audio sources check that they may sound, then pass the request to the engine's audio backend
 * along with themselves, so the backend can read their settings. The recording backend turns each
 * request into a log entry and keeps a table of started sources, from which it works out by real
 * time what is still sounding. Clips also go to bytes and back here, through two functions that
 * must agree on the order of fields.
 */
#include "platform/audio.h"

#include <algorithm>
#include <cmath>

#include "platform/asset_cache.h"
#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/scene.h"

namespace tv {

float AudioClip::lengthSeconds() const {
  // Guards both divisions below. With 88200 samples, 2 channels and a rate of 44100, there are
  // 44100 frames and the length is 1 second.
  if (sampleRate <= 0 || channels <= 0) return 0.0f;
  const size_t frames = samples.size() / static_cast<size_t>(channels);  // whole frames only
  return static_cast<float>(static_cast<double>(frames) / sampleRate);
}

AudioBackend::~AudioBackend() = default;

// decodeClips reads these fields in the same order, so change both together. The sample count goes
// before the samples because the reader needs it to know how many to take. No pointer in the list
// may be null.
std::vector<uint8_t> encodeClips(const std::vector<AudioClipPtr>& clips) {
  ByteWriter w;
  w.u32(static_cast<uint32_t>(clips.size()));
  for (const AudioClipPtr& c : clips) {
    w.text(c->name);
    w.u32(static_cast<uint32_t>(c->sampleRate));
    w.u32(static_cast<uint32_t>(c->channels));
    w.u32(static_cast<uint32_t>(c->samples.size()));
    w.floats(c->samples);
  }
  return w.data();
}

std::optional<std::vector<AudioClipPtr>> decodeClips(std::span<const uint8_t> bytes) {
  ByteReader r(bytes);
  const uint32_t count = r.u32();
  std::vector<AudioClipPtr> out;
  // A count larger than the data holds ends the loop at the first failed read instead of running
  // to the count.
  for (uint32_t i = 0; r.ok() && i < count; ++i) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = r.text();
    clip->sampleRate = static_cast<int>(r.u32());
    clip->channels = static_cast<int>(r.u32());
    clip->samples = r.floats(r.u32());
    out.push_back(std::move(clip));
  }
  // Bytes left over after the last clip reject the whole list.
  if (!r.atEnd()) return std::nullopt;
  return out;
}

// ---- AudioSource -------------------------------------------------------------------------

float AudioSource::effectiveVolume() const {
  // The negated comparison also catches NaN, which std::min would let through.
  if (mute || !(volume > 0.0f)) return 0.0f;
  return std::min(volume, 1.0f);
}

void AudioSource::play() {
  if (!clip || !isActiveAndEnabled()) return;
  engine().audio().play(*this);
}

void AudioSource::stop() { engine().audio().stop(*this); }

void AudioSource::playOneShot(const AudioClipPtr& oneShot, float volumeScale) {
  if (!oneShot || !isActiveAndEnabled()) return;
  const float scale = volumeScale > 0.0f ? volumeScale : 0.0f;  // also NaN
  // The scale has no upper limit: volume 0.5 with scale 3 gives 1.5. A muted source still makes
  // the call, with volume 0.
  engine().audio().playOneShot(*this, *oneShot, effectiveVolume() * scale);
  if (engine().oneShotHeard) engine().oneShotHeard(*oneShot, effectiveVolume() * scale);
}

bool AudioSource::isPlaying() const { return engine().audio().isPlaying(*this); }

void AudioSource::start() {
  // Set even when playOnAwake is off, so that turning it on later takes effect at the next
  // onEnable.
  started_.value = true;
  if (playOnAwake) play();
}

void AudioSource::onEnable() {
  // Before the first frame, start() does this once the scene has set the clip.
  if (started_.value && playOnAwake) play();
}

void AudioSource::onDisable() {
  // The check keeps a source that is already silent from adding a Stop entry to the recording
  // backend's log.
  if (isPlaying()) engine().audio().stop(*this);
}

// The recording backend finds sources by address, so an entry left behind could be taken for a new
// source at the same address.
void AudioSource::onDestroy() { engine().audio().forget(*this); }

void AudioListener::lateUpdate() { engine().audio().setListenerPosition(transform().position()); }

// ---- RecordingAudioBackend ---------------------------------------------------------------

void RecordingAudioBackend::record(AudioCallKind kind, const AudioSource& source, std::string clip,
                                   float volume) {
  const Clock& c = source.engine().clock();
  if (calls_.size() == kKeptCalls) calls_.pop_front();
  calls_.push_back({kind, source.gameObject().name(), std::move(clip), volume, c.time(),
                    c.realTime(), c.frameCount()});
  ++callCount_;
}

void RecordingAudioBackend::playOneShot(const AudioSource& source, const AudioClip& clip,
                                        float volume) {
  // The tally is separate from the log, so it still counts one-shots whose entries have been
  // dropped.
  auto it = oneShotCounts_.find(clip.name);
  if (it == oneShotCounts_.end()) it = oneShotCounts_.emplace(clip.name, 0).first;
  ++it->second;
  record(AudioCallKind::OneShot, source, clip.name, volume);
}

std::size_t RecordingAudioBackend::countOneShots(std::string_view clip) const {
  auto it = oneShotCounts_.find(clip);
  return it == oneShotCounts_.end() ? 0 : it->second;
}

// Sources already started stay in playing_, so isPlaying gives the same answers after a clear.
void RecordingAudioBackend::clear() {
  calls_.clear();
  callCount_ = 0;
  oneShotCounts_.clear();
}

void RecordingAudioBackend::play(const AudioSource& source) {
  if (!source.clip) return;
  record(AudioCallKind::Play, source, source.clip->name, source.effectiveVolume());
  // Sound runs in real time, whatever the time scale; pitch speeds it up or slows it down.
  const float speed = std::abs(source.pitch);
  Playing p;
  p.startReal = source.engine().clock().realTime();
  // The length is fixed here, so a later pitch change has no effect until the next play. A 3
  // second clip at pitch -1.5 lasts 2 seconds; looping, zero pitch or NaN gives -1, which
  // isPlaying reads as endless.
  p.lengthReal = (source.loop || !(speed > 0.0f)) ? -1.0 : source.clip->lengthSeconds() / speed;
  playing_[&source] = p;
}

void RecordingAudioBackend::stop(const AudioSource& source) {
  record(AudioCallKind::Stop, source, source.clip ? source.clip->name : std::string(), 0.0f);
  playing_.erase(&source);
}

// Finished entries stay in the table and are judged by time: started at 10 with length 2, a source
// is playing at 11.9 but not at 12.
bool RecordingAudioBackend::isPlaying(const AudioSource& source) const {
  auto it = playing_.find(&source);
  if (it == playing_.end()) return false;
  if (it->second.lengthReal < 0.0) return true;
  return source.engine().clock().realTime() < it->second.startReal + it->second.lengthReal;
}

void RecordingAudioBackend::forget(const AudioSource& source) { playing_.erase(&source); }

std::vector<AudioCall> RecordingAudioBackend::oneShots(std::string_view clip) const {
  std::vector<AudioCall> out;
  for (const AudioCall& c : calls_)
    if (c.kind == AudioCallKind::OneShot && (clip.empty() || c.clip == clip)) out.push_back(c);
  return out;
}

}  // namespace tv
