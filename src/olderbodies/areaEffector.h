#pragma once
// A side zone beside the older bodies' pitch, on the 2D trigger "areaEffectorRight" or
// "areaEffectorLeft": the ball "Top" passes the first time it comes in; every later entry takes
// most of its speed away (divided by 3.6) and rests the zone for a second.
#include "platform/component.h"

namespace tv {

class areaEffector : public ComponentT<areaEffector> {
 public:
  bool rightEffect = true;  // the zone acts now
  bool leftEffect = true;
  bool rightFirstHit_inNewRound = false;  // the ball has entered the zone once already
  bool leftFirstHit_inNewRound = false;

  void start() override;
  void onTriggerEnter2D(Collider2D& other) override;

 private:
  Routine rest(bool right);
};

}  // namespace tv
