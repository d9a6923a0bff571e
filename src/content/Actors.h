#pragma once
// Builders of the scene's moving parts: the ball and the four player bodies.
#include "content/BallTuning.h"
#include "content/BodyTuning.h"

namespace tv {

class Scene;
class GameObject;

GameObject& buildBall(Scene& scene, const BallTuning& t);
// Body index 0..3: BluePlayer1, BluePlayer2, RedPlayer1, RedPlayer2.
GameObject& buildBody(Scene& scene, const BodyTuning& tuning, int index);
// Ties the ball and the bodies to each other once all exist.
void linkBallAndBodies(GameObject& ball, GameObject* const players[4]);

}  // namespace tv
