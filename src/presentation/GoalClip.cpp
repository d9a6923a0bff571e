/*
 * Packs a recorded goal into a small checked file and keeps a folder of such files. Encoding
 * rounds each pose number to an integer, predicts it from the two before and stores the difference
 * as a variable-length integer; the result is compressed behind a fixed header. Decoding runs the
 * same steps backwards and refuses the whole clip at the first value out of range. The shelf saves
 * through the encoder, lists through the decoder, and uses that list to drop the oldest readable
 * clips beyond its limit.
 */
#include "presentation/GoalClip.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace tv {

namespace {

constexpr std::string_view kMagic = "TRVCLIP\n";
// 8 bytes of magic, two 16-bit fields (version, flags) and three 32-bit ones (raw size, packed
// size, checksum): 8 + 4 + 12 = 24. Changing the header written by encodeClip means changing this
// too.
constexpr std::size_t kHeaderBytes = 24;
// Limits both the size a header may claim before memory is set aside for it and the size of a file
// the shelf will read.
constexpr std::size_t kMaxRawBytes = 64u << 20;
// Steps of 2 mm and of 1/4096 of a quaternion component (a few hundredths of a degree): finer
// than a picture shows, and each halving would cost about a bit a number.
constexpr uint16_t kPositionScale = 500;
constexpr uint16_t kRotationScale = 4096;
// Three position and four rotation components per body and step, in the order channel() and
// setChannel() share.
constexpr std::size_t kChannels = 7;

class Writer {
 public:
  std::string out;
  template <typename T>
  void put(T v) {
    std::array<char, sizeof(T)> b{};
    std::memcpy(b.data(), &v, sizeof(T));  // the game's machines are little-endian
    out.append(b.data(), b.size());
  }
  void text(const std::string& s) {
    // The length goes into a single byte, so longer text is cut at 255 bytes.
    const std::size_t n = std::min<std::size_t>(s.size(), 255);
    put<uint8_t>(static_cast<uint8_t>(n));
    out.append(s.data(), n);
  }
  void varint(int64_t v) {
    // Small values of either sign become small unsigned ones: 0, -1, 1, -2 turn into 0, 1, 2, 3.
    // Seven bits go into each byte, lowest first, with the top bit meaning that more follow: 300
    // becomes 600 and is written as D8 04.
    auto z = (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);  // zigzag
    while (z >= 0x80) {
      out.push_back(static_cast<char>((z & 0x7f) | 0x80));
      z >>= 7;
    }
    out.push_back(static_cast<char>(z));
  }
};

class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  // Once a read has failed this stays false. Failed reads return zero or empty text, so callers
  // can read several fields and check once afterwards.
  bool ok() const { return ok_; }
  bool atEnd() const { return at_ == in_.size(); }
  template <typename T>
  T get() {
    T v{};
    if (in_.size() - at_ < sizeof(T)) {
      ok_ = false;
      return v;
    }
    std::memcpy(&v, in_.data() + at_, sizeof(T));
    at_ += sizeof(T);
    return v;
  }
  std::string text() {
    const std::size_t n = get<uint8_t>();
    if (!ok_ || in_.size() - at_ < n) {
      ok_ = false;
      return {};
    }
    std::string s(in_.substr(at_, n));
    at_ += n;
    return s;
  }
  int64_t varint() {
    uint64_t z = 0;
    // At most ten bytes are taken. Running out of input, or a tenth byte that still asks for more,
    // counts as a failure.
    for (int shift = 0; shift < 64; shift += 7) {
      if (at_ >= in_.size()) break;
      const auto b = static_cast<uint8_t>(in_[at_++]);
      z |= static_cast<uint64_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) return static_cast<int64_t>(z >> 1) ^ -static_cast<int64_t>(z & 1);
    }
    ok_ = false;
    return 0;
  }

 private:
  std::string_view in_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

int64_t quantize(float v, float scale) {
  // At scale 500 a position of 1.2345 gives 617.25, is stored as 617 and reads back as 1.234.
  const float s = std::clamp(v * scale, -1.0e9f, 1.0e9f);  // also keeps NaN out of the cast
  return std::isfinite(s) ? static_cast<int64_t>(std::lround(s)) : 0;
}

// Channels 0 to 2 are the position and 3 to 6 the rotation; both coder loops choose the scale by
// that split, so the order here and in setChannel() is part of the format.
float channel(const RecordedPose& p, std::size_t c) {
  switch (c) {
    case 0:
      return p.position.x;
    case 1:
      return p.position.y;
    case 2:
      return p.position.z;
    case 3:
      return p.rotation.x;
    case 4:
      return p.rotation.y;
    case 5:
      return p.rotation.z;
    default:
      return p.rotation.w;
  }
}

