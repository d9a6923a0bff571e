#include "platform/asset_cache.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <system_error>

#include "platform/log.h"
#include "platform/user_dirs.h"

namespace tv {

namespace {

constexpr char kMagic[8] = {'T', 'R', 'V', 'C', 'A', 'C', 'H', 'E'};
// A change to the header layout needs a new number here: read() refuses every other one, so old
// files are made again instead of misread.
constexpr uint32_t kFormat = 1;
// Magic, format, key, payload length, payload digest.
constexpr size_t kHeaderBytes = sizeof kMagic + 4 + 32 + 8 + 32;

// Low byte first: putLe(out, 0x0102, 4) appends 02 01 00 00. Bits above the asked width are
// dropped, and the width must not exceed 8.
void putLe(std::vector<uint8_t>& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint64_t getLe(const uint8_t* p, int bytes) {
  uint64_t v = 0;
  // Each byte is widened before the shift; as a plain int it could not be shifted by 32 or more.
  for (int i = 0; i < bytes; ++i) v |= uint64_t{p[i]} << (8 * i);
  return v;
}

// The build id notes of one loaded object, as hex; its name instead when it has none (false).
bool addBuildIds(const dl_phdr_info& info, std::string* out) {
  static constexpr char kHex[] = "0123456789abcdef";
  bool found = false;
  for (ElfW(Half) i = 0; i < info.dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info.dlpi_phdr[i];
    if (ph.p_type != PT_NOTE) continue;
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the loader gives the object's base as a number
    const auto* p = reinterpret_cast<const uint8_t*>(info.dlpi_addr + ph.p_vaddr);
    const uint8_t* end = p + ph.p_memsz;
    // Notes lie one after another in the segment. The header is copied out before use, so its
    // alignment does not matter.
    while (p + sizeof(ElfW(Nhdr)) <= end) {
      ElfW(Nhdr) note;
      std::memcpy(&note, p, sizeof note);
      const uint8_t* name = p + sizeof note;
      // Name and descriptor are each padded to four bytes: a size of 5 takes 8, since (5 + 3) & ~3
      // is 8.
      const uint8_t* desc = name + ((note.n_namesz + 3u) & ~3u);
      if (desc + note.n_descsz > end) break;
      // The name size of 4 counts the zero that ends "GNU", and the comparison includes it.
      if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 &&
          std::memcmp(name, "GNU", 4) == 0) {
        for (ElfW(Word) k = 0; k < note.n_descsz; ++k) {
          *out += kHex[desc[k] >> 4];
          *out += kHex[desc[k] & 15];
        }
        *out += ';';
        found = true;
      }
      p = desc + ((note.n_descsz + 3u) & ~3u);
    }
  }
  if (!found) *out += std::string(info.dlpi_name ? info.dlpi_name : "") + ";";
  return found;
}

// The libraries whose code computes what the game makes (the maths functions, the C++ and C
// runtimes). Others, a graphics driver or a library preloaded by a tool, change nothing made.
bool makesNumbers(std::string_view path) {
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole string is kept.
  const std::string_view name = path.substr(path.rfind('/') + 1);
  // Matching by prefix accepts version suffixes, such as "libm.so.6".
  for (std::string_view lib : {"libm.so", "libmvec.so", "libc.so", "libstdc++.so", "libgcc_s.so"})
    if (name.starts_with(lib)) return true;
  return false;
}

// Reaches the callback through the void pointer of dl_iterate_phdr: a lambda that captures nothing
// is needed to convert to a plain function pointer.
struct VersionScan {
  std::string ids;
  bool first = true, programHasId = true;
};

std::string scanCodeVersion() {
  VersionScan scan;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* s = static_cast<VersionScan*>(data);
        // The program comes first; without an id of its own a rebuild could not be told apart.
        if (s->first) {
          s->programHasId = addBuildIds(*info, &s->ids);
          s->first = false;
        } else if (makesNumbers(info->dlpi_name ? info->dlpi_name : "")) {
          addBuildIds(*info, &s->ids);
        }
        // Zero asks for the next object; another value would end the walk here.
        return 0;
      },
      &scan);
  return scan.programHasId ? scan.ids : std::string();
}

