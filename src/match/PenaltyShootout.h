#pragma once
// The penalty shoot-out of the PENALTY button, on "SoccerBall": five kicks a side, then sudden
// death, with the match's ball, bodies, goals and triggers. One button per side: the taker's press
// fixes the aim where the moving marker stands and the hold sets the power; the keeper's press
// picks the side the swinging glove points to, the hold the reach, and letting go is the dive.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace tv {

class GameObject;
class MainScript;
class effectController;
class Rigidbody;
struct Collision;

// How a computer side plays at one level.
struct PenaltyLevel {
  float takerTimingSpread = 0.0f;  // s either way its press misses the marker's moment
  float takerHoldSpread = 0.0f;    // s either way its hold misses the power it wants
  float takerPower = 0.0f;         // the power it aims to strike with, 0..1
  Vec2 takerAimWindow{0.0f};       // |x| of the spot it picks in the mouth, low and high
  float keeperReadChance = 0.0f;   // share of kicks it waits to see the aim before it dives
  float keeperReaction = 0.0f;     // s from seeing the aim to pressing
  float keeperHoldSpread = 0.0f;   // s either way its hold misses the reach it wants
};

// The width of the power bar on the canvas; its fill grows from the left end.
inline constexpr float kPowerBarWidth = 560.0f;

// The numbers of a shoot-out (assets/penalty.json gives each, with its reason).
struct PenaltyTuning {
  float spotFromLine = 4.5f;     // the ball's distance from the goal line
  float takerBehind = 0.75f;     // the taker stands this far behind the ball
  float keeperFromLine = 0.45f;  // the keeper stands this far in front of its line
  float benchX = 1.4f;           // the two players not in the kick stand this far aside
  float markerHalfWidth = 2.6f;  // the aim marker sweeps across x this far either way
  float markerPeriod = 1.8f;     // s for the marker's sweep there and back
  float fullPowerHold = 0.9f;    // s of hold for full power
  Vec2 shotSpeed{8.0f, 12.0f};   // m/s along the pitch at no and at full power
  Vec2 aimHeight{0.25f, 3.4f};   // the height the ball is struck towards at the line
  float gloveHalfWidth = 1.0f;   // the glove marker swings this far either way (its side counts)
  float glovePeriod = 0.8f;      // s for the glove's swing there and back
  float fullReachHold = 0.5f;    // s of hold for the longest dive
  Vec2 reach{0.3f, 1.9f};        // m across the mouth a dive covers, shortest and longest
  float diveSeconds = 0.3f;      // s the keeper takes to get there
  float diveLift = 3.2f;         // m/s up at the dive
  float readySeconds = 1.0f;     // s between the whistle and the marker moving
  float shotClock = 6.0f;        // s the taker has before a weak shot goes by itself
  float settleSeconds = 2.0f;    // s after the strike a kick that has not gone in is over
  float bannerSeconds = 1.8f;    // s the outcome reads before the next kick
  int kicksEach = 5;             // before sudden death
  int goldForWin = 50;           // as a won match pays
  std::array<PenaltyLevel, 3> levels{};  // EASY, NORMAL, HARD
};

class PenaltyShootout : public ComponentT<PenaltyShootout> {
 public:
  enum class Phase { Closed, Choosing, Ready, Aiming, Charging, Flight, Outcome, Ended };
  enum class Result { None, Goal, Saved, Post, Bar, OverBar, Wide, Short };

  PenaltyTuning tuning;
  // The goals as the scene builds them: the lines along z, the mouth under the bar.
  float goalLineZ = 9.0f;
  float mouthHeight = 2.2f;
  float mouthHalfWidth = 2.0f;

  void start() override;
  void update() override;
  void onCollisionEnter(const Collision& collision) override;
  void onTriggerEnter(Collider& other) override;
  bool invoke(std::string_view operation) override;

  // ---- Buttons ----
  void onePlayerStart();   // against the computer: blue is yours
  void twoPlayersStart();  // both sides on one device
  void rematch();
  void toMenu();
  void redHold();  // the red side's own button in the two-player shoot-out
  void redRelease();

