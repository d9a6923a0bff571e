#pragma once
// A bumper beside the older bodies' pitch, a 2D collider ("shooterLeft" on the left, any other
// name on the right) with a child sprite "New Sprite": the ball "Top" striking it is kicked back
// up and into play, the bumper sounds, shows red and rests for a second before it turns green.
#include "platform/component.h"
#include "platform/ui.h"

namespace tv {

class shooterShoot : public ComponentT<shooterShoot> {
 public:
  bool canShoot = true;
  Color greenColor{1.0f, 1.0f, 1.0f, 1.0f};
  Color redColor{1.0f, 0.0f, 0.0f, 1.0f};

  void start() override;
  void onCollisionEnter2D(const Collision2D& collision) override;

 private:
  void paint(const Color& c);
  Routine rest();
};

}  // namespace tv
