/*
 * Decides whether a nickname may be used and whether it looks like one already taken. Validity is
 * checked code point by code point; for comparing, a name is folded to its key and the key reduced
 * to its skeleton, both through ICU. The taken names map each skeleton to the phone ids holding
 * it, under one mutex, and are read again from the store once too old. A caller claims a name
 * before storing it and releases an added claim if storing fails.
 */
#include "server/nickname.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/uspoof.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace tv::server {

namespace {

// Decodes one UTF-8 sequence at `i`; false for a broken, overlong or surrogate sequence.
bool nextCodePoint(std::string_view s, std::size_t& i, uint32_t& cp) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  int extra = 0;
  if (b0 < 0x80) {
    cp = b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    cp = b0 & 0x1F;
    extra = 1;
  } else if ((b0 & 0xF0) == 0xE0) {
    cp = b0 & 0x0F;
    extra = 2;
  } else if ((b0 & 0xF8) == 0xF0) {
    cp = b0 & 0x07;
    extra = 3;
  } else {
    return false;
  }
  // The last follower the lead byte promises must lie inside the text before any is read. The
  // index moves only on success.
  if (i + extra >= s.size()) return false;
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (b & 0x3F);
  }
  // The smallest value allowed for each number of extra bytes: C0 80 decodes to 0 with one extra
  // byte, below 0x80, so this overlong form is refused.
  static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  i += extra + 1;
  return true;
}

// The marks that set the direction of text: embeddings, overrides, isolates and the marks.
bool isBidiControl(uint32_t cp) {
  return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_BIDI_CONTROL);
}

// What shows nothing by itself: spaces, format characters, default ignorables (zero-width
// spaces, Hangul fillers), combining marks and the blank Braille pattern.
bool isInvisible(uint32_t cp) {
  const auto c = static_cast<UChar32>(cp);
  const int8_t type = u_charType(c);
  return u_isUWhiteSpace(c) || type == U_FORMAT_CHAR || type == U_NON_SPACING_MARK ||
         type == U_ENCLOSING_MARK || type == U_SPACE_SEPARATOR ||
         u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) || cp == 0x2800;
}

std::u16string toUtf16(std::string_view text) {
  // Text never needs more UTF-16 units than it has UTF-8 bytes, so the buffer is long enough.
  // Broken UTF-8 gives an empty string.
  std::u16string out(text.size(), u'\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8(out.data(), static_cast<int32_t>(out.size()), &length, text.data(),
                static_cast<int32_t>(text.size()), &status);
  if (U_FAILURE(status)) return {};
  out.resize(static_cast<std::size_t>(length));
  return out;
}

std::string toUtf8(const std::u16string& text) {
  // One UTF-16 unit takes at most three UTF-8 bytes; a surrogate pair takes four for its two
  // units.
  std::string out(text.size() * 3, '\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &length, text.data(),
              static_cast<int32_t>(text.size()), &status);
  if (U_FAILURE(status)) return {};
  out.resize(static_cast<std::size_t>(length));
  return out;
}

struct SpoofCloser {
  void operator()(USpoofChecker* checker) const { uspoof_close(checker); }
};

// Made once; ICU allows any number of threads to use a checker that is no longer configured.
const USpoofChecker* spoofChecker() {
  // The language runs this once even when threads race here; if it throws, the next call tries
  // again.
  static const std::unique_ptr<USpoofChecker, SpoofCloser> checker = [] {
    UErrorCode status = U_ZERO_ERROR;
    USpoofChecker* made = uspoof_open(&status);
    if (U_SUCCESS(status)) uspoof_setChecks(made, USPOOF_CONFUSABLE, &status);
    if (U_FAILURE(status))
      throw StoreError("nickname: no spoof checker: " + std::string(u_errorName(status)));
    return std::unique_ptr<USpoofChecker, SpoofCloser>(made);
  }();
  return checker.get();
}

}  // namespace