  // A side's one button (0 blue, 1 red); false when no shoot-out takes presses.
  bool press(int side, bool down);
  // Both sides played by the computer, without the screens before (the simulator).
  void startComputerOnly();
  // Opens the choice of one or two players; the PENALTY button's flag does it.
  void open();
  void close();

  // ---- What a player sees, read by the tests and the simulator's stand-ins ----
  Phase phase() const { return phase_; }
  bool running() const { return phase_ != Phase::Closed; }
  int kicker() const { return kicker_; }
  int keeper() const { return 1 - kicker_; }
  bool human(int side) const { return human_[static_cast<size_t>(side)]; }
  const std::vector<int>& tally(int side) const { return tally_[static_cast<size_t>(side)]; }
  int score(int side) const;
  bool suddenDeath() const;
  int winner() const { return winner_; }  // -1 until decided
  Result lastResult() const { return lastResult_; }
  std::string_view lastBanner() const { return lastBanner_; }
  // Where the aim marker stands across the mouth now (m), and the glove (-1..1).
  float markerX() const;
  float gloveX() const;
  float power() const;  // of the hold so far, 0..1
  bool aimLocked() const { return phase_ == Phase::Charging || phase_ == Phase::Flight; }
  float lockedAim() const { return aimX_; }
  bool keeperCommitted() const { return keeperPressed_; }
  double phaseTime() const;  // s since the phase began
  int goldPaid() const { return goldPaid_; }
  int computerLevel() const;  // 0 EASY, 1 NORMAL, 2 HARD

  static const char* resultName(Result r);

 private:
  void begin(bool vsComputer, bool twoHumans);
  void placeForKick();
  void nextKick();
  void strike(float power);
  void dive(float reach);
  void settle(Result r);
  void decide();
  void finish();
  void showHud(bool on);
  void refreshTally();
  void computerTaker(double now);
  void computerKeeper(double now);
  void planComputerKick();
  double nextMarkerTime(float x, double after) const;
  void setLabel(std::string_view name, const std::string& text);
  void setActive(std::string_view name, bool on);
  void freezeKeeperAcross(bool frozen);
  void sideWalls(bool match);  // the match's walls, or the shoot-out's
  std::string sideName(int side) const;
  GameObject& body(int index) const;
  MainScript& main() const;
  effectController& effects() const;

  Phase phase_ = Phase::Closed;
  double phaseStart_ = 0.0;
  bool wasPenaltyMode_ = false;
  std::array<bool, 2> human_{true, false};
  bool twoHumans_ = false;
  std::array<std::vector<int>, 2> tally_;
  int kicker_ = 0;
  int winner_ = -1;
  int goldPaid_ = 0;
  bool payWin_ = false;
  Result lastResult_ = Result::None;
  std::string lastBanner_;
  // The kick under way.
  float aimX_ = 0.0f;
  double chargeStart_ = 0.0;
  double markerStart_ = 0.0;
  double strikeTime_ = 0.0;
  bool keeperPressed_ = false, keeperDived_ = false, diveEnded_ = true;
  double diveTime_ = 0.0;
  double keeperPressTime_ = 0.0;
  float keeperSide_ = 0.0f;
  bool touchedKeeper_ = false, touchedFrame_ = false, touchedBar_ = false;
  float crossHeight_ = -1.0f;  // the ball's height where it crossed the goal line
  // The computer's plan for this kick.
  double cpuPressAt_ = -1.0, cpuReleaseAt_ = -1.0;
  double cpuKeeperPressAt_ = -1.0, cpuKeeperHold_ = 0.0;
  float cpuKeeperWant_ = 0.0f;
  bool cpuKeeperReads_ = false, cpuKeeperHeld_ = false;
  bool ballMinZSyncWas_ = true;
  std::array<float, 2> wallX_{0.0f, 0.0f};  // where a match has its side walls
  bool externalGkWas_ = true;
};

}  // namespace tv
