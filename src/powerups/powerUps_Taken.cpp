/*
 * Turns a ball flying through a pick-up into a timed effect. A trigger hit first makes sure the
 * match and the effect runner are known, then checks that the match has power-ups on and that the
 * collider is the ball, and gives the sound and the burst. Next the colour word and the object
 * name together choose one call on the runner, aimed by the side that touched the ball last. Only
 * a known pair removes the pick-up and reports its kind.
 */
#include "powerups/powerUps_Taken.h"

#include <string_view>

#include "platform/physics3d.h"
#include "platform/scene.h"
#include "powerups/powerUps_.h"
#include "presentation/effectController.h"
#include "rules/Match.h"

namespace tv {

namespace {

// The side number of a "blue" or "red" last touch, -1 for none; its opponent, -1 for none.
int32_t sideOf(std::string_view lastHit) {
  return lastHit == "blue" ? powerUps_::kBlue : lastHit == "red" ? powerUps_::kRed : -1;
}
int32_t otherSide(int32_t side) {
  return side == powerUps_::kBlue  ? powerUps_::kRed
         : side == powerUps_::kRed ? powerUps_::kBlue
                                   : -1;
}

}  // namespace

void powerUps_Taken::start() { findPartners(); }

void powerUps_Taken::findPartners() {
  // Each lookup runs only while its pointer is null, so repeated calls cost little once both are
  // found, and a partner not found yet is looked for again next time.
  if (!m)
    if (GameObject* o = scene().find("MainObj")) m = o->getComponent<Match>();
  if (!u)
    if (GameObject* o = scene().find("SoccerBall")) u = o->getComponent<powerUps_>();
}

void powerUps_Taken::onTriggerEnter(Collider& other) {
  findPartners();  // a pick-up placed this frame may meet the ball before its first frame
  if (!m || !u || !m->powerUps || other.gameObject().name() != "SoccerBall") return;

  if (GameObject* fx = scene().findWithTag("effectSource"))
    if (auto* sounds = fx->getComponent<effectController>()) sounds->playPopTake();
  if (m->takenObj) {
    GameObject& burst = scene().instantiate(*m->takenObj, other.gameObject().transform().position(),
                                            identityQuat());
    burst.setActive(true);
  }

  // On false the pick-up stays active, so a later pass of the ball tries it again.
  if (!applyEffect()) return;
  // Copied before the object is destroyed, because the report below still needs the name.
  const std::string kind = gameObject().name();
  // Out of the physics world at once, so nothing takes it twice before it is gone.
  gameObject().setActive(false);
  scene().destroy(gameObject());
  if (u->pickUpTaken) u->pickUpTaken(kind);
}

bool powerUps_Taken::applyEffect() {
  const std::string& name = gameObject().name();
  // With lastHit "blue", side is 1 and other is 0: a green opponent freeze calls PlayerFreeze(0),
  // a red own freeze PlayerFreeze(1). With no touch yet both are -1.
  const int32_t side = sideOf(u->lastHit);
  const int32_t other = otherSide(side);
  // A side-dependent kind does nothing while no side has touched the ball.
  auto forSide = [](int32_t team, auto&& effect) {
    if (team != -1) effect(team);
  };
  if (thisPowerUp == "yellow") {
    if (name == "YELLOWpowerupballBiggerObj") {
      u->ballBig();
    } else if (name == "YELLOWpowerupballSmallerObj") {
      u->ballSmall();
    } else {
      return false;
    }
    return true;
  }
  if (thisPowerUp == "green") {
    if (name == "GREENpowerupHeadOwnIncrease") {
      forSide(side, [&](int32_t t) { u->PlayerHeadIncrease(t); });
    } else if (name == "GREENpowerupHeadOppDecrease") {
      forSide(other, [&](int32_t t) { u->PlayerHeadDecrease(t); });
    } else if (name == "GREENpowerupPlayerJumpIncrease") {
      forSide(side, [&](int32_t t) { u->PlayerJumpIncrease(t); });
    } else if (name == "GREENpowerupPlayerOppFreeze") {
      forSide(other, [&](int32_t t) { u->PlayerFreeze(t); });
    } else if (name != "GREENpowerupBasketSmaller" && name != "GREENpowerupBasketOwnDecrease" &&
               name != "GREENpowerupBasketOppIncrease") {
      return false;
    }
    // The basket names start no effect here but count as known, so those pick-ups are still
    // removed and reported.
    return true;
  }
  if (thisPowerUp == "red") {
    if (name == "REDpowerupHeadOppIncrease") {
      forSide(side, [&](int32_t t) { u->PlayerHeadIncrease(t); });
    } else if (name == "REDpowerupHeadOwnDecrease") {
      forSide(side, [&](int32_t t) { u->PlayerHeadDecrease(t); });
    } else if (name == "REDpowerupPlayerJumpDecrease") {
      forSide(side, [&](int32_t t) { u->PlayerJumpDecrease(t); });
    } else if (name == "REDpowerupPlayerOwnFreeze") {
      forSide(side, [&](int32_t t) { u->PlayerFreeze(t); });
    } else if (name != "REDpowerupBasketBigger" && name != "REDpowerupBasketOppDecrease" &&
               name != "REDpowerupBasketOwnIncrease") {
      return false;
    }
    return true;
  }
  return false;
}

}  // namespace tv
