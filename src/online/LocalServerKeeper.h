#pragma once
// The game's own server for play on one machine: when the game server is the loopback default
// and the first probe finds nobody there, trelvado-server is started beside the game on a store
// file in the player's data folder, and stopped when the game ends. A configured address is
// used as it is.
#include <memory>
#include <string>

#include "platform/component.h"

namespace tv {

class ChildProgram;

class LocalServerKeeper : public ComponentT<LocalServerKeeper> {
 public:
  // Set from the settings (applyOnlineSettings); an empty program never starts anything.
  std::string program;
  std::string store;
  std::string listen = "127.0.0.1:8470";
  int hashOffset = 0;
  bool allowed = false;  // the server address is the loopback default

  void start() override;
  void onDestroy() override;
  bool started() const { return child_ != nullptr; }

 private:
  void offlineSeen();
  std::shared_ptr<ChildProgram> child_;
  bool tried_ = false;
};

}  // namespace tv
