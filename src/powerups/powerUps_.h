#pragma once
// The power-up spawner and its effects, on "SoccerBall". While a match runs with power-ups on, it
// places a copy of one of fourteen pick-up templates above the pitch every 4 to 12 s; a pick-up
// the ball takes (powerUps_Taken) runs one of the timed effects below on the ball or on a side.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace tv {

class GameObject;
class PlayerController2;

class powerUps_ : public ComponentT<powerUps_> {
 public:
  // A pick-up on the list: the object while it is in the scene, null once it has been removed.
  struct SpawnedPickUp {
    GameObject* object = nullptr;
    std::weak_ptr<const void> alive;
    GameObject* get() const { return alive.expired() ? nullptr : object; }
  };

  // ---- Fields, in declaration order ----
  // The pick-up templates, one per kind; the scene sets them.
  GameObject* YELLOWpowerupballBiggerObj = nullptr;
  GameObject* YELLOWpowerupballSmallerObj = nullptr;
  GameObject* GREENpowerupPlayerJumpIncrease = nullptr;
  GameObject* GREENpowerupPlayerOppFreeze = nullptr;
  GameObject* GREENpowerupBasketOwnDecrease = nullptr;
  GameObject* GREENpowerupBasketOppIncrease = nullptr;
  GameObject* GREENpowerupHeadOwnIncrease = nullptr;
  GameObject* GREENpowerupHeadOppDecrease = nullptr;
  GameObject* REDpowerupPlayerJumpDecrease = nullptr;
  GameObject* REDpowerupPlayerOwnFreeze = nullptr;
  GameObject* REDpowerupBasketOppDecrease = nullptr;
  GameObject* REDpowerupBasketOwnIncrease = nullptr;
  GameObject* REDpowerupHeadOppIncrease = nullptr;
  GameObject* REDpowerupHeadOwnDecrease = nullptr;
  // The pick-ups placed since the spawner last cleared the pitch; those removed since read null.
  std::vector<SpawnedPickUp> currentPowerUpList;
  Vec3 SpawnLocation{0.0f};            // where the next pick-up is placed
  Vec3 lastSpawnLocation{0.0f};        // where the previous one appeared
  int32_t randlastSpawnLocation = -1;  // -1: a new position may lie anywhere, near the last or not
  int32_t randYellow = 0, randRed = 0, randGreen = 0;  // the kinds drawn at the latest spawn
  int32_t randYellowLast = -1, randRedLast = -1, randGreenLast = -1;  // ... at the one before
  Vec3 BallbigVector3{0.7f, 0.7f, 0.7f};
  Vec3 BallnormalVector3{0.46f, 0.46f, 0.46f};
  Vec3 BallsmallVector3{0.3f, 0.3f, 0.3f};
  std::string lastHit;  // "blue" or "red": the side that touched the ball last; "" none

  // Told the kind name of every pick-up the ball takes, after its effect has started (reports).
  std::function<void(const std::string& kind)> pickUpTaken;

  // ---- Values the effects set and restore ----
  static constexpr float kStrikerJump = 7600.0f, kGoalkeeperJump = 8800.0f;  // normal
  static constexpr float kStrikerJumpRaised = 8800.0f, kGoalkeeperJumpRaised = 11500.0f;
  static constexpr float kHeadBig = 2.5f, kHeadSmall = 0.5f;
  static constexpr double kBallBigSeconds = 10.0, kBallSmallSeconds = 5.0;
  static constexpr double kHeadSeconds = 10.0, kJumpSeconds = 7.5, kFreezeSeconds = 3.0;
  static constexpr int kBlue = 1, kRed = 0;  // side numbers

  // ---- Lifecycle ----
  void start() override;
  bool invoke(std::string_view operation) override;

  // ---- Spawning ----
  void startpowerUpSpawn();
  void stoppowerUpSpawn();       // also clears the pitch and forgets the last kinds and position
  void deleteCurrentPowerUps();  // removes the pick-ups lying on the pitch; spawning goes on
  Routine powerUpGenerator();

  // ---- Cancels: every change back to normal ----
  void fullReset();
  void cancelHeadMeasures();
  void cancelPlayerJumpEffect();
  void cancelPlayerFreeze();
  void cancelBallMeasures();

  // ---- Effects (side: 1 blue, 0 red; any other number changes nothing) ----
  void ballBig();
  void ballSmall();
  void PlayerHeadIncrease(int32_t team);
  void PlayerHeadDecrease(int32_t team);
  void PlayerJumpIncrease(int32_t team);
  void PlayerJumpDecrease(int32_t team);
  void PlayerFreeze(int32_t team);

  Routine powerUp_BallBigger();
  Routine powerUp_BallSmaller();
  Routine powerUp_PlayerHeadIncrease(int32_t team);
  Routine powerUp_PlayerHeadDecrease(int32_t team);
  Routine powerUp_PlayerJumpIncrease(int32_t team);
  Routine powerUp_PlayerJumpDecrease(int32_t team);
  Routine powerUp_PlayerFreeze(int32_t team);

  // ---- Readings ----
  // The template of a colour (0 yellow, 1 red, 2 green) and kind index; null when there is none.
  GameObject* templateFor(int32_t colour, int32_t kind) const;
  // The striker and goalkeeper of a side; empty for any other number.
  std::vector<PlayerController2*> sidePlayers(int32_t team) const;
  // The head of a player: the second of its physics parts.
  static GameObject* headOf(const PlayerController2& player);

 private:
  void setBallScale(Vec3 scale);
  void setHeadScale(PlayerController2& player, float scale);
  void setJump(PlayerController2& player, float striker, float goalkeeper);
  void recordHeadRests();

  // How a head sits on the part its joint holds it to, taken at rest before the first frame, so
  // a resized head is put back upright with its neck where the neck was.
  struct HeadRest {
    GameObject* head = nullptr;
    Quat rotationInNeckBody = identityQuat();
    Vec3 neckInNeckBody{0.0f};
  };
  std::vector<HeadRest> headRests_;
  Vec3 shadowBaseScale_{1.0f};
  bool shadowBaseTaken_ = false;
};

}  // namespace tv