std::mutex processMutex;
std::filesystem::path processDir;

// An entry's stamp: how its file looked when it was last found whole, and the key it was made
// for. A file that still looks so (same size, modification time, inode and device) is taken
// without hashing its payload again.
constexpr char kStampMagic[8] = {'T', 'R', 'V', 'S', 'T', 'A', 'M', 'P'};
constexpr size_t kStampBytes = sizeof kStampMagic + 32 + size_t{5} * 8;

std::vector<uint8_t> stampOf(const Digest& key, const struct stat& st) {
  std::vector<uint8_t> out(kStampMagic, kStampMagic + sizeof kStampMagic);
  out.insert(out.end(), key.begin(), key.end());
  for (const uint64_t v :
       {static_cast<uint64_t>(st.st_size), static_cast<uint64_t>(st.st_mtim.tv_sec),
        static_cast<uint64_t>(st.st_mtim.tv_nsec), static_cast<uint64_t>(st.st_ino),
        static_cast<uint64_t>(st.st_dev)})
    putLe(out, v, 8);
  return out;
}

bool before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Whether the stamp vouches for the file as it is. A file changed within the clock tick the
// stamp was written in would look the same, so the stamp must be strictly the younger of the two.
bool stampVouches(const std::filesystem::path& stampPath, const Digest& key,
                  const struct stat& st) {
  const int fd = ::open(stampPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  uint8_t stored[kStampBytes + 1];
  struct stat own {};
  const ssize_t n = ::read(fd, stored, sizeof stored);
  const bool statted = fstat(fd, &own) == 0;
  ::close(fd);
  if (!statted || n != static_cast<ssize_t>(kStampBytes)) return false;
  const std::vector<uint8_t> now = stampOf(key, st);
  return std::memcmp(stored, now.data(), kStampBytes) == 0 && before(st.st_mtim, own.st_mtim);
}

// Written beside the entries, renamed into place like them; a stamp that cannot be written costs
// only one more hash at the next start.
void writeStamp(const std::filesystem::path& stampPath, const Digest& key, const struct stat& st) {
  std::error_code ec;
  std::filesystem::create_directories(stampPath.parent_path(), ec);
  if (ec) return;
  static std::atomic<unsigned> serial{0};
  const std::filesystem::path temp =
      stampPath.string() + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(serial++);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::vector<uint8_t> stamp = stampOf(key, st);
  const bool ok = ::write(fd, stamp.data(), stamp.size()) == static_cast<ssize_t>(stamp.size());
  if (::close(fd) != 0 || !ok || std::rename(temp.c_str(), stampPath.c_str()) != 0)
    std::filesystem::remove(temp, ec);
}

}  // namespace

// A failure is thrown, and neither read() nor write() catches it, so it reaches their callers as
// an exception and not as an empty result.
Digest sha256(std::span<const uint8_t> bytes) {
  Digest d{};
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), d.data(), &length, EVP_sha256(), nullptr) != 1 ||
      length != d.size())
    throw std::runtime_error("sha256: the digest could not be computed");
  return d;
}

KeyBuilder& KeyBuilder::add(std::span<const uint8_t> bytes) {
  // Without the lengths, "ab" then "c" would feed the same bytes as "a" then "bc"; with them the
  // first pair carries 2 and 1, the second 1 and 2.
  putLe(fed_, bytes.size(), 8);
  fed_.insert(fed_.end(), bytes.begin(), bytes.end());
  return *this;
}

