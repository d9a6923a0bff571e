// The four player bodies: jointed stacks of blocks, each part carrying its body's tag.
#include <string>
#include <unordered_map>

#include "content/Actors.h"
#include "content/GameScene.h"
#include "match/MainScript.h"
#include "platform/physics3d.h"
#include "platform/scene.h"
#include "players/PlayerController2.h"

namespace tv {

GameObject& buildBody(Scene& scene, const SceneData& d, int index) {
  const std::string body = kBodyNames[index];
  GameObject& root = scene.create(body);
  root.setTag(kBodyTags[index]);
  const Vec3 spots[4] = {MainScript::kBluePlayer1Spot, MainScript::kBluePlayer2Spot,
                         MainScript::kRedPlayer1Spot, MainScript::kRedPlayer2Spot};
  root.transform().setPosition(spots[index]);

  std::unordered_map<std::string, Rigidbody*> bodies;
  for (const BodyPartData& p : d.bodyParts) {
    // The main body is the root itself; every other part is a child with a body of its own.
    // A child part stands at its box's centre, so its centre of mass is where its block is.
    GameObject* part = &root;
    if (!p.parent.empty()) {
      const std::string name = p.part == "Head" ? "Head_jnt" : body + p.part + "_jnt";
      part = &scene.create(name, &root);
      part->setTag(kBodyTags[index]);
      part->transform().setLocalPosition(p.center);
    }
    auto& rb = part->addComponent<Rigidbody>();
    rb.setMass(p.mass);
    rb.interpolate = true;
    auto& box = part->addComponent<BoxCollider>();
    box.size = p.size;
    if (p.parent.empty()) box.center = p.center;
    bodies[p.part] = &rb;
    if (!p.parent.empty()) {
      auto& joint = part->addComponent<CharacterJoint>();
      joint.connectedBody = bodies.at(p.parent);
      joint.anchor = p.anchor - p.center;
      joint.axis = Vec3(1.0f, 0.0f, 0.0f);  // legs and arms swing about x, along the pitch
      joint.swingAxis = Vec3(0.0f, 1.0f, 0.0f);
      joint.lowTwistLimit.limit = p.twist.x;
      joint.highTwistLimit.limit = p.twist.y;
      joint.swing1Limit.limit = p.swing1;
      joint.swing2Limit.limit = p.swing2;
    }
  }
  root.addComponent<PlayerController2>();
  return root;
}

}  // namespace tv
