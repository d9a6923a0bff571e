/*
 * Slows the ball as it enters a side zone. Each side has two flags, one for the free first entry
 * and one for the rest; start() resets them, and only a slowed entry starts the rest routine.
 */
#include "olderbodies/areaEffector.h"

#include "platform/physics2d.h"
#include "platform/scene.h"

namespace tv {

namespace {
constexpr float kSlowDown = 3.6f;
constexpr double kRestSeconds = 1.0;
}  // namespace

void areaEffector::start() {
  rightEffect = leftEffect = true;
  rightFirstHit_inNewRound = leftFirstHit_inNewRound = false;
}

void areaEffector::onTriggerEnter2D(Collider2D& other) {
  Rigidbody2D* ball = other.attachedRigidbody();
  if (!ball || ball->gameObject().name() != "Top") return;
  const std::string& zone = gameObject().name();
  const bool right = zone == "areaEffectorRight";
  if (!right && zone != "areaEffectorLeft") return;
  // References, so the writes below change the members of the side that was entered.
  bool& acts = right ? rightEffect : leftEffect;
  bool& entered = right ? rightFirstHit_inNewRound : leftFirstHit_inNewRound;
  if (!acts) return;
  if (!entered) {
    entered = true;  // the kick-off roll into the zone keeps its speed
    return;
  }
  // A speed of 7.2 becomes 2; the direction stays.
  ball->setVelocity(ball->velocity() / kSlowDown);
  acts = false;
  startRoutine(rest(right));
}

Routine areaEffector::rest(bool right) {
  co_await WaitSeconds{kRestSeconds};
  (right ? rightEffect : leftEffect) = true;
}

}  // namespace tv
