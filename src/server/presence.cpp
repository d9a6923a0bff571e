/*
 * Counts the devices seen lately in each room. Each room keeps two views under its own mutex: the
 * last second of each device, and the devices of each second in time order. Noting a device
 * updates both, trims the oldest seconds and returns how many devices are left.
 */
#include "server/presence.h"

#include <functional>

namespace tv::server {

Presence::Presence(int rooms, std::size_t maxDevices) : maxDevices_(maxDevices) {
  // One more than asked for, so that a room's number is its index; room 0 is refused by note.
  for (int i = 0; i <= rooms; ++i) rooms_.push_back(std::make_unique<Room>());
}

void Presence::forgetBefore(Room& r, int64_t since) {
  // Whole seconds go at a time, and both views lose the same devices.
  while (!r.bySecond.empty() &&
         (r.bySecond.begin()->first < since || r.lastSeen.size() > maxDevices_)) {
    for (uint64_t device : r.bySecond.begin()->second) r.lastSeen.erase(device);
    r.bySecond.erase(r.bySecond.begin());
  }
}

int64_t Presence::note(const std::string& phoneId, int room, int64_t now, int64_t since) {
  if (room < 1 || room >= static_cast<int>(rooms_.size())) return 0;
  Room& r = *rooms_[static_cast<std::size_t>(room)];
  // A 64-bit digest stands for the device: two phone ids sharing one would count once.
  const uint64_t device = std::hash<std::string>{}(phoneId);
  std::lock_guard lock(r.mutex);
  auto [it, added] = r.lastSeen.try_emplace(device, now);
  // A device seen at 100 and again at 130 must leave second 100, or trimming that second would
  // forget it.
  if (!added && it->second != now) {
    auto old = r.bySecond.find(it->second);
    if (old != r.bySecond.end()) {
      old->second.erase(device);
      if (old->second.empty()) r.bySecond.erase(old);
    }
    it->second = now;
  }
  r.bySecond[now].insert(device);
  if (keepNoted_) r.noted[phoneId] = now;
  forgetBefore(r, since);
  return static_cast<int64_t>(r.lastSeen.size());
}

std::vector<Presence::Seen> Presence::takeNoted() {
  std::vector<Seen> out;
  for (std::size_t room = 1; room < rooms_.size(); ++room) {
    Room& r = *rooms_[room];
    std::unordered_map<std::string, int64_t> noted;
    {
      std::lock_guard lock(r.mutex);
      // Swapping keeps the lock short; the list is built outside it.
      noted.swap(r.noted);
    }
    for (auto& [phone, at] : noted) out.push_back(Seen{phone, static_cast<int>(room), at});
  }
  return out;
}

}  // namespace tv::server
