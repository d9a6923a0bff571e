#pragma once
// The fourteen pick-up templates of the power-up spawner: inactive objects drawn by colour with an
// icon of their effect, each with a trigger the ball flies through and its pick-up component.
namespace tv {

class Scene;
class GameObject;
class MainScript;

// Builds the templates, hands them to the spawner on the ball and gives the match controller the
// burst a taken pick-up leaves ("takenObj", made with the particle looks).
void buildPowerUps(Scene& scene, GameObject& ball, MainScript& main);

}  // namespace tv
