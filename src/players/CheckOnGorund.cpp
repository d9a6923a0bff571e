/*
 * Turns collisions of one body part into foot flags on its PlayerController2, and into sounds,
 * smoke and kick notices to Match. link, run from both awake and start, finds the objects the
 * callbacks rely on. Enter handles landings and kicks, while stay and exit only keep the foot flag
 * current. Without a controller the callbacks do nothing.
 */
#include "players/CheckOnGorund.h"

#include "platform/physics3d.h"
#include "platform/scene.h"
#include "players/PlayerController2.h"
#include "presentation/effectController.h"
#include "rules/Match.h"

namespace tv {

namespace {

// Any other tag gives null, so link finds no body for that part by its tag.
const char* bodyOfTag(const std::string& tag) {
  if (tag == "player1_2") return "BluePlayer2";
  if (tag == "player1_1") return "BluePlayer1";
  if (tag == "player2_2") return "RedPlayer2";
  if (tag == "player2_1") return "RedPlayer1";
  return nullptr;
}

PlayerController2* controllerOf(GameObject* body) {
  return body ? body->getComponent<PlayerController2>() : nullptr;
}

effectController* effects(Scene& scene) {
  GameObject* o = scene.findWithTag("effectSource");
  return o ? o->getComponent<effectController>() : nullptr;
}

}  // namespace

void CheckOnGorund::awake() { link(); }
void CheckOnGorund::start() { link(); }

// Fills only what is still null, so the second call completes the first and references set
// beforehand are kept.
void CheckOnGorund::link() {
  Scene& s = scene();
  if (!m)
    if (GameObject* mainObj = s.findIncludingInactive("MainObj"))
      m = mainObj->getComponent<Match>();
  if (!thisParent)
    if (const char* body = bodyOfTag(gameObject().tag()))
      thisParent = s.findIncludingInactive(body);
  if (thisParent) {
    if (!pc) pc = thisParent->getComponent<PlayerController2>();
    if (!r) r = thisParent->getComponent<Rigidbody>();
  }
  if (!blue1) blue1 = s.findIncludingInactive("BluePlayer1");
  if (!blue2) blue2 = s.findIncludingInactive("BluePlayer2");
  if (!red1) red1 = s.findIncludingInactive("RedPlayer1");
  if (!red2) red2 = s.findIncludingInactive("RedPlayer2");
  if (!hitSmokeObj) hitSmokeObj = s.findIncludingInactive("hitSmoke");
}

// Callers check pc first. A leg name other than "Left" or "Right" changes nothing.
void CheckOnGorund::setFoot(bool onGround) {
  if (thisLegName == "Left")
    pc->leftLegOnGround = onGround;
  else if (thisLegName == "Right")
    pc->rightLegOnGround = onGround;
}

void CheckOnGorund::onCollisionEnter(const Collision& c) {
  if (!pc || !c.gameObject) return;  // a part without a body tag senses nothing
  const GameObject& other = *c.gameObject;

  if (other.tag() == "Ground" && isThisLeg) {
    setFoot(true);
    pc->balanceFlagFuncChanger();
    // A one-shot: clearing the flag here means the landing sound plays for the first foot down and
    // not again until the flag is set anew.
    if (pc->isOnGroundCertainlyFlag) {
      pc->isOnGroundCertainlyFlag = false;
      pc->isOnGroundCertainly = true;
      if (effectController* fx = effects(scene())) fx->playJumpDown();
    }
  }

  if (m && opponentKick(other)) {
    if (effectController* fx = effects(scene())) fx->playPunch();
    hitSmoke(c);
    pc->shootSoundFuncChanger();
    m->kickFlagFuncChanger();
  }

  if (m && pc->FriendlyFireTekme && friendKick(other)) {
    if (effectController* fx = effects(scene())) fx->playPunch();
    pc->shootFriendSoundFuncChanger();
    m->kickFriendFlagFuncChanger();
  }
}

// This part is the one struck and other is the kicking leg: blue counts with the right lower leg,
// red with the left. A part tagged player2_1 touched by BluePlayer2LowerLeg_Right_jnt makes blue2
// the kicker, who must be shooting at that moment. m is used unchecked, so the caller tests it.
bool CheckOnGorund::opponentKick(const GameObject& other) const {
  const std::string& tag = gameObject().tag();
  const bool red = tag == "player2_1" || tag == "player2_2";
  const bool blue = tag == "player1_1" || tag == "player1_2";
  GameObject* kicker = nullptr;
  if (red) {
    if (other.name() == "BluePlayer2LowerLeg_Right_jnt")
      kicker = blue2;
    else if (other.name() == "BluePlayer1LowerLeg_Right_jnt")
      kicker = blue1;
  } else if (blue) {
    if (other.name() == "RedPlayer2LowerLeg_Left_jnt")
      kicker = red2;
    else if (other.name() == "RedPlayer1LowerLeg_Left_jnt")
      kicker = red1;
  }
  const PlayerController2* k = controllerOf(kicker);
  return k && k->isShootingNow && pc->kickSoundEnableFlag && m->kickFlagEnable;
}

bool CheckOnGorund::friendKick(const GameObject& other) const {
  struct Row {
    const char* tag;
    const char* leg;
    GameObject* kicker;
    // True when the struck player is further along the kicker's side's direction, +z for blue and
    // -z for red. With blue1 at z 3 and blue2 at z 1, blue2 can hit blue1 but not the reverse;
    // equal positions never count.
    bool ahead;
  };
  auto z = [](GameObject* o) { return o ? o->transform().position().z : 0.0f; };
  const Row rows[4] = {
      {"player1_1", "BluePlayer2LowerLeg_Right_jnt", blue2, z(blue1) > z(blue2)},
      {"player1_2", "BluePlayer1LowerLeg_Right_jnt", blue1, z(blue2) > z(blue1)},
      {"player2_1", "RedPlayer2LowerLeg_Left_jnt", red2, z(red2) > z(red1)},
      {"player2_2", "RedPlayer1LowerLeg_Left_jnt", red1, z(red1) > z(red2)},
  };
  for (const Row& row : rows) {
    if (gameObject().tag() != row.tag || other.name() != row.leg) continue;
    const PlayerController2* k = controllerOf(row.kicker);
    return k && k->isShootingNow && row.ahead && pc->kickFriendSoundEnableFlag &&
           m->kickFriendFlagEnable;
  }
  return false;
}

void CheckOnGorund::hitSmoke(const Collision& c) {
  if (!hitSmokeObj || c.contacts.empty()) return;
  GameObject& smoke = scene().instantiate(*hitSmokeObj, c.contacts[0].point, identityQuat());
  // The template may be inactive, as link's search allows, so the copy is switched on explicitly.
  smoke.setActive(true);
  scene().destroy(smoke, hitSmokeSeconds);
}

void CheckOnGorund::onCollisionStay(const Collision& c) {
  // Restores the flag when the foot leaves one ground object while still resting on another, since
  // exit clears it regardless.
  if (pc && isThisLeg && c.gameObject && c.gameObject->tag() == "Ground") setFoot(true);
}

void CheckOnGorund::onCollisionExit(const Collision& c) {
  if (pc && isThisLeg && c.gameObject && c.gameObject->tag() == "Ground") setFoot(false);
}

}  // namespace tv