void setChannel(RecordedPose& p, std::size_t c, float v) {
  switch (c) {
    case 0:
      p.position.x = v;
      break;
    case 1:
      p.position.y = v;
      break;
    case 2:
      p.position.z = v;
      break;
    case 3:
      p.rotation.x = v;
      break;
    case 4:
      p.rotation.y = v;
      break;
    case 5:
      p.rotation.z = v;
      break;
    default:
      p.rotation.w = v;
      break;
  }
}

// From the two values before: a body moving steadily costs nothing.
int64_t predict(const std::vector<int64_t>& v, std::size_t t) {
  // After 10 and 13 the guess is 16, so a body that really reaches 16 stores a difference of 0.
  // Encoder and decoder must guess alike, which is why both call this on the rounded integers and
  // not on the original floats.
  if (t == 0) return 0;
  if (t == 1) return v[0];
  return 2 * v[t - 1] - v[t - 2];
}

std::string fileStem(const DateTime& at) {
  // Characters 0 to 9 are taken as the date and 11 to 18 as the time, whose colons are dropped:
  // 14:05:09 becomes 140509.
  const std::string t = formatRoundTrip(at);
  std::string stem = "goal-" + t.substr(0, 10) + "-";
  for (char c : t.substr(11, 8))
    if (c != ':') stem += c;
  return stem;
}

}  // namespace

std::string encodeClip(const GoalClip& clip) {
  Writer w;
  w.put<int64_t>(clip.savedAt.utcTicks);
  w.put<int32_t>(clip.savedAt.offsetMinutes);
  w.put<uint8_t>(static_cast<uint8_t>(std::clamp(clip.blueScore, 0, 255)));
  w.put<uint8_t>(static_cast<uint8_t>(std::clamp(clip.redScore, 0, 255)));
  w.put<uint8_t>(clip.redScored ? 1 : 0);
  w.text(clip.blueName);
  w.text(clip.redName);
  w.put<float>(clip.stepSeconds);
  w.put<float>(clip.goalAt);
  w.put<uint16_t>(kPositionScale);
  w.put<uint16_t>(kRotationScale);
  // These caps match the limits decodeClip enforces, and they keep the counts within what the
  // reader accepts.
  const std::size_t bodies = std::min(clip.bodies, GoalClip::kMaxBodies);
  const std::size_t steps = std::min(clip.steps(), GoalClip::kMaxSteps);
  w.put<uint16_t>(static_cast<uint16_t>(bodies));
  w.put<uint16_t>(static_cast<uint16_t>(steps));
  const std::size_t sounds = std::min(clip.sounds.size(), GoalClip::kMaxSounds);
  w.put<uint16_t>(static_cast<uint16_t>(sounds));
  for (std::size_t i = 0; i < sounds; ++i) {
    w.put<float>(clip.sounds[i].time);
    w.put<float>(clip.sounds[i].volume);
    w.text(clip.sounds[i].clip);
  }
  std::vector<int64_t> values(steps);
  for (std::size_t b = 0; b < bodies; ++b) {
    // A rotation and its negative are one rotation: keep each step on the side of the last.
    std::vector<RecordedPose> track(steps);
    for (std::size_t t = 0; t < steps; ++t) {
      // Poses lie step by step with all bodies of a step together, so the stride is clip.bodies
      // even when the number of bodies written was capped. The comparison below uses the previous
      // step after its own flip, so one sign carries through the whole track.
      track[t] = clip.poses[t * clip.bodies + b];
      if (t > 0 && glm::dot(track[t].rotation, track[t - 1].rotation) < 0.0f)
        track[t].rotation = -track[t].rotation;
    }
    // One channel of one body is written over all its steps before the next, because the
    // prediction needs consecutive values of the same number.
    for (std::size_t c = 0; c < kChannels; ++c) {
      const float scale = c < 3 ? kPositionScale : kRotationScale;
      for (std::size_t t = 0; t < steps; ++t) values[t] = quantize(channel(track[t], c), scale);
      for (std::size_t t = 0; t < steps; ++t) w.varint(values[t] - predict(values, t));
    }
  }

  // compressBound gives the worst case; compress2 then puts the real length in packedSize, and the
  // string is cut to it.
  uLongf packedSize = compressBound(static_cast<uLong>(w.out.size()));
  std::string packed(packedSize, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
            reinterpret_cast<const Bytef*>(w.out.data()), static_cast<uLong>(w.out.size()), 9);
  packed.resize(packedSize);

  Writer h;
  h.out.append(kMagic);
  h.put<uint16_t>(GoalClip::kVersion);
  h.put<uint16_t>(0);  // flags: none in version 1
  h.put<uint32_t>(static_cast<uint32_t>(w.out.size()));
  h.put<uint32_t>(static_cast<uint32_t>(packed.size()));
  // Taken over the uncompressed bytes, so the decoder checks it after unpacking.
  h.put<uint32_t>(static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(w.out.data()), static_cast<uInt>(w.out.size()))));
  return h.out + packed;
}