KeyBuilder& KeyBuilder::add(std::string_view text) {
  return add(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::string codeVersion() {
  // Taken once, at the first call: libraries loaded later (a graphics driver) do not count, so
  // every run of the same program gets the same key.
  static const std::string version = scanCodeVersion();
  return version;
}

// The name "atlas" with owner "game" gives "atlas-game.bin" in the folder. The name should be a
// plain file name, because write() creates only the folder itself.
std::filesystem::path AssetCache::file(std::string_view name) const {
  return dir_ / (std::string(name) + (owner_.empty() ? "" : "-" + owner_) + ".bin");
}

std::filesystem::path AssetCache::stamp(std::string_view name) const {
  return dir_ / "stamps" / file(name).filename();
}

std::optional<std::vector<uint8_t>> AssetCache::read(std::string_view name,
                                                     const Digest& key) const {
  if (!enabled()) return std::nullopt;
  const std::filesystem::path path = file(name);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;  // not made yet
  std::vector<uint8_t> all;
  struct stat st {};
  // Nothing the game keeps comes near this size: a larger file is not one of its own.
  constexpr off_t kLargest = off_t{1} << 30;
  const bool statted = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (statted && st.st_size > 0 && st.st_size < kLargest)
    all.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (got < all.size()) {
    const ssize_t n = ::read(fd, all.data() + got, all.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  all.resize(got);
  auto damaged = [&](const char* why) -> std::optional<std::vector<uint8_t>> {
    logLine("cache: " + path.string() + " " + why + "; it is made again");
    return std::nullopt;
  };
  if (all.size() < kHeaderBytes || std::memcmp(all.data(), kMagic, sizeof kMagic) != 0)
    return damaged("is not a cache file or is cut short");
  const uint8_t* p = all.data() + sizeof kMagic;
  if (getLe(p, 4) != kFormat) return damaged("has another format");
  p += 4;
  if (std::memcmp(p, key.data(), key.size()) != 0) {
    logLine("cache: " + path.string() + " was made by another build; it is made again");
    return std::nullopt;
  }
  p += key.size();
  const uint64_t length = getLe(p, 8);
  p += 8;
  if (length != all.size() - kHeaderBytes) return damaged("is cut short");
  // The payload is hashed only when the stamp cannot vouch for the file as it is.
  const bool whole = statted && got == static_cast<size_t>(st.st_size);
  if (!whole || !stampVouches(stamp(name), key, st)) {
    Digest stored{};
    std::memcpy(stored.data(), p, stored.size());
    if (sha256(std::span(all).subspan(kHeaderBytes)) != stored) return damaged("is damaged");
    if (whole) writeStamp(stamp(name), key, st);
  }
  all.erase(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(kHeaderBytes));
  return all;
}

bool AssetCache::write(std::string_view name, const Digest& key,
                       std::span<const uint8_t> payload) const {
  if (!enabled()) return false;
  const std::filesystem::path path = file(name);
  auto fail = [&](const std::string& why) {
    logLine("cache: " + path.string() + " cannot be written (" + why +
            "); it is made again at the next start");
    return false;
  };
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  if (ec) return fail(ec.message());
  std::vector<uint8_t> head(kMagic, kMagic + sizeof kMagic);
  putLe(head, kFormat, 4);
  head.insert(head.end(), key.begin(), key.end());
  putLe(head, payload.size(), 8);
  const Digest digest = sha256(payload);
  head.insert(head.end(), digest.begin(), digest.end());

  // A name of its own for each writer, so two games starting at once never share a half file.
  static std::atomic<unsigned> serial{0};
  const std::filesystem::path temp =
      path.string() + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(serial++);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail(std::strerror(errno));
  bool ok = true;
  for (std::span<const uint8_t> part : {std::span<const uint8_t>(head), payload}) {
    size_t done = 0;
    while (ok && done < part.size()) {
      const ssize_t n = ::write(fd, part.data() + done, part.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0)
        ok = false;
      else
        done += static_cast<size_t>(n);
    }
  }
  const std::string error = ok ? std::string() : std::strerror(errno);
  struct stat st {};
  const bool statted = ok && fstat(fd, &st) == 0;
  if (::close(fd) != 0 && ok) ok = false;
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    const std::string why = error.empty() ? std::strerror(errno) : error;
    std::filesystem::remove(temp, ec);
    return fail(why);
  }
  if (statted) writeStamp(stamp(name), key, st);
  return true;
}

AssetCache AssetCache::forProcess() {
  static const std::string program = [] {
    std::error_code ec;
    const std::string name = std::filesystem::read_symlink("/proc/self/exe", ec).filename();
    return name.empty() ? std::string("trelvado") : name;
  }();
  const std::lock_guard<std::mutex> lock(processMutex);
  return AssetCache(processDir, program);
}

void AssetCache::setProcessDirectory(std::filesystem::path dir) {
  codeVersion();  // the libraries the program started with, before any is loaded later
  const std::lock_guard<std::mutex> lock(processMutex);
  processDir = std::move(dir);
}

std::filesystem::path cacheDirectory() {
  namespace fs = std::filesystem;
  if (const char* dir = environmentValue("TRELVADO_CACHE_DIR")) return dir;
  // A relative XDG_CACHE_HOME is passed over in favour of the home folder, while
  // TRELVADO_CACHE_DIR is taken as it stands.
  if (const char* xdg = environmentValue("XDG_CACHE_HOME"); xdg && fs::path(xdg).is_absolute())
    return fs::path(xdg) / "trelvado";
  const fs::path home = homeDirectory();
  if (home.empty()) return {};
  return home / ".cache" / "trelvado";
}

// ---- payload bytes -------------------------------------------------------------------------

void ByteWriter::u32(uint32_t v) { putLe(out_, v, 4); }

// Copies the bit pattern, so every value comes back exactly: 1.0f is 0x3F800000 and is stored as
// 00 00 80 3F.
void ByteWriter::f32(float v) {
  uint32_t bits = 0;
  std::memcpy(&bits, &v, 4);
  u32(bits);
}

void ByteWriter::text(std::string_view s) {
  u32(static_cast<uint32_t>(s.size()));
  out_.insert(out_.end(), s.begin(), s.end());
}

// Writes no count, and neither does floats(): the caller must store it for the reader to ask with.
void ByteWriter::bytes(std::span<const uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }

void ByteWriter::floats(std::span<const float> f) {
  const size_t at = out_.size();
  out_.resize(at + f.size() * 4);
  // The game runs on little-endian machines only; the format names that order.
  static_assert(std::endian::native == std::endian::little);
  if (!f.empty()) std::memcpy(out_.data() + at, f.data(), f.size() * 4);
}

bool ByteReader::take(void* out, size_t n) {
  // at_ never passes the end, so the subtraction cannot wrap, whereas at_ + n could overflow for a
  // huge n.
  if (!ok_ || in_.size() - at_ < n) {
    ok_ = false;
    return false;
  }
  if (n) std::memcpy(out, in_.data() + at_, n);
  at_ += n;
  return true;
}

// A failed read gives 0, the same as a stored zero, so callers have to look at ok().
uint32_t ByteReader::u32() {
  uint8_t b[4] = {};
  take(b, 4);
  return static_cast<uint32_t>(getLe(b, 4));
}

float ByteReader::f32() {
  const uint32_t bits = u32();
  float v = 0;
  std::memcpy(&v, &bits, 4);
  return v;
}

std::string ByteReader::text() {
  const uint32_t n = u32();
  // Checked before the string is made, so a corrupt length cannot ask for a huge allocation.
  if (!ok_ || in_.size() - at_ < n) {
    ok_ = false;
    return {};
  }
  std::string s(reinterpret_cast<const char*>(in_.data() + at_), n);
  at_ += n;
  return s;
}

std::vector<uint8_t> ByteReader::bytes(size_t count) {
  if (!ok_ || in_.size() - at_ < count) {
    ok_ = false;
    return {};
  }
  std::vector<uint8_t> out(count);
  take(out.data(), count);
  return out;
}

std::vector<float> ByteReader::floats(size_t count) {
  // Dividing what is left avoids an overflow in count * 4: with 10 bytes left, at most 2 floats
  // can be read.
  if (!ok_ || count > (in_.size() - at_) / 4) {
    ok_ = false;
    return {};
  }
  std::vector<float> out(count);
  take(out.data(), count * 4);
  return out;
}

}  // namespace tv
