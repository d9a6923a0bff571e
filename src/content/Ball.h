#pragma once
// The match ball "SoccerBall": a sphere body with its material, its rules (`ballStart`), its
// pick-up spawner and its shadow.
namespace tv {

class Scene;
class GameObject;
struct BallTuning;

GameObject& buildBall(Scene& scene, const BallTuning& t);
// Ties the ball to the bodies (BluePlayer1, BluePlayer2, RedPlayer1, RedPlayer2) once all exist.
void linkBallAndBodies(GameObject& ball, GameObject* const players[4]);

}  // namespace tv
