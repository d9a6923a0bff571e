#include "powerups/powerUps_.h"

#include <array>

#include "ball/ballStart.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics3d.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "players/PlayerController2.h"
#include "presentation/effectController.h"

namespace tv {

namespace {

// Colours as the spawner draws them.
constexpr int32_t kColourYellow = 0, kColourRed = 1, kColourGreen = 2;
constexpr int kYellowKinds = 2, kSideKinds = 6;

// Pick-ups float in the players' plane, within reach of a header or a lob.
constexpr float kSpawnX = 0.2f;
constexpr float kSpawnLowY = 1.0f, kSpawnHighY = 7.0f;
constexpr float kSpawnFarZ = 7.0f;
constexpr float kSpawnLowSeconds = 4.0f, kSpawnHighSeconds = 12.0f;
// With spacing on, a new position is drawn again while it lies this close to the last one.
constexpr float kSpawnSpacing = 5.0f;
constexpr int kSpacingDraws = 64;  // plenty: even from the middle a third of the area lies farther

// Stopping a name stops it for both sides: each routine pair shares its cancel.
constexpr std::string_view kBallBigger = "powerUp_BallBigger";
constexpr std::string_view kBallSmaller = "powerUp_BallSmaller";
constexpr std::string_view kHeadIncrease = "powerUp_PlayerHeadIncrease";
constexpr std::string_view kHeadDecrease = "powerUp_PlayerHeadDecrease";
constexpr std::string_view kJumpIncrease = "powerUp_PlayerJumpIncrease";
constexpr std::string_view kJumpDecrease = "powerUp_PlayerJumpDecrease";
constexpr std::string_view kFreeze = "powerUp_PlayerFreeze";
constexpr std::string_view kGenerator = "powerUpGenerator";

// A kind index that differs from the last one drawn for its colour, unless there was none.
int32_t drawAvoiding(Random& random, int kinds, int32_t last) {
  int32_t k = random.rangeInclusive(0, kinds - 1);
  while (last != -1 && k == last && kinds > 1) k = random.rangeInclusive(0, kinds - 1);
  return k;
}

PlayerController2* controllerOf(const Scene& scene, std::string_view body) {
  GameObject* o = scene.findIncludingInactive(body);
  return o ? o->getComponent<PlayerController2>() : nullptr;
}

bool isStriker(const PlayerController2& p) {
  const std::string& n = p.gameObject().name();
  return n == "BluePlayer2" || n == "RedPlayer2";
}

}  // namespace

void powerUps_::start() { recordHeadRests(); }

bool powerUps_::invoke(std::string_view op) {
  return invokeFrom<powerUps_>(*this, op,
                               {{"fullReset", &powerUps_::fullReset},
                                {"stoppowerUpSpawn", &powerUps_::stoppowerUpSpawn},
                                {"startpowerUpSpawn", &powerUps_::startpowerUpSpawn},
                                {"deleteCurrentPowerUps", &powerUps_::deleteCurrentPowerUps},
                                {"cancelHeadMeasures", &powerUps_::cancelHeadMeasures},
                                {"cancelPlayerJumpEffect", &powerUps_::cancelPlayerJumpEffect},
                                {"cancelPlayerFreeze", &powerUps_::cancelPlayerFreeze},
                                {"cancelBallMeasures", &powerUps_::cancelBallMeasures},
                                {"ballBig", &powerUps_::ballBig},
                                {"ballSmall", &powerUps_::ballSmall}});
}

// ---- Readings ---------------------------------------------------------------------------------

GameObject* powerUps_::templateFor(int32_t colour, int32_t kind) const {
  const std::array<GameObject*, kYellowKinds> yellow = {YELLOWpowerupballBiggerObj,
                                                        YELLOWpowerupballSmallerObj};
  const std::array<GameObject*, kSideKinds> red = {
      REDpowerupPlayerJumpDecrease, REDpowerupPlayerOwnFreeze, REDpowerupBasketOppDecrease,
      REDpowerupBasketOwnIncrease,  REDpowerupHeadOppIncrease, REDpowerupHeadOwnDecrease};
  const std::array<GameObject*, kSideKinds> green = {
      GREENpowerupPlayerJumpIncrease, GREENpowerupPlayerOppFreeze, GREENpowerupBasketOwnDecrease,
      GREENpowerupBasketOppIncrease,  GREENpowerupHeadOwnIncrease, GREENpowerupHeadOppDecrease};
  if (kind < 0) return nullptr;
  const auto k = static_cast<size_t>(kind);
  switch (colour) {
    case kColourYellow:
      return k < yellow.size() ? yellow[k] : nullptr;
    case kColourRed:
      return k < red.size() ? red[k] : nullptr;
    case kColourGreen:
      return k < green.size() ? green[k] : nullptr;
    default:
      return nullptr;
  }
}

std::vector<PlayerController2*> powerUps_::sidePlayers(int32_t team) const {
  std::vector<PlayerController2*> out;
  const char* striker = team == kBlue ? "BluePlayer2" : team == kRed ? "RedPlayer2" : nullptr;
  const char* keeper = team == kBlue ? "BluePlayer1" : team == kRed ? "RedPlayer1" : nullptr;
  if (!striker) return out;
  for (const char* name : {striker, keeper})
    if (PlayerController2* p = controllerOf(scene(), name)) out.push_back(p);
  return out;
}

GameObject* powerUps_::headOf(const PlayerController2& player) {
  return player.physicsParts_.size() >= 2 ? player.physicsParts_[1] : nullptr;
}

// ---- Spawning ---------------------------------------------------------------------------------

void powerUps_::startpowerUpSpawn() { startRoutine(std::string(kGenerator), powerUpGenerator()); }

void powerUps_::stoppowerUpSpawn() {
  stopRoutine(kGenerator);
  deleteCurrentPowerUps();
  randYellowLast = randRedLast = randGreenLast = -1;
  randlastSpawnLocation = -1;
  lastSpawnLocation = Vec3(0.0f);
}

void powerUps_::deleteCurrentPowerUps() {
  for (const SpawnedPickUp& p : currentPowerUpList) {
    if (GameObject* o = p.get(); o && !o->destroyed()) {
      o->setActive(false);  // out of the physics world now, so the ball cannot take it this frame
      scene().destroy(*o);
    }
  }
  currentPowerUpList.clear();
}

Routine powerUps_::powerUpGenerator() {
  Random& random = engine().random();
  for (;;) {
    co_await WaitSeconds{random.range(kSpawnLowSeconds, kSpawnHighSeconds)};

    // A new position each time; the spacing rule applies only while a last position is kept.
    auto draw = [&] {
      const float y = random.range(kSpawnLowY, kSpawnHighY);
      const float z = random.range(-kSpawnFarZ, kSpawnFarZ);
      return Vec3(kSpawnX, y, z);
    };
    SpawnLocation = draw();
    for (int i = 0; randlastSpawnLocation != -1 && i < kSpacingDraws &&
                    glm::length(SpawnLocation - lastSpawnLocation) < kSpawnSpacing;
         ++i)
      SpawnLocation = draw();
    lastSpawnLocation = SpawnLocation;

    // Every colour draws a kind each time, so two pick-ups of one colour in a row always differ.
    randYellow = randYellowLast = drawAvoiding(random, kYellowKinds, randYellowLast);
    randRed = randRedLast = drawAvoiding(random, kSideKinds, randRedLast);
    randGreen = randGreenLast = drawAvoiding(random, kSideKinds, randGreenLast);
    const int32_t colour = random.rangeInclusive(kColourYellow, kColourGreen);
    const int32_t kind = colour == kColourYellow ? randYellow
                         : colour == kColourRed  ? randRed
                                                 : randGreen;

    GameObject* original = templateFor(colour, kind);
    if (!original) {
      logLine("powerUps_: no pick-up template for colour " + std::to_string(colour) + " kind " +
              std::to_string(kind));
      continue;
    }
    // The templates stand upright; a quarter turn about z shows their face to the side cameras.
    GameObject& copy =
        scene().instantiate(*original, SpawnLocation, quatFromEuler(Vec3(0.0f, 0.0f, 90.0f)));
    copy.setName(original->name());
    if (GameObject* fx = scene().findWithTag("effectSource"))
      if (auto* sounds = fx->getComponent<effectController>()) sounds->playPopInst();
    copy.setActive(true);
    std::erase_if(currentPowerUpList, [](const SpawnedPickUp& p) { return !p.get(); });
    currentPowerUpList.push_back({&copy, copy.liveness()});
  }
}

// ---- Cancels ----------------------------------------------------------------------------------

void powerUps_::fullReset() {
  cancelHeadMeasures();
  cancelPlayerJumpEffect();
  cancelPlayerFreeze();
  cancelBallMeasures();
}

void powerUps_::cancelHeadMeasures() {
  stopRoutine(kHeadIncrease);
  stopRoutine(kHeadDecrease);
  for (const char* name : {"RedPlayer2", "RedPlayer1", "BluePlayer2", "BluePlayer1"})
    if (PlayerController2* p = controllerOf(scene(), name)) setHeadScale(*p, 1.0f);
}

void powerUps_::cancelPlayerJumpEffect() {
  stopRoutine(kJumpIncrease);
  stopRoutine(kJumpDecrease);
  for (int32_t team : {kBlue, kRed})
    for (PlayerController2* p : sidePlayers(team)) setJump(*p, kStrikerJump, kGoalkeeperJump);
}

void powerUps_::cancelPlayerFreeze() {
  stopRoutine(kFreeze);
  for (int32_t team : {kBlue, kRed})
    for (PlayerController2* p : sidePlayers(team)) p->unfreezePlayer();
}

void powerUps_::cancelBallMeasures() {
  stopRoutine(kBallSmaller);
  stopRoutine(kBallBigger);
  setBallScale(BallnormalVector3);
}

// ---- Effects ----------------------------------------------------------------------------------

void powerUps_::ballBig() {
  stopRoutine(kBallBigger);
  stopRoutine(kBallSmaller);
  startRoutine(std::string(kBallBigger), powerUp_BallBigger());
}

void powerUps_::ballSmall() {
  stopRoutine(kBallBigger);
  stopRoutine(kBallSmaller);
  startRoutine(std::string(kBallSmaller), powerUp_BallSmaller());
}

void powerUps_::PlayerHeadIncrease(int32_t team) {
  stopRoutine(kHeadIncrease);
  stopRoutine(kHeadDecrease);
  startRoutine(std::string(kHeadIncrease), powerUp_PlayerHeadIncrease(team));
}

void powerUps_::PlayerHeadDecrease(int32_t team) {
  stopRoutine(kHeadIncrease);
  stopRoutine(kHeadDecrease);
  startRoutine(std::string(kHeadDecrease), powerUp_PlayerHeadDecrease(team));
}

void powerUps_::PlayerJumpIncrease(int32_t team) {
  stopRoutine(kJumpIncrease);
  stopRoutine(kJumpDecrease);
  startRoutine(std::string(kJumpIncrease), powerUp_PlayerJumpIncrease(team));
}

void powerUps_::PlayerJumpDecrease(int32_t team) {
  stopRoutine(kJumpIncrease);
  stopRoutine(kJumpDecrease);
  startRoutine(std::string(kJumpDecrease), powerUp_PlayerJumpDecrease(team));
}

void powerUps_::PlayerFreeze(int32_t team) {
  stopRoutine(kFreeze);
  startRoutine(std::string(kFreeze), powerUp_PlayerFreeze(team));
}

Routine powerUps_::powerUp_BallBigger() {
  setBallScale(BallbigVector3);
  co_await WaitSeconds{kBallBigSeconds};
  setBallScale(BallnormalVector3);
}

Routine powerUps_::powerUp_BallSmaller() {
  setBallScale(BallsmallVector3);
  co_await WaitSeconds{kBallSmallSeconds};
  setBallScale(BallnormalVector3);
}

Routine powerUps_::powerUp_PlayerHeadIncrease(int32_t team) {
  for (PlayerController2* p : sidePlayers(team)) setHeadScale(*p, kHeadBig);
  co_await WaitSeconds{kHeadSeconds};
  for (PlayerController2* p : sidePlayers(team)) setHeadScale(*p, 1.0f);
}

Routine powerUps_::powerUp_PlayerHeadDecrease(int32_t team) {
  for (PlayerController2* p : sidePlayers(team)) setHeadScale(*p, kHeadSmall);
  co_await WaitSeconds{kHeadSeconds};
  for (PlayerController2* p : sidePlayers(team)) setHeadScale(*p, 1.0f);
}

Routine powerUps_::powerUp_PlayerJumpIncrease(int32_t team) {
  for (PlayerController2* p : sidePlayers(team))
    setJump(*p, kStrikerJumpRaised, kGoalkeeperJumpRaised);
  co_await WaitSeconds{kJumpSeconds};
  for (PlayerController2* p : sidePlayers(team)) setJump(*p, kStrikerJump, kGoalkeeperJump);
}

Routine powerUps_::powerUp_PlayerJumpDecrease(int32_t team) {
  // Halves whatever the jump is now: a raised jump comes down to half the raised value.
  for (PlayerController2* p : sidePlayers(team)) p->ziplama_factor *= 0.5f;
  co_await WaitSeconds{kJumpSeconds};
  for (PlayerController2* p : sidePlayers(team)) setJump(*p, kStrikerJump, kGoalkeeperJump);
}

Routine powerUps_::powerUp_PlayerFreeze(int32_t team) {
  for (PlayerController2* p : sidePlayers(team)) p->freezePlayer();
  co_await WaitSeconds{kFreezeSeconds};
  for (PlayerController2* p : sidePlayers(team)) p->unfreezePlayer();
}

// ---- Changes on the bodies --------------------------------------------------------------------

// The ball's collider scales with its transform, so the ball grows in play as much as to the eye.
// Its mass stays what the ball's own rules set (kick-off and play mass): a big ball is easier to
// reach, not harder to move, and a kick sends any size of ball the same way.
void powerUps_::setBallScale(Vec3 scale) {
  transform().setLocalScale(scale);
  // The drop shadow keeps to the ball's size.
  auto* rules = gameObject().getComponent<ballStart>();
  if (GameObject* shadow = rules ? rules->_ballShadow : nullptr) {
    if (!shadowBaseTaken_) {
      shadowBaseScale_ = shadow->transform().localScale();
      shadowBaseTaken_ = true;
    }
    const Vec3 n = BallnormalVector3;
    const bool usable = n.x != 0.0f && n.y != 0.0f && n.z != 0.0f;
    shadow->transform().setLocalScale(usable ? shadowBaseScale_ * scale / n : shadowBaseScale_);
  }
}

void powerUps_::recordHeadRests() {
  headRests_.clear();
  for (const char* name : {"BluePlayer1", "BluePlayer2", "RedPlayer1", "RedPlayer2"}) {
    PlayerController2* p = controllerOf(scene(), name);
    GameObject* head = p ? headOf(*p) : nullptr;
    auto* joint = head ? head->getComponent<CharacterJoint>() : nullptr;
    if (!joint || !joint->connectedBody) continue;
    const Transform& neckBody = joint->connectedBody->transform();
    const Transform& h = head->transform();
    headRests_.push_back({head, glm::inverse(neckBody.rotation()) * h.rotation(),
                          neckBody.inverseTransformPoint(h.transformPoint(joint->anchor))});
  }
}

// A head's collider follows its scale. The joint holds the head by a neck point in the head's own
// frame, so a resized head is put back upright on its neck and the joint is built again for the
// new size: the head grows up from the shoulders instead of sinking into the body. Its mass stays:
// the balance is tuned for the body as built, and a head fifteen times as heavy would topple it.
void powerUps_::setHeadScale(PlayerController2& player, float scale) {
  GameObject* head = headOf(player);
  if (!head) return;
  Transform& h = head->transform();
  if (h.localScale() == Vec3(scale)) return;
  if (headRests_.empty()) recordHeadRests();
  h.setLocalScale(Vec3(scale));
  auto* joint = head->getComponent<CharacterJoint>();
  const HeadRest* rest = nullptr;
  for (const HeadRest& r : headRests_)
    if (r.head == head) rest = &r;
  if (!joint || !joint->connectedBody || !rest) return;
  const Transform& neckBody = joint->connectedBody->transform();
  const Quat rotation = neckBody.rotation() * rest->rotationInNeckBody;
  const Vec3 neck = neckBody.transformPoint(rest->neckInNeckBody);
  h.setRotation(rotation);
  h.setPosition(neck - rotation * (joint->anchor * h.lossyScale()));
  if (joint->enabled()) {
    joint->setEnabled(false);
    joint->setEnabled(true);
  }
}

void powerUps_::setJump(PlayerController2& player, float striker, float goalkeeper) {
  player.ziplama_factor = isStriker(player) ? striker : goalkeeper;
}

}  // namespace tv
