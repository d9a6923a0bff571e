#pragma once
// Tells the player, on screen and once each, what went wrong with the store of their progress: a
// second game on the same folder, a folder that can only be read, no place to keep anything, a
// damaged store set aside, or changes that cannot be written now (a full disk). The log and the
// terminal carry the technical lines; this says what it means for the player's progress.
#include <deque>
#include <set>
#include <string>

#include "platform/component.h"
#include "platform/prefs.h"

namespace tv {

class GameObject;

class StoreNotice : public ComponentT<StoreNotice> {
 public:
  GameObject* panel = nullptr;  // the banner, hidden between notices
  GameObject* text = nullptr;   // its label
  float showSeconds = 9.0f;     // real seconds a notice stays up unless it is tapped away

  void update() override;
  bool invoke(std::string_view operation) override;
  // The banner's own button: the player has read it.
  void storeNoticeClose();

  // What a player reads for a trouble of the store.
  static std::string message(const PrefsTrouble& trouble);
  // The notice on screen now; empty when none.
  const std::string& showing() const { return showing_; }

 private:
  Routine showFor(double seconds);
  Routine hideAfterFade();
  size_t seen_ = 0;                    // troubles of the store looked at so far
  std::set<PrefsTrouble::Kind> said_;  // each kind is said once a launch
  std::deque<std::string> waiting_;    // notices after the one showing
  std::string showing_;
};

}  // namespace tv
