#pragma once
// Things the game makes by code at start (the sprite atlas, the sound clips), kept between runs in
// the user's cache folder so that each build of the game makes them once. An entry is one file,
// "<name>.bin": a header (the format, the key it was made for, the payload's length and SHA-256)
// and the payload. The payload is hashed when written, and when read only if the entry's stamp
// (its file's size, time and inode when last found whole) no longer matches the file.
// A missing, short, corrupt or stale file reads as nothing, so the caller makes
// the thing again and writes it over; a write goes to a temporary file renamed into place, so a
// reader sees the old file or the whole new one, never half of one.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

using Digest = std::array<uint8_t, 32>;

// SHA-256 of the bytes.
Digest sha256(std::span<const uint8_t> bytes);

// A key made from everything an entry depends on, fed piece by piece.
class KeyBuilder {
 public:
  KeyBuilder& add(std::span<const uint8_t> bytes);
  KeyBuilder& add(std::string_view text);
  Digest finish() const { return sha256(fed_); }

 private:
  std::vector<uint8_t> fed_;  // each piece with its length before it, so pieces cannot run together
};

// The code that makes the entries: the build ids of the program and of the libraries that compute
// with it (the maths library, the C and C++ runtimes), so a rebuilt game or an updated library
// makes them again.
// Empty when the program carries no build id: then nothing can be told apart and nothing is kept.
std::string codeVersion();

class AssetCache {
 public:
  // An empty folder keeps nothing: reads find nothing and writes do nothing. With an owner, the
  // entries are "<name>-<owner>.bin", so programs made from other code (the game, the simulator)
  // keep theirs side by side instead of writing over each other's.
  explicit AssetCache(std::filesystem::path dir = {}, std::string owner = {})
      : dir_(std::move(dir)), owner_(std::move(owner)) {}

  const std::filesystem::path& directory() const { return dir_; }
  bool enabled() const { return !dir_.empty(); }

  // The payload stored under the name for that key; nothing when there is none, or the file is
  // short, corrupt or was made for another key (said in the log, except for a plain miss).
  std::optional<std::vector<uint8_t>> read(std::string_view name, const Digest& key) const;
  // Stores the payload under the name, replacing what was there; false (with a log line) when the
  // folder or the file cannot be written, which costs only the next start's time.
  bool write(std::string_view name, const Digest& key, std::span<const uint8_t> payload) const;

  // The cache the programs use, owned by the running program's file name: they set its folder at
  // start, before any thread is started; until then it keeps nothing (tests make their things
  // fresh unless they set one up themselves).
  static AssetCache forProcess();
  static void setProcessDirectory(std::filesystem::path dir);

 private:
  std::filesystem::path file(std::string_view name) const;
  // The entry's stamp, in "stamps/" beside the entries (see stampVouches).
  std::filesystem::path stamp(std::string_view name) const;
  std::filesystem::path dir_;
  std::string owner_;
};

// The folder for the cache, by the XDG rules: $TRELVADO_CACHE_DIR when set (tests and tools),
// else $XDG_CACHE_HOME/trelvado when that is absolute, else <home>/.cache/trelvado; empty when
// there is no home.
std::filesystem::path cacheDirectory();

// Plain little-endian bytes for cache payloads; the reader fails (and stays failed) at the first
// read past the end, so a short payload can never be taken for a whole one.
class ByteWriter {
 public:
  void u32(uint32_t v);
  void f32(float v);
  void text(std::string_view s);
  void bytes(std::span<const uint8_t> b);
  void floats(std::span<const float> f);
  const std::vector<uint8_t>& data() const { return out_; }

 private:
  std::vector<uint8_t> out_;
};

class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> in) : in_(in) {}
  uint32_t u32();
  float f32();
  std::string text();
  // `count` bytes or floats; nothing (and failed) when fewer are left.
  std::vector<uint8_t> bytes(size_t count);
  std::vector<float> floats(size_t count);
  bool ok() const { return ok_; }
  bool atEnd() const { return ok_ && at_ == in_.size(); }

 private:
  bool take(void* out, size_t n);
  std::span<const uint8_t> in_;
  size_t at_ = 0;
  bool ok_ = true;
};

}  // namespace tv