ClipRead decodeClip(std::string_view bytes) {
  auto refuse = [](std::string_view why) { return ClipRead{std::nullopt, std::string(why)}; };
  if (bytes.size() < kHeaderBytes || bytes.substr(0, kMagic.size()) != kMagic)
    return refuse(kClipNotAClip);
  Reader h(bytes.substr(kMagic.size(), kHeaderBytes - kMagic.size()));
  const auto version = h.get<uint16_t>();
  const auto flags = h.get<uint16_t>();
  const auto rawSize = h.get<uint32_t>();
  const auto packedSize = h.get<uint32_t>();
  const auto crc = h.get<uint32_t>();
  if (version == 0) return refuse(kClipDamaged);
  if (version > GoalClip::kVersion) return refuse(kClipNewer);
  // The packed size must account for exactly the rest of the file, so a cut or lengthened file is
  // refused before anything is unpacked.
  if (flags != 0 || rawSize > kMaxRawBytes || packedSize != bytes.size() - kHeaderBytes)
    return refuse(kClipDamaged);
  std::string raw(rawSize, '\0');
  uLongf got = rawSize;
  if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &got,
                 reinterpret_cast<const Bytef*>(bytes.data() + kHeaderBytes), packedSize) != Z_OK ||
      got != rawSize ||
      crc32(0, reinterpret_cast<const Bytef*>(raw.data()), static_cast<uInt>(raw.size())) != crc)
    return refuse(kClipDamaged);

  Reader r(raw);
  GoalClip c;
  c.savedAt.utcTicks = r.get<int64_t>();
  c.savedAt.offsetMinutes = r.get<int32_t>();
  c.blueScore = r.get<uint8_t>();
  c.redScore = r.get<uint8_t>();
  c.redScored = r.get<uint8_t>() != 0;
  c.blueName = r.text();
  c.redName = r.text();
  c.stepSeconds = r.get<float>();
  c.goalAt = r.get<float>();
  // The scales come from the file, not from the constants above, so clips written with other step
  // sizes still decode.
  const float positionScale = r.get<uint16_t>();
  const float rotationScale = r.get<uint16_t>();
  c.bodies = r.get<uint16_t>();
  const std::size_t steps = r.get<uint16_t>();
  const std::size_t sounds = r.get<uint16_t>();
  // The float ranges are written as negated conditions so that NaN, which fails every comparison,
  // is refused as well.
  if (!r.ok() || positionScale < 1.0f || rotationScale < 1.0f || c.bodies == 0 ||
      c.bodies > GoalClip::kMaxBodies || steps < 2 || steps > GoalClip::kMaxSteps ||
      sounds > GoalClip::kMaxSounds || !(c.stepSeconds > 0.0f && c.stepSeconds < 1.0f) ||
      !(c.goalAt >= 0.0f && c.goalAt <= c.stepSeconds * static_cast<float>(steps)))
    return refuse(kClipDamaged);
  for (std::size_t i = 0; i < sounds && r.ok(); ++i) {
    ClipSound s;
    s.time = r.get<float>();
    s.volume = r.get<float>();
    s.clip = r.text();
    if (!std::isfinite(s.time) || !std::isfinite(s.volume)) return refuse(kClipDamaged);
    c.sounds.push_back(std::move(s));
  }
  c.poses.assign(steps * c.bodies, RecordedPose{});
  std::vector<int64_t> values(steps);
  for (std::size_t b = 0; b < c.bodies && r.ok(); ++b) {
    for (std::size_t ch = 0; ch < kChannels; ++ch) {
      const float scale = ch < 3 ? positionScale : rotationScale;
      for (std::size_t t = 0; t < steps; ++t) {
        values[t] = r.varint() + predict(values, t);
        // The same bound quantize() clamps to, so a value beyond it cannot come from the encoder.
        if (std::llabs(values[t]) > 1'000'000'000LL) return refuse(kClipDamaged);
        setChannel(c.poses[t * c.bodies + b], ch, static_cast<float>(values[t]) / scale);
      }
    }
  }
  // Catches a track that ran out of bytes in the loops above, and also bytes left over after the
  // last one.
  if (!r.ok() || !r.atEnd()) return refuse(kClipDamaged);
  for (RecordedPose& p : c.poses) {
    // Rounding leaves the length slightly off 1, which the division corrects. A length far from 1,
    // zero and NaN included, is refused instead of scaled.
    const float n = glm::length(p.rotation);
    if (!(n > 0.5f && n < 1.5f)) return refuse(kClipDamaged);
    p.rotation = p.rotation / n;
  }
  return {std::move(c), {}};
}