bool isValidNickname(std::string_view name) {
  int count = 0;
  bool blank = true;
  for (std::size_t i = 0; i < name.size();) {
    uint32_t cp = 0;
    if (!nextCodePoint(name, i, cp)) return false;
    // ASCII controls, DEL and the controls from 0x80 to 0x9F.
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return false;
    if (isBidiControl(cp)) return false;
    if (!isInvisible(cp)) blank = false;
    // Stops at the 17th code point, so a very long text is not decoded to its end.
    if (++count > kMaxNicknameLength) return false;
  }
  return count >= 1 && !blank;
}

std::string nameKey(std::string_view name) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* folding = unorm2_getNFKCCasefoldInstance(&status);
  const std::u16string text = toUtf16(name);
  // An empty result from a name that is not empty means the conversion failed; the name's own
  // bytes then serve as its key.
  if (U_FAILURE(status) || (text.empty() && !name.empty())) return std::string(name);
  std::u16string out(text.size() * 4 + 16, u'\0');
  const int32_t length = unorm2_normalize(folding, text.data(), static_cast<int32_t>(text.size()),
                                          out.data(), static_cast<int32_t>(out.size()), &status);
  if (U_FAILURE(status)) return std::string(name);
  out.resize(static_cast<std::size_t>(length));
  return toUtf8(out);
}

std::string nameSkeleton(std::string_view name) {
  std::string key = nameKey(name);
  UErrorCode status = U_ZERO_ERROR;
  std::string out(key.size() * 4 + 16, '\0');
  const int32_t length =
      uspoof_getSkeletonUTF8(spoofChecker(), 0, key.data(), static_cast<int32_t>(key.size()),
                             out.data(), static_cast<int32_t>(out.size()), &status);
  // ICU returns the length it needed even when the buffer was short, so the second call gets that
  // much and one more for the terminator.
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    status = U_ZERO_ERROR;
    out.assign(static_cast<std::size_t>(length) + 1, '\0');
    uspoof_getSkeletonUTF8(spoofChecker(), 0, key.data(), static_cast<int32_t>(key.size()),
                           out.data(), static_cast<int32_t>(out.size()), &status);
  }
  if (U_FAILURE(status)) return key;
  out.resize(static_cast<std::size_t>(length));
  // The skeleton may bring back capitals (a "0" looks like "O"): fold once more.
  return nameKey(out);
}

// Needs mutex_ held. The new map is built aside, so if the store throws, the old names and their
// age stay as they were.
void TakenNames::load(Store& store) {
  std::unordered_map<std::string, std::vector<std::string>> holders;
  // The board lists every player and resident; a little spare for those registering meanwhile.
  for (const Player& p : store.board(0, store.playerCount() + 1000))
    holders[nameSkeleton(p.name)].push_back(p.phoneId);
  holders_ = std::move(holders);
  loadedAt_ = std::chrono::steady_clock::now();
  loaded_ = true;
}

TakenNames::Claim TakenNames::claim(std::string_view name, const std::string& phoneId,
                                    Store& store) {
  // Worked out before the lock is taken, so ICU's work does not hold up other claims.
  const std::string skeleton = nameSkeleton(name);
  std::lock_guard lock(mutex_);
  if (!loaded_ || std::chrono::steady_clock::now() - loadedAt_ > kFreshFor) load(store);
  std::vector<std::string>& holders = holders_[skeleton];
  // One other holder is enough to refuse, even when this device is among the holders. A resident's
  // empty phone id differs from a device's, so residents' names are refused too.
  if (std::any_of(holders.begin(), holders.end(),
                  [&](const std::string& holder) { return holder != phoneId; }))
    return Claim::Taken;
  // Kept apart from Added so that the caller knows there is nothing to give back.
  if (!holders.empty()) return Claim::AlreadyHeld;
  holders.push_back(phoneId);
  return Claim::Added;
}

// Drops the device's every entry under the skeleton. It must therefore follow an Added claim only:
// after AlreadyHeld it would free a name the device held before.
void TakenNames::release(std::string_view name, const std::string& phoneId) {
  const std::string skeleton = nameSkeleton(name);
  std::lock_guard lock(mutex_);
  const auto it = holders_.find(skeleton);
  if (it == holders_.end()) return;
  std::erase(it->second, phoneId);
  if (it->second.empty()) holders_.erase(it);
}

}  // namespace tv::server
