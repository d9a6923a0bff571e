#include "content/Bodies.h"

#include <memory>
#include <string>
#include <unordered_map>

#include "content/BodyTuning.h"
#include "content/GameScene.h"
#include "content/SceneData.h"
#include "match/MainScript.h"
#include "platform/physics3d.h"
#include "platform/scene.h"
#include "players/CheckOnGorund.h"
#include "players/PlayerController2.h"

namespace tv {

namespace {

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// The kind flags of a part's sensor follow from its name; only the lower legs are feet.
void addSensor(GameObject& part, const std::string& partName) {
  auto& sensor = part.addComponent<CheckOnGorund>();
  const std::string side = contains(partName, "_Left")    ? "Left"
                           : contains(partName, "_Right") ? "Right"
                                                          : "";
  if (contains(partName, "LowerLeg")) {
    sensor.isThisLeg = true;
    sensor.thisLegName = side;
  } else if (contains(partName, "Arm")) {
    sensor.isThisArm = true;
    sensor.thisArmName = side;
  } else if (partName == "Spine") {
    sensor.isThisSpine = true;
  } else if (partName == "Head") {
    sensor.isThisHead = true;
  }
}

// A puff left where a kick landed; copies of it go away by themselves.
GameObject& hitSmokeTemplate(Scene& scene) {
  if (GameObject* existing = scene.findIncludingInactive("hitSmoke")) return *existing;
  GameObject& smoke = scene.create("hitSmoke");
  smoke.setActive(false);
  return smoke;
}

}  // namespace

GameObject& buildBody(Scene& scene, const BodyTuning& tuning, int index) {
  const std::string body = kBodyNames[index];
  const bool blue = index < 2;
  const bool goalkeeper = index % 2 == 0;
  // Blue kicks with the right leg, red with the left. Red's rig is blue's mirrored across the
  // pitch, as if it faced the other way: its left leg stands on the same side as blue's right one,
  // so both kicking legs meet the ball the kick-offs drop at x = 0.23.
  const std::string kickingPart = blue ? "LowerLeg_Right" : "LowerLeg_Left";
  const auto rig = [blue](Vec3 v) { return blue ? v : Vec3(-v.x, v.y, v.z); };

  GameObject& root = scene.create(body);
  root.setTag(kBodyTags[index]);
  const Vec3 spots[4] = {MainScript::kBluePlayer1Spot, MainScript::kBluePlayer2Spot,
                         MainScript::kRedPlayer1Spot, MainScript::kRedPlayer2Spot};
  root.transform().setPosition(spots[index]);
  GameObject& smoke = hitSmokeTemplate(scene);

  auto material = std::make_shared<PhysicMaterial>();
  material->bounciness = tuning.partBounciness;
  material->bounceCombine = tuning.partBounceCombine;
  std::unordered_map<std::string, Rigidbody*> bodies;
  std::vector<GameObject*> parts;
  GameObject* shooterLeg = nullptr;
  for (const BodyPartData& p : tuning.parts) {
    // The main body is the root itself; every other part is a child with a body of its own.
    // A child part stands at its box's centre, so its centre of mass is where its block is.
    GameObject* part = &root;
    if (!p.parent.empty()) {
      const std::string name = p.part == "Head" ? "Head_jnt" : body + p.part + "_jnt";
      part = &scene.create(name, &root);
      part->setTag(kBodyTags[index]);
      part->transform().setLocalPosition(rig(p.center));
      parts.push_back(part);
    }
    auto& rb = part->addComponent<Rigidbody>();
    rb.setMass(p.mass);
    rb.interpolate = true;
    rb.angularDrag = tuning.angularDrag;
    // The game is played in the y-z plane: parts turn about x only, so a body never rolls over
    // sideways off the pitch.
    rb.freezeRotationY = rb.freezeRotationZ = tuning.planar;
    rb.freezePositionX = tuning.planar;
    // A body's own blocks never collide with each other: the joints keep them in place, and the
    // kicking leg swings up past the pelvis.
    rb.setCollisionGroup(index + 1);
    auto& box = part->addComponent<BoxCollider>();
    box.size = p.size;
    box.material = material;
    if (p.parent.empty()) box.center = rig(p.center);
    bodies[p.part] = &rb;
    if (!p.parent.empty()) {
      auto& joint = part->addComponent<CharacterJoint>();
      joint.connectedBody = bodies.at(p.parent);
      joint.anchor = rig(p.anchor - p.center);
      joint.axis = Vec3(1.0f, 0.0f, 0.0f);  // legs and arms swing about x, along the pitch
      joint.swingAxis = Vec3(0.0f, 1.0f, 0.0f);
      joint.lowTwistLimit.limit = p.twist.x;
      joint.highTwistLimit.limit = p.twist.y;
      joint.swing1Limit.limit = p.swing1;
      joint.swing2Limit.limit = p.swing2;
      if (p.part == kickingPart) {
        // A rising twist swings the foot towards the goal the body attacks.
        joint.axis = Vec3(blue ? -1.0f : 1.0f, 0.0f, 0.0f);
        joint.lowTwistLimit.limit = tuning.kickLegRestTwist.x;
        joint.highTwistLimit.limit = tuning.kickLegRestTwist.y;
        joint.swing1Limit.limit = tuning.kickLegSwing1;
        joint.swing2Limit.limit = tuning.kickLegSwing2;
        joint.limitErp = tuning.kickLegErp;
        joint.limitCfm = tuning.kickLegCfm;
        shooterLeg = part;
      }
    }
    addSensor(*part, p.part);
    auto& sensor = part->require<CheckOnGorund>();
    sensor.hitSmokeObj = &smoke;
    sensor.hitSmokeSeconds = tuning.hitSmokeSeconds;
  }

  GameObject& shadow = scene.create("playerShadow_", &root);
  shadow.transform().setLocalPosition(Vec3(0.0f, 0.01f - spots[index].y, 0.0f));

  auto& pc = root.addComponent<PlayerController2>();
  pc.physicsParts_ = parts;
  pc.partsMassValue.assign(parts.size(), 0.0f);
  pc.shooterLeg = shooterLeg;
  pc.Top_ = scene.find("SoccerBall");
  pc.ziplama_factor = goalkeeper ? tuning.ziplamaFactorGoalkeeper : tuning.ziplamaFactorStriker;
  pc.ziplama_factorGK_ = tuning.ziplamaFactorGK;
  pc.balanceUpLimits = tuning.balanceUpLimits;
  pc.balanceDownLimits = tuning.balanceDownLimits;
  pc.transformPower = tuning.transformPower;
  pc.spammingBalanceForce = tuning.spammingBalanceForce;
  pc.shadowProjectorFollowVector = tuning.shadowProjectorFollowVector;
  pc.tekmeYemeFactor = tuning.tekmeYemeFactor;
  pc.kafaHeadShotTorq = tuning.kafaHeadShotTorq;
  pc.centerOffMass_ = tuning.centerOffMass;
  pc.massMultiplier = tuning.massMultiplier;
  return root;
}

}  // namespace tv