std::vector<ShelfEntry> ClipShelf::list() const {
  namespace fs = std::filesystem;
  std::vector<ShelfEntry> good, refused;
  std::error_code ec;
  // With the error code passed in, a folder that cannot be opened gives an empty list instead of
  // an exception.
  for (const auto& e : fs::directory_iterator(folder_, ec)) {
    if (e.path().extension() != kExtension || !e.is_regular_file(ec)) continue;
    ShelfEntry entry{e.path(), std::nullopt, {}};
    std::ifstream in(e.path(), std::ios::binary);
    if (e.file_size(ec) > kMaxRawBytes || !in) {
      entry.why = std::string(kClipDamaged);
    } else {
      const std::string bytes((std::istreambuf_iterator<char>(in)), {});
      ClipRead read = decodeClip(bytes);
      entry.clip = std::move(read.clip);
      entry.why = std::move(read.why);
    }
    (entry.clip ? good : refused).push_back(std::move(entry));
  }
  // Newest first; save() relies on this order when it drops old clips.
  std::sort(good.begin(), good.end(), [](const ShelfEntry& a, const ShelfEntry& b) {
    if (a.clip->savedAt.utcTicks != b.clip->savedAt.utcTicks)
      return a.clip->savedAt.utcTicks > b.clip->savedAt.utcTicks;
    // Of one second, the later name is the longer: "-2" after none, "-10" after "-9".
    const std::string fa = a.file.filename().string(), fb = b.file.filename().string();
    return fa.size() != fb.size() ? fa.size() > fb.size() : fa > fb;
  });
  std::sort(refused.begin(), refused.end(),
            [](const ShelfEntry& a, const ShelfEntry& b) { return a.file < b.file; });
  // Refused files follow the readable ones, each with its reason and no clip.
  good.insert(good.end(), std::make_move_iterator(refused.begin()),
              std::make_move_iterator(refused.end()));
  return good;
}

std::filesystem::path ClipShelf::save(const GoalClip& clip, std::string* error) const {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(folder_, ec);
  const std::string bytes = encodeClip(clip);
  const std::string stem = fileStem(clip.savedAt);
  // The first try has no number and later ones add -2, -3 and so on up to -999, so goals saved
  // within one second do not overwrite each other.
  for (int n = 1; n < 1000; ++n) {
    fs::path file =
        folder_ / (stem + (n > 1 ? "-" + std::to_string(n) : "") + std::string(kExtension));
    // O_EXCL: the name is ours only if this call made the file.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      if (error) *error = std::strerror(errno);
      return {};
    }
    std::size_t done = 0;
    // write() may take only part of the data, so the loop goes on from where it stopped.
    while (done < bytes.size()) {
      const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (w <= 0) break;
      done += static_cast<std::size_t>(w);
    }
    // The clip counts as saved only once fsync and close have succeeded too; otherwise the partial
    // file is removed.
    const bool written = done == bytes.size() && ::fsync(fd) == 0;
    const int closeErr = ::close(fd);
    if (!written || closeErr != 0) {
      if (error) *error = "THE DISK REFUSED THE CLIP";
      fs::remove(file, ec);
      return {};
    }
    std::size_t readable = 0;
    for (const ShelfEntry& e : list()) {
      if (!e.clip) continue;
      // With a limit of 10, the eleventh readable clip and those after it go. The new file is
      // spared even if a clock set back sorts it among the oldest, and refused files are neither
      // counted nor deleted.
      if (++readable > kept_ && e.file != file) remove(e.file);
    }
    return file;
  }
  if (error) *error = "NO FREE NAME FOR THE CLIP";
  return {};
}

bool ClipShelf::remove(const std::filesystem::path& file) const {
  std::error_code ec;
  // Only clip files directly in the shelf's own folder can be deleted; other paths return false
  // untouched.
  if (file.parent_path() != folder_ || file.extension() != kExtension) return false;
  return std::filesystem::remove(file, ec);
}

}  // namespace tv
