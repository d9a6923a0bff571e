#pragma once
// The device check every game request passes: the hash is the 32-character window of
// MD5(id) + MD5(reverse(id)) at the shared offset, where id is the phone id before registration
// and "<user id>_<phone id>" after it. A request whose user id belongs to another device, or
// whose hash is not its identity's, is refused. Checks that name a player pass the guessing
// throttle first: a locked player or address is refused without a check.
#include <optional>
#include <string>
#include <string_view>

#include "server/Store.h"
#include "server/rate_limit.h"

namespace tv::server {

// What a check of a player's identity found: `Locked` when the throttle refused to make it.
enum class Check { Passed, Failed, Locked };

struct PhoneCheck {
  Check outcome = Check::Failed;
  std::string phoneId;  // the player's phone id when it passed
};

class Identity {
 public:
  Identity(Store& store, int hashOffset, GuessThrottle::Limits limits = {});

  // The phone id's own hash (a device before registration).
  bool phoneHash(const std::string& phoneId, const std::string& hash) const;
  // The registered player `userId` belongs to `phoneId` and `hash` is its identity's; asked by
  // the client at `address`.
  Check registered(int64_t userId, const std::string& phoneId, const std::string& hash,
                   std::string_view address);
  // The same for requests that carry no phone id: the player's phone id when the hash is the
  // one of the player's identity.
  PhoneCheck registeredPhone(int64_t userId, const std::string& hash, std::string_view address);
  // The device that registered `userId` from `address` plays through locks set by guesses from
  // elsewhere, as after a passed check.
  void trust(int64_t userId, std::string_view address) { throttle_.passed(userId, address); }
  // A device by either identity: its phone hash, or the hash of one of its players. The phone
  // hash follows from the phone id and tells nothing; a player's hash is a guess at its phone id,
  // so that path is throttled per address (and by the player's lock once it is found).
  Check device(const std::string& phoneId, const std::string& hash, std::string_view address);

  // The hash of an identity string at this server's offset.
  std::string hashOf(const std::string& id) const;

  // The one-way key under which a device's phone hash is kept (SHA-256, hex).
  static std::string hashKey(const std::string& hash);

 private:
  bool matches(const std::string& id, const std::string& hash) const;
  // A player's phone id ("" for a resident, nothing for no player). Kept per thread: a player's
  // phone id never changes.
  std::optional<std::string> phoneOf(int64_t userId) const;

  Store& store_;
  int offset_;
  GuessThrottle throttle_;
};

// A phone id as the game draws it: digits only, at most 20 of them.
bool isPhoneId(const std::string& text);
// A server id: a decimal number from 1, no sign, no leading zero.
std::optional<int64_t> parseId(const std::string& text);

}  // namespace tv::server
