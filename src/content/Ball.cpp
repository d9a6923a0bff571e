#include "content/Ball.h"

#include <memory>

#include "ball/ballStart.h"
#include "content/BallTuning.h"
#include "content/GameScene.h"
#include "match/MainScript.h"
#include "platform/physics3d.h"
#include "platform/scene.h"
#include "powerups/powerUps_.h"

namespace tv {

GameObject& buildBall(Scene& scene, const BallTuning& t) {
  GameObject& ball = scene.create("SoccerBall");
  ball.transform().setPosition({MainScript::kBallDropX, t.radius, 0.0f});
  auto& rb = ball.addComponent<Rigidbody>();
  rb.setMass(t.gamePlayMass);
  rb.drag = t.drag;
  rb.angularDrag = t.angularDrag;
  rb.interpolate = true;
  // The ball keeps its sideways freedom (the walls keep it in play): held to the players' plane,
  // the computer lost almost every match against a player who never pressed.
  rb.continuousCollision = t.continuousCollision;
  // The ball's normal size is the spawner's normal scale; the collider is sized so the ball in
  // play keeps the radius of the tuning, and a scale effect makes it a bigger or smaller ball.
  const Vec3 normal = ball.addComponent<powerUps_>().BallnormalVector3;
  ball.transform().setLocalScale(normal);
  auto& sphere = ball.addComponent<SphereCollider>();
  sphere.radius = t.radius / normal.x;
  auto material = std::make_shared<PhysicMaterial>();
  material->bounciness = t.bounciness;
  material->dynamicFriction = material->staticFriction = t.friction;
  material->bounceCombine = t.bounceCombine;
  material->frictionCombine = t.frictionCombine;
  sphere.material = material;
  GameObject& mesh = scene.create("SoccerBallMesh", &ball);
  auto& bs = ball.addComponent<ballStart>();
  bs.pmat = material;
  bs.ballMesh = &mesh;
  bs.ballStartMass = t.startMass;
  bs.ballGamePlayMass = t.gamePlayMass;
  bs.externalEffectsStriker = t.externalEffectsStriker;
  bs.gkCritShootVector = t.gkCritShootVector;
  bs.strikerCritShootVector = t.strikerCritShootVector;
  bs.minBallZVelo = t.minBallZVelo;
  bs.kafaPunchForce = t.kafaPunchForce;
  GameObject& shadow = scene.create("SoccerBallShadow");
  bs._ballShadow = &shadow;
  return ball;
}

void linkBallAndBodies(GameObject& ball, GameObject* const players[4]) {
  auto& bs = ball.require<ballStart>();
  bs.blue1 = players[0];
  bs.blue2 = players[1];
  bs.red1 = players[2];
  bs.red2 = players[3];
}

}  // namespace tv
