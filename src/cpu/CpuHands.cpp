/*
 * Carries out the computer players' presses and answers their small questions about the match. A
 * press looks up the control panel, calls the side's handler and then reports that handler's name
 * to the observer. No state is kept between calls, so pairing a hold with its release is up to the
 * caller.
 */
#include "cpu/CpuHands.h"

#include <cmath>

#include "match/StoredKeys.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "players/PlayerButtonControls.h"
#include "rules/MatchRules.h"

namespace tv::cpu {

namespace {

// Inactive objects are searched too, so a hidden panel still takes presses; a null result turns
// hold and release into no-ops that tell the observer nothing.
PlayerButtonControls* buttons(Scene& scene) {
  GameObject* panel = scene.findIncludingInactive("ControlButtonsPanel");
  return panel ? panel->getComponent<PlayerButtonControls>() : nullptr;
}

// Calling an empty std::function throws, so an unset observer is skipped.
void tell(const PressObserver& observer, std::string_view handler) {
  if (observer) observer(handler);
}

}  // namespace

// A failed lookup counts as far away. The limit itself is outside: offsets of 3 and 4 give 5,
// which is near, while exactly 5.5 is not.
bool nearBall(const GameObject* player, const GameObject* ball) {
  if (!player || !ball) return false;
  const Vec3 a = player->transform().position();
  const Vec3 b = ball->transform().position();
  return std::hypot(a.x - b.x, a.y - b.y) < kNearDistance;
}

void hold(Scene& scene, CpuSide side, const PressObserver& observer) {
  PlayerButtonControls* b = buttons(scene);
  if (!b) return;
  if (side == CpuSide::Blue) {
    b->twoplayersBlue_onebuttonmodeKickHold();
    tell(observer, "twoplayersBlue_onebuttonmodeKickHold");
  } else if (side == CpuSide::Red) {
    b->twoplayersRed_onebuttonmodeKickHold();
    tell(observer, "twoplayersRed_onebuttonmodeKickHold");
  }
}

void release(Scene& scene, CpuSide side, const PressObserver& observer) {
  PlayerButtonControls* b = buttons(scene);
  if (!b) return;
  if (side == CpuSide::Blue) {
    b->twoplayersBlue_onebuttonmodeKickRelease();
    tell(observer, "twoplayersBlue_onebuttonmodeKickRelease");
  } else if (side == CpuSide::Red) {
    b->twoplayersRed_onebuttonmodeKickRelease();
    tell(observer, "twoplayersRed_onebuttonmodeKickRelease");
  }
}

double randomSeconds(Engine& engine, float min, float max) {
  return static_cast<double>(engine.random().range(min, max));
}

double kickOffPressWait(Engine& engine, const Scene& scene, double classic) {
  const MatchRules* rules = matchRulesOf(scene);
  // Without SKILL no random number is drawn and the caller's own wait comes back unchanged.
  if (!rules || !rules->skill()) return classic;
  return randomSeconds(engine, rules->data.skill.cpuKickOffMin, rules->data.skill.cpuKickOffMax);
}

int isMultiplayer(Engine& engine) { return engine.prefs().get(keys::isMultiplayer_); }
int currentSide(Engine& engine) { return engine.prefs().get(keys::currentSide); }
int isThisTournamentMatch(Engine& engine) {
  return engine.prefs().get(keys::isThisTournamentMatch);
}
bool netVerified(Engine& engine) { return engine.prefs().get(keys::netStatus_) == "NetVerified"; }

}  // namespace tv::cpu
