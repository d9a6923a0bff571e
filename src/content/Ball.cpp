// The ball: a Bullet sphere with its own material, its rules, its pick-up spawner and shadow.
#include <memory>

#include "ball/ballStart.h"
#include "content/Actors.h"
#include "content/GameScene.h"
#include "match/MainScript.h"
#include "platform/physics3d.h"
#include "platform/scene.h"
#include "powerups/powerUps_.h"

namespace tv {

GameObject& buildBall(Scene& scene, const SceneData& d) {
  GameObject& ball = scene.create("SoccerBall");
  ball.transform().setPosition({MainScript::kBallDropX, d.ballRadius, 0.0f});
  auto& rb = ball.addComponent<Rigidbody>();
  rb.setMass(d.ballMass);
  rb.drag = d.ballDrag;
  rb.angularDrag = d.ballAngularDrag;
  rb.interpolate = true;
  auto& sphere = ball.addComponent<SphereCollider>();
  sphere.radius = d.ballRadius;
  auto material = std::make_shared<PhysicMaterial>();
  material->bounciness = d.ballBounciness;
  material->dynamicFriction = material->staticFriction = d.ballFriction;
  sphere.material = material;
  GameObject& mesh = scene.create("SoccerBallMesh", &ball);
  auto& bs = ball.addComponent<ballStart>();
  bs.pmat = material;
  bs.ballMesh = &mesh;
  ball.addComponent<powerUps_>();
  GameObject& shadow = scene.create("SoccerBallShadow");
  bs._ballShadow = &shadow;
  return ball;
}

void linkBallAndBodies(GameObject& ball, GameObject* const players[4]) {
  auto* bs = ball.getComponent<ballStart>();
  bs->blue1 = players[0];
  bs->blue2 = players[1];
  bs->red1 = players[2];
  bs->red2 = players[3];
}

}  // namespace tv
