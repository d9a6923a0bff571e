#pragma once
// Who is in each room, kept in memory: a request notes its device and reads the room's count
// without a write to the store. A device counts from its last request in the room for the
// window the caller asks about; devices older than every window asked about are forgotten, so
// memory follows the devices present, not the requests made. Safe from any thread.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tv::server {

class Presence {
 public:
  // Rooms 1..rooms; past `maxDevices` in one room the longest-absent devices are forgotten first.
  explicit Presence(int rooms, std::size_t maxDevices = 4'000'000);

  // Notes the device in the room at `now`, then counts the room's devices seen since `since`.
  // An unknown room counts 0.
  int64_t note(const std::string& phoneId, int room, int64_t now, int64_t since);

  struct Seen {
    std::string phoneId;
    int room = 0;
    int64_t at = 0;
  };
  // With `keepNoted`, every device noted since the last call, once each with its latest time:
  // what a store shared by several servers writes out in one statement.
  void keepNoted(bool keep) { keepNoted_ = keep; }
  std::vector<Seen> takeNoted();

 private:
  struct Room {
    std::mutex mutex;
    std::unordered_map<uint64_t, int64_t> lastSeen;            // device -> second
    std::map<int64_t, std::unordered_set<uint64_t>> bySecond;  // second -> devices
    std::unordered_map<std::string, int64_t> noted;
  };
  void forgetBefore(Room& r, int64_t since);

  std::vector<std::unique_ptr<Room>> rooms_;
  std::size_t maxDevices_;
  bool keepNoted_ = false;
};

}  // namespace tv::server
