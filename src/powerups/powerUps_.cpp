#include "powerups/powerUps_.h"

#include "platform/scene.h"

namespace tv {

bool powerUps_::invoke(std::string_view op) {
  return invokeFrom<powerUps_>(*this, op,
                               {{"fullReset", &powerUps_::fullReset},
                                {"stoppowerUpSpawn", &powerUps_::stoppowerUpSpawn},
                                {"startpowerUpSpawn", &powerUps_::startpowerUpSpawn},
                                {"deleteCurrentPowerUps", &powerUps_::deleteCurrentPowerUps}});
}

void powerUps_::fullReset() {
  // No pick-up has an effect yet: nothing runs that could be cancelled.
}

void powerUps_::stoppowerUpSpawn() {
  spawning = false;
  stopRoutine("powerUpSpawn");
}

void powerUps_::startpowerUpSpawn() { spawning = true; }

void powerUps_::deleteCurrentPowerUps() {
  for (GameObject* p : spawned)
    if (p && !p->destroyed()) scene().destroy(*p);
  spawned.clear();
}

}  // namespace tv
