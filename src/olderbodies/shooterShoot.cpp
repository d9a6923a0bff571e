/*
 * Answers a hit by the ball with sound, a push and a colour, all gated by canShoot. The collision
 * clears that flag and starts rest(), which sets it again.
 */
#include "olderbodies/shooterShoot.h"

#include "platform/physics2d.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "presentation/effectController.h"

namespace tv {

namespace {
constexpr Vec2 kKickFromLeft{260.0f, 350.0f};
constexpr int kSoundCopies = 4;  // four copies at once: the bumper's bang is loud
constexpr double kRestSeconds = 1.0;
}  // namespace

void shooterShoot::start() {
  canShoot = true;
  paint(greenColor);
}

void shooterShoot::onCollisionEnter2D(const Collision2D& collision) {
  if (!canShoot || !collision.gameObject || collision.gameObject->name() != "Top") return;
  if (GameObject* source = scene().find("effectSource"))
    if (auto* fx = source->getComponent<effectController>())
      for (int i = 0; i < kSoundCopies; ++i) fx->PotayaCarpma();
  // The bumper still sounds and rests when the collision brings no rigid body; just the push is
  // left out.
  if (Rigidbody2D* ball = collision.rigidbody) {
    const bool left = gameObject().name() == "shooterLeft";
    // The right bumper mirrors only x: (-260, 350).
    ball->addForce(left ? kKickFromLeft : Vec2(-kKickFromLeft.x, kKickFromLeft.y));
  }
  paint(redColor);
  canShoot = false;
  startRoutine(rest());
}

Routine shooterShoot::rest() {
  co_await WaitSeconds{kRestSeconds};
  paint(greenColor);
  canShoot = true;
}

void shooterShoot::paint(const Color& c) {
  Transform* sprite = transform().find("New Sprite");
  // Without the child sprite the bumper works on, only uncoloured.
  if (!sprite) return;
  if (auto* r = sprite->gameObject().getComponent<MeshRenderer>()) r->material.color = c;
}

}  // namespace tv
