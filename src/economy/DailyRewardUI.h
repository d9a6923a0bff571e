#pragma once
// One day of the daily-reward panel: its number, its prize, and a background that shows whether
// it can be claimed now or was claimed already.
#include <string>

#include "platform/component.h"
#include "platform/math.h"

namespace tv {

class GameObject;

class DailyRewardUI : public ComponentT<DailyRewardUI> {
 public:
  GameObject* txtDay = nullptr;         // label
  GameObject* txtReward = nullptr;      // label
  GameObject* imgBackground = nullptr;  // a panel drawn in a colour
  GameObject* imgClaimed = nullptr;     // a mark shown over a claimed day
  int day = 0;
  int reward = 0;
  bool isClaimed = false;
  bool isAvailable = false;
  Vec4 availableColor{1.0f};
  Vec4 claimedColor{1.0f};

  // A copy of the entry template still names the template's parts: it takes its own parts of
  // the same names.
  void awake() override;
  void Refresh();

 private:
  void takeOwnParts();
};

// "01:02:03": whole hours, minutes and seconds of a span (none below zero), two digits each.
std::string hoursMinutesSeconds(double seconds);

}  // namespace tv
