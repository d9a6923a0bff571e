/*
 * Runs a penalty shoot-out on the ball object as a chain of phases that update() advances each
 * frame. A rise of the main script's penalty flag opens the start panel; begin() sets up the
 * sides, and each kick then goes from Ready through Aiming, Charging and Flight to Outcome, until
 * decide() has set winner_ and finish() ends it. Human input comes in through press(), while the
 * computer plans its moments ahead and goes through the same aim, strike and dive. Collisions
 * during the flight leave marks that settle() callers turn into a result, and the two tallies
 * decide whose kick is next and who has won.
 */
#include "match/PenaltyShootout.h"

#include <algorithm>
#include <cmath>

#include "ball/ballStart.h"
#include "match/MainScript.h"
#include "match/StoredKeys.h"
#include "platform/collision.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics3d.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "players/PlayerController2.h"
#include "presentation/crowdControl.h"
#include "presentation/effectController.h"
#include "presentation/effectControllerBall.h"
#include "rules/MatchRules.h"

namespace tv {

namespace {

// The order is relied on by index: 0 and 1 are blue, 2 and 3 red, and in each pair the first keeps
// goal while the second shoots.
constexpr const char* kBodies[4] = {"BluePlayer1", "BluePlayer2", "RedPlayer1", "RedPlayer2"};
constexpr int kDots = 8;               // dots a side's row shows: five kicks, then the latest three
constexpr float kStripScale = 100.0f;  // canvas units per metre across the mouth on the aim strip
constexpr float kGravity = 9.81f;
// The side walls and their ramps keep a match's ball near the bodies standing side-on; a kick at
// the mouth needs the whole of it, and room to go wide: the ramps go and the walls stand back at
// the touchlines (3), past the out volumes beside the posts.
constexpr const char* kSideWalls[2] = {"WallFar", "WallNear"};
constexpr const char* kRamps[2] = {"RampNear", "RampFar"};
constexpr float kTouchlineX = 3.0f;
constexpr float kMatchWallX = 1.6f;  // the inner faces' place in a match
// Past this across the pitch the ball has left the mouth's end for good.
constexpr float kOffPitchX = 2.9f;

// -1 .. 1 .. -1 over one period.
float triangle(double u) {
  // Traced over one period: u = 0 gives -1, 0.25 gives 0, 0.5 gives 1 and 0.75 gives 0 again.
  // Taking off the floor repeats this for any u.
  const double f = u - std::floor(u);
  return static_cast<float>(f < 0.5 ? -1.0 + 4.0 * f : 3.0 - 4.0 * f);
}

// Side 0 is blue and side 1 red, as everywhere in this class.
bool isKeeperTag(std::string_view tag, int keeperSide) {
  return tag == (keeperSide == 0 ? "player1_1" : "player2_1");
}

// Takes a tally entry, 1 or 0, or -1 for a dot with no kick behind it yet.
Color dotColor(int kick) {
  if (kick > 0) return Color(0.3f, 0.9f, 0.4f, 1.0f);     // scored
  if (kick == 0) return Color(0.95f, 0.3f, 0.25f, 1.0f);  // missed or saved
  return Color(1.0f, 1.0f, 1.0f, 0.25f);                  // still to take
}

}  // namespace

// The computer's level as the match settings stored it: EASY, NORMAL or HARD.
int PenaltyShootout::computerLevel() const {
  return static_cast<int>(storedCpuLevel(engine().prefs()));
}

const char* PenaltyShootout::resultName(Result r) {
  switch (r) {
    case Result::Goal:
      return "goal";
    case Result::Saved:
      return "saved";
    case Result::Post:
      return "post";
    case Result::Bar:
      return "bar";
    case Result::OverBar:
      return "over the bar";
    case Result::Wide:
      return "wide";
    case Result::Short:
      return "short";
    case Result::None:
      break;
  }
  return "none";
}

bool PenaltyShootout::invoke(std::string_view op) {
  using P = PenaltyShootout;
  // The strings are what a caller has to pass, independent of the C++ names, so renaming a method
  // must leave its string alone.
  return invokeFrom<P>(*this, op,
                       {{"onePlayerStart", &P::onePlayerStart},
                        {"twoPlayersStart", &P::twoPlayersStart},
                        {"rematch", &P::rematch},
                        {"toMenu", &P::toMenu},
                        {"redHold", &P::redHold},
                        {"redRelease", &P::redRelease}});
}

MainScript& PenaltyShootout::main() const { return mainScriptOf(scene()); }

effectController& PenaltyShootout::effects() const {
  return scene().requireWithTag("effectSource").require<effectController>();
}

GameObject& PenaltyShootout::body(int index) const {
  return scene().require(kBodies[static_cast<size_t>(index)]);
}

// Takes the present flag as the starting point, so update() reacts to later changes and does not
// open the start panel for a flag that was already set.
void PenaltyShootout::start() { wasPenaltyMode_ = main()._penaltymode; }

void PenaltyShootout::setLabel(std::string_view name, const std::string& text) {
  // A name that is not in the scene, or an object without a Label, is passed over silently.
  if (GameObject* o = scene().findIncludingInactive(name))
    if (auto* l = o->getComponent<Label>()) l->text = text;
}

void PenaltyShootout::setActive(std::string_view name, bool on) {
  if (GameObject* o = scene().findIncludingInactive(name)) o->setActive(on);
}

double PenaltyShootout::phaseTime() const { return engine().clock().time() - phaseStart_; }

int PenaltyShootout::score(int side) const {
  const auto& t = tally_[static_cast<size_t>(side)];
  // The tallies hold 1 for a goal and 0 for any other result, so counting the ones gives the
  // score.
  return static_cast<int>(std::count(t.begin(), t.end(), 1));
}

bool PenaltyShootout::suddenDeath() const {
  // Becomes true as soon as both sides have taken their regular kicks, before the first extra one
  // and also when the score already differs; callers that need an open shoot-out test winner_ as
  // well.
  return static_cast<int>(tally_[1].size()) >= tuning.kicksEach &&
         static_cast<int>(tally_[0].size()) >= tuning.kicksEach;
}

float PenaltyShootout::markerX() const {
  // Once the aim is fixed the marker stands still at the stored value. The swing shows while
  // aiming, and in the other phases without a locked aim the marker rests in the middle.
  if (aimLocked()) return aimX_;
  if (phase_ != Phase::Aiming) return 0.0f;
  const double t = engine().clock().time() - markerStart_;
  return tuning.markerHalfWidth * triangle(t / tuning.markerPeriod);
}

float PenaltyShootout::gloveX() const {
  if (phase_ == Phase::Closed || phase_ == Phase::Choosing || phase_ == Phase::Ended) return 0.0f;
  // After the keeper's press the glove stays at the full width of the chosen side, since only the
  // side is picked by it; the reach comes from how long the press is held.
  if (keeperPressed_) return keeperSide_ * tuning.gloveHalfWidth;
  const double t = engine().clock().time() - markerStart_;
  // The glove swings on the marker's start time but a quarter period ahead: where the marker is at
  // its left end at time 0, the glove is in the middle.
  return tuning.gloveHalfWidth * triangle(t / tuning.glovePeriod + 0.25);
}

float PenaltyShootout::power() const {
  // Charging is the one phase with power. strike(power()) still gets the right value, because the
  // argument is worked out before strike() changes the phase. Half of fullPowerHold gives 0.5, and
  // longer holds stop at 1.
  if (phase_ != Phase::Charging) return 0.0f;
  return std::clamp(
      static_cast<float>((engine().clock().time() - chargeStart_) / tuning.fullPowerHold), 0.0f,
      1.0f);
}

std::string PenaltyShootout::sideName(int side) const {
  if (twoHumans_) return side == 0 ? "BLUE" : "RED";
  if (!human_[0] && !human_[1]) return "CPU";
  // With two humans and computer-only games handled above, what is left is one player against the
  // computer, who is always red.
  if (side == 1) return "CPU";
  const std::string nick = engine().prefs().get(keys::myUserNickName);
  return nick.empty() ? "YOU" : nick;
}

// ---- Opening, starting, leaving ----

void PenaltyShootout::open() {
  phase_ = Phase::Choosing;
  phaseStart_ = engine().clock().time();
  setActive("penaltyStartPanel", true);
  setActive("penaltyEndPanel", false);
  showHud(false);
  setLabel("penaltyLevelText", std::string("COMPUTER: ") + (computerLevel() == 0   ? "EASY"
                                                            : computerLevel() == 2 ? "HARD"
                                                                                   : "NORMAL"));
}

void PenaltyShootout::sideWalls(bool match) {
  for (const char* r : kRamps) setActive(r, match);
  for (size_t i = 0; i < 2; ++i) {
    GameObject* w = scene().findIncludingInactive(kSideWalls[i]);
    if (!w) continue;
    Vec3 p = w->transform().position();
    // A stored 0 stands for "not recorded yet", so a close without an earlier start leaves the
    // walls where they are.
    if (match && wallX_[i] != 0.0f) {
      p.x = wallX_[i];
    } else if (!match) {
      // The match position is recorded once; later calls would otherwise replace it with a place
      // the wall had been moved to.
      if (wallX_[i] == 0.0f) wallX_[i] = p.x;
      const float half = std::abs(p.x) - kMatchWallX;  // half the wall's thickness
      p.x = (p.x < 0.0f ? -1.0f : 1.0f) * (kTouchlineX + half);
    }
    w->transform().setPosition(p);
  }
  // The walls behind the goals reach across to the moved side walls.
  for (const char* name : {"WallBehindBlueGoal", "WallBehindRedGoal"})
    if (GameObject* w = scene().findIncludingInactive(name))
      w->transform().setLocalScale({match ? 1.0f : (kTouchlineX + 0.5f) / kMatchWallX, 1.0f, 1.0f});
}

void PenaltyShootout::close() {
  phase_ = Phase::Closed;
  sideWalls(true);
  setActive("penaltyStartPanel", false);
  setActive("penaltyEndPanel", false);
  showHud(false);
  // A dive may have left the keeper free to move sideways; in a match both goalkeepers are held in
  // x again.
  freezeKeeperAcross(true);
  if (auto* b = gameObject().getComponent<ballStart>()) {
    b->ballMinZSync = ballMinZSyncWas_;
    b->externalEffectsGK = externalGkWas_;
  }
  main().playersReset();
}

void PenaltyShootout::onePlayerStart() { begin(true, false); }
void PenaltyShootout::twoPlayersStart() { begin(false, true); }

void PenaltyShootout::startComputerOnly() {
  MainScript& m = main();
  m._penaltymode = true;
  // Setting both flags together hides the change from update(), which would otherwise call open()
  // on the next frame and drop the running shoot-out back to the start panel.
  wasPenaltyMode_ = true;
  begin(false, false);
}

void PenaltyShootout::rematch() {
  if (phase_ != Phase::Ended) return;
  // The kind of game is read back from human_: {true, false} is one player against the computer,
  // while {false, false} gives false twice and so starts computer only again.
  begin(human_[0] && !human_[1], twoHumans_);
}

void PenaltyShootout::toMenu() {
  // The menu's own way back: it clears the penalty flag, which closes the shoot-out.
  invokeBinding(scene(), "MainMenuButtonsPanel", "turnToMainMenu");
  // Closes at once if the flag's change has not been acted on yet; update() makes the same
  // running() test before its own close.
  if (running()) close();
}

void PenaltyShootout::begin(bool vsComputer, bool twoHumans) {
  if (auto* b = gameObject().getComponent<ballStart>()) {
    // The ball's settings are saved only on the way in. A rematch starts from Ended, when both are
    // already false, and saving them then would lose the match's values for close().
    if (phase_ == Phase::Closed || phase_ == Phase::Choosing) {
      ballMinZSyncWas_ = b->ballMinZSync;
      externalGkWas_ = b->externalEffectsGK;
    }
    // A kick is the taker's own shot: no midfield push and no keeper's clearance boost.
    b->ballMinZSync = false;
    b->externalEffectsGK = false;
  }
  sideWalls(false);
  twoHumans_ = twoHumans;
  // One player gives {true, false}, two give {true, true}, and computer only gives {false, false}.
  human_ = {vsComputer || twoHumans, twoHumans};
  tally_[0].clear();
  tally_[1].clear();
  winner_ = -1;
  // Gold is for a player who beats the computer; goldPaid_ starts at 0 again, so a rematch can pay
  // once more.
  payWin_ = vsComputer;
  goldPaid_ = 0;
  kicker_ = 0;
  lastResult_ = Result::None;
  lastBanner_.clear();
  setActive("penaltyStartPanel", false);
  setActive("penaltyEndPanel", false);
  setActive("penaltyRedControls", twoHumans);
  // The names depend on twoHumans_ and human_, so both must be set before this.
  setLabel("penaltyNameBlue", sideName(0));
  setLabel("penaltyNameRed", sideName(1));
  showHud(true);
  logLine(std::string("penalty shoot-out: ") + (twoHumans    ? "two players"
                                                : vsComputer ? "one player"
                                                             : "computer only"));
  // Both tallies are empty here, so the first kick goes to blue.
  nextKick();
}

void PenaltyShootout::showHud(bool on) {
  setActive("penaltyHud", on);
  // finish() hides these one by one, so without this loop a rematch would run with no prompt and
  // no strips.
  for (const char* name :
       {"penaltyPrompt", "penaltyAimStrip", "penaltyPowerBar", "penaltyGloveStrip"})
    setActive(name, true);
  setActive("penaltyBanner", false);
  // Red's buttons are hidden with the rest but not shown here: begin() has already set them
  // according to the number of players.
  if (!on) setActive("penaltyRedControls", false);
}

// ---- One kick ----

void PenaltyShootout::placeForKick() {
  // For a blue kick the taker is body 1, the keeper body 2 and the goal lies at positive z; for a
  // red kick it is body 3, body 0 and negative z.
  const int taker = kicker_ == 0 ? 1 : 3;         // the kicking side's striker
  const int keeperBody = kicker_ == 0 ? 2 : 0;    // the other side's goalkeeper
  const float end = kicker_ == 0 ? 1.0f : -1.0f;  // the goal the ball goes to, along z
  const float line = goalLineZ;
  // The last dive may have released the keeper's x, so it is held again before the new kick.
  freezeKeeperAcross(true);
  for (int i = 0; i < 4; ++i) {
    GameObject& b = body(i);
    b.require<PlayerController2>().resetPlayerPhysicsValues();
    Vec3 spot;
    if (i == taker) {
      // The taker stands takerBehind further from the goal than the ball, on the same line down
      // the middle of the pitch.
      spot = {0.0f, MainScript::kBluePlayer2Spot.y,
              end * (line - tuning.spotFromLine - tuning.takerBehind)};
    } else if (i == keeperBody) {
      spot = {0.0f, MainScript::kBluePlayer1Spot.y, end * (line - tuning.keeperFromLine)};
    } else {
      // The two out of this kick watch from the halfway line, one either side.
      spot = {i < 2 ? -tuning.benchX : tuning.benchX, MainScript::kBluePlayer2Spot.y, 0.0f};
    }
    b.transform().setPosition(spot);
  }
  auto& rb = gameObject().require<Rigidbody>();
  rb.setKinematic(true);  // kinematic and back at once discards the ball's motion
  rb.setKinematic(false);
  gameObject().transform().setRotation(identityQuat());
  const float radius = 0.25f;
  gameObject().transform().setPosition({0.0f, radius, end * (line - tuning.spotFromLine)});
  // Clears the last touch, so a body that touched the ball in the kick before is not credited in
  // this one.
  if (auto* b = gameObject().getComponent<ballStart>()) b->balllastHitTagName.clear();
}

void PenaltyShootout::nextKick() {
  // Blue kicks first in each round, so equal tallies mean blue and unequal ones red: after 3 and 2
  // kicks it is red's turn.
  kicker_ = tally_[0].size() == tally_[1].size() ? 0 : 1;
  keeperPressed_ = keeperDived_ = false;
  touchedKeeper_ = touchedFrame_ = touchedBar_ = false;
  // -1 means the ball has not reached the goal line yet; update() fills in the height at the first
  // crossing.
  crossHeight_ = -1.0f;
  // -1 marks a moment that is not planned. The plan is made when aiming begins, because it needs
  // the marker's start time.
  cpuPressAt_ = cpuReleaseAt_ = cpuKeeperPressAt_ = -1.0;
  cpuKeeperHeld_ = false;
  placeForKick();
  effects().PlayhakemDudukKisa();
  phase_ = Phase::Ready;
  phaseStart_ = engine().clock().time();
  setActive("penaltyBanner", false);
  std::string who = sideName(kicker_);
  std::string prompt;
  // "YOUR" and "YOU" fit just a single human against the computer; with two players or none the
  // sides are named instead.
  if (!twoHumans_ && human_[0]) {
    prompt = kicker_ == 0 ? "YOUR KICK: PRESS TO AIM, HOLD FOR POWER"
                          : "YOU KEEP: PRESS TO PICK A SIDE, HOLD TO REACH, LET GO TO DIVE";
  } else {
    prompt = who + " SHOOTS, " + sideName(1 - kicker_) + " KEEPS";
  }
  setLabel("penaltyPrompt", prompt);
  refreshTally();
}

void PenaltyShootout::planComputerKick() {
  const PenaltyLevel& lv = tuning.levels[static_cast<size_t>(computerLevel())];
  Random& rnd = engine().random();
  const double now = engine().clock().time();
  // Taker and keeper are planned separately, so with one human just the computer's half is worked
  // out, and with none both are.
  if (!human_[static_cast<size_t>(kicker_)]) {
    const float side = rnd.range(0.0f, 1.0f) < 0.5f ? -1.0f : 1.0f;
    const float want = side * rnd.range(lv.takerAimWindow.x, lv.takerAimWindow.y);
    // The press is set for the moment the marker passes the wanted spot, at least 0.2 seconds
    // ahead, and then moved by a random error. The error in time becomes an error in aim, since
    // the kick takes the marker's place at the press.
    cpuPressAt_ =
        nextMarkerTime(want, now + 0.2) + rnd.range(-lv.takerTimingSpread, lv.takerTimingSpread);
    const float hold =
        lv.takerPower * tuning.fullPowerHold + rnd.range(-lv.takerHoldSpread, lv.takerHoldSpread);
    // Despite its name next to cpuPressAt_, this is a length of time from the start of the charge,
    // not a clock time. The floor keeps a large negative spread from giving a hold of zero or
    // less.
    cpuReleaseAt_ = std::max(0.02, static_cast<double>(hold));
  }
  if (!human_[static_cast<size_t>(keeper())]) {
    cpuKeeperReads_ = rnd.range(0.0f, 1.0f) < lv.keeperReadChance;
    // A guess: a side and a reach, taken as the taker walks up.
    cpuKeeperWant_ =
        (rnd.range(0.0f, 1.0f) < 0.5f ? -1.0f : 1.0f) * rnd.range(tuning.reach.x, tuning.reach.y);
    // A keeper that reads the kick gets no time yet: computerKeeper() sets it once the aim is
    // fixed. A guessing one goes 0.2 to 1.2 seconds after aiming begins.
    cpuKeeperPressAt_ = cpuKeeperReads_ ? -1.0 : now + rnd.range(0.2f, 1.2f);
    // The real hold is worked out at the press, from the reach then wanted.
    cpuKeeperHold_ = 0.0;
  }
}

// The first moment from `after` the aim marker passes x.
double PenaltyShootout::nextMarkerTime(float x, double after) const {
  // Steps through time and looks for the marker passing x between two samples: the differences to
  // x then have opposite signs, or one is 0, so their product is not positive. With samples at
  // 0.30 and 0.31 and x at 0.305 the second time is returned. The search covers two periods; an x
  // beyond the swing is not found and gives `after` itself.
  const double step = 0.002;
  float prev = tuning.markerHalfWidth * triangle((after - markerStart_) / tuning.markerPeriod);
  for (double t = after + step; t < after + 2.0 * tuning.markerPeriod; t += step) {
    const float cur = tuning.markerHalfWidth * triangle((t - markerStart_) / tuning.markerPeriod);
    if ((prev - x) * (cur - x) <= 0.0f) return t;
    prev = cur;
  }
  return after;
}

void PenaltyShootout::computerTaker(double now) {
  if (human_[static_cast<size_t>(kicker_)]) return;
  // Aim and release cannot fall in one call, so even the shortest hold lasts until a later update.
  // The aim is the marker's real place on this frame, not the planned spot.
  if (phase_ == Phase::Aiming && cpuPressAt_ >= 0.0 && now >= cpuPressAt_) {
    aimX_ = markerX();
    chargeStart_ = now;
    phase_ = Phase::Charging;
  } else if (phase_ == Phase::Charging && now - chargeStart_ >= cpuReleaseAt_) {
    strike(power());
  }
}

void PenaltyShootout::computerKeeper(double now) {
  const int k = keeper();
  if (human_[static_cast<size_t>(k)] || keeperDived_) return;
  const PenaltyLevel& lv = tuning.levels[static_cast<size_t>(computerLevel())];
  Random& rnd = engine().random();
  // A reading keeper watches the aim the taker fixed, then goes for it.
  if (cpuKeeperReads_ && cpuKeeperPressAt_ < 0.0 && aimLocked()) {
    // The guess made in planComputerKick() is replaced by the true aim, and the press waits for
    // the level's reaction time. A press time of 0 or more keeps this from being done twice.
    cpuKeeperWant_ = aimX_;
    cpuKeeperPressAt_ = now + lv.keeperReaction;
  }
  if (!keeperPressed_) {
    // The side is not passed to press(), which takes it from the glove. The computer therefore has
    // to wait until the glove swings to the wanted half, like a human player.
    const bool wantRight = cpuKeeperWant_ >= 0.0f;
    // It presses once the glove points its way.
    if (cpuKeeperPressAt_ >= 0.0 && now >= cpuKeeperPressAt_ && (gloveX() >= 0.0f) == wantRight) {
      press(k, true);
      // The reverse of the sum in press(): a wanted distance of reach.x needs no hold, reach.y a
      // full one, and halfway between them half of fullReachHold. Distances outside that range are
      // clamped.
      const float reachShare = std::clamp(
          (std::abs(cpuKeeperWant_) - tuning.reach.x) / (tuning.reach.y - tuning.reach.x), 0.0f,
          1.0f);
      cpuKeeperHold_ =
          reachShare * tuning.fullReachHold + rnd.range(-lv.keeperHoldSpread, lv.keeperHoldSpread);
    }
  } else if (now - keeperPressTime_ >= cpuKeeperHold_) {
    // A random spread can make the hold negative; the release then comes on the next call, since
    // press and release are separate branches.
    press(k, false);
  }
}

bool PenaltyShootout::press(int side, bool down) {
  // False means that no shoot-out is running. While one is, true comes back even for a press
  // without effect, so the caller knows the input is taken.
  if (!running()) return false;
  if (side < 0 || side > 1) return true;
  const double now = engine().clock().time();
  if (side == kicker_) {
    // The taker's press fixes the aim and starts the charge, and letting go shoots. Outside Aiming
    // a press does nothing, so a second press cannot move the aim.
    if (down && phase_ == Phase::Aiming) {
      aimX_ = markerX();
      chargeStart_ = now;
      phase_ = Phase::Charging;
    } else if (!down && phase_ == Phase::Charging) {
      strike(power());
    }
    return true;
  }
  // The keeper may go from the moment aiming begins, before the ball is struck, until the flight
  // ends.
  const bool open = phase_ == Phase::Aiming || phase_ == Phase::Charging || phase_ == Phase::Flight;
  // keeperPressed_ stays set until nextKick(), so the keeper has one press, and with it one dive,
  // per kick.
  if (down && open && !keeperPressed_) {
    keeperSide_ = gloveX() < 0.0f ? -1.0f : 1.0f;
    keeperPressed_ = true;
    keeperPressTime_ = now;
  } else if (!down && keeperPressed_ && !keeperDived_) {
    // The hold sets the distance: a quick tap dives reach.x, half of fullReachHold reaches midway
    // between reach.x and reach.y, and longer holds stop at reach.y.
    const float share =
        std::clamp(static_cast<float>((now - keeperPressTime_) / tuning.fullReachHold), 0.0f, 1.0f);
    dive(keeperSide_ * (tuning.reach.x + share * (tuning.reach.y - tuning.reach.x)));
  }
  return true;
}

void PenaltyShootout::redHold() {
  // Without this test red's buttons could play for the computer in a one-player game.
  if (twoHumans_) press(1, true);
}
void PenaltyShootout::redRelease() {
  if (twoHumans_) press(1, false);
}

void PenaltyShootout::freezeKeeperAcross(bool frozen) {
  // Indexes 0 and 2 are the two goalkeepers. Each has several bodies below it, and all of them
  // need the same setting, or a limb would be held while the rest moves.
  for (int i : {0, 2})
    for (Rigidbody* rb : body(i).getComponentsInChildren<Rigidbody>(true))
      rb->freezePositionX = frozen;
}

void PenaltyShootout::dive(float reach) {
  keeperDived_ = true;
  diveTime_ = engine().clock().time();
  diveEnded_ = false;
  const int keeperBody = keeper() == 0 ? 0 : 2;
  // The keeper leaves its line across the mouth: the one time a body moves sideways.
  freezeKeeperAcross(false);
  // The speed is chosen so the reach is covered in diveSeconds: 1.2 in 0.4 seconds would need 3
  // per second. update() stops the sideways motion after that time.
  const float across = reach / tuning.diveSeconds;
  // Every part gets the same velocity, so the keeper moves as one piece instead of being pulled
  // along by its joints.
  for (Rigidbody* rb : body(keeperBody).getComponentsInChildren<Rigidbody>(true))
    rb->setVelocity({across, tuning.diveLift, 0.0f});
  effects().playJumpUp();
}

void PenaltyShootout::strike(float power) {
  phase_ = Phase::Flight;
  phaseStart_ = strikeTime_ = engine().clock().time();
  const float end = kicker_ == 0 ? 1.0f : -1.0f;
  const Vec3 from = transform().position();
  const float distance = std::abs(end * goalLineZ - from.z);
  // Power runs both ranges in a straight line: 0 gives the slowest, lowest shot and 1 the fastest,
  // highest one.
  const float speed = tuning.shotSpeed.x + power * (tuning.shotSpeed.y - tuning.shotSpeed.x);
  const float height = tuning.aimHeight.x + power * (tuning.aimHeight.y - tuning.aimHeight.x);
  // The ball's drag is a loss per second: solve the flight with it so the aim holds at the line.
  auto& rb = gameObject().require<Rigidbody>();
  // Turns the share lost per second into a decay rate: a drag of 0.5 leaves half after a second,
  // so k = -ln(0.5), about 0.69. The two floors prevent a logarithm of 0 and, without drag, a
  // division by 0 below.
  const float k = std::max(1e-3f, -std::log(std::max(1e-3f, 1.0f - rb.drag)));
  // This is the share of its whole possible way the ball needs to cover. At 1 or more it would not
  // arrive and the logarithm in the next step would have no value, hence the cap.
  const float reachable = std::min(0.95f, distance * k / speed);
  const float t = -std::log(1.0f - reachable) / k;
  const float spread = (1.0f - std::exp(-k * t)) / k;  // distance a unit start speed covers
  // Without the cap this gives back the chosen speed: with k = 0.5, distance 2 and speed 10,
  // reachable is 0.1, spread is 0.2 and 2 / 0.2 = 10. With the cap it comes out higher than speed,
  // so a slow shot still gets there.
  const float vz = distance / spread;
  const float vx = (aimX_ - from.x) / spread;
  // Solves height - from.y = (vy + g/k) * spread - g * t/k for vy, the rise under gravity and
  // drag, so the ball is at the wanted height when it reaches the line.
  const float vy = (height - from.y + kGravity * t / k) / spread - kGravity / k;
  rb.setVelocity({vx, vy, end * vz});
  // The sign follows the direction of the shot, so the ball rolls forward towards either goal.
  rb.setAngularVelocity({end * 8.0f, 0.0f, 0.0f});
  const int taker = kicker_ == 0 ? 1 : 3;
  auto& striker = body(taker).require<PlayerController2>();
  // The striker goes through a whole kick at once for its movement; the ball already has its
  // velocity from the lines above.
  striker.KickHold();
  striker.KickRelease();
  if (GameObject* fx = scene().findWithTag("effectSourceBall"))
    if (auto* s = fx->getComponent<effectControllerBall>()) s->BallKickSound();
}

void PenaltyShootout::onCollisionEnter(const Collision& c) {
  // Contacts count during the flight alone, so a ball bouncing about before the shot or after the
  // result leaves no mark.
  if (phase_ != Phase::Flight || !c.gameObject) return;
  const GameObject& o = *c.gameObject;
  // Touches are just noted here and do not end the kick: a ball off the keeper, post or bar can
  // still go in.
  if (isKeeperTag(o.tag(), keeper())) touchedKeeper_ = true;
  const std::string goal = kicker_ == 0 ? "RedGoal" : "BlueGoal";
  const std::string& n = o.name();
  if (n == goal + "TopBar") touchedBar_ = true;
  if (n == goal + "Post_Left" || n == goal + "Post_Right") touchedFrame_ = true;
}

void PenaltyShootout::onTriggerEnter(Collider& other) {
  if (phase_ != Phase::Flight) return;
  const std::string& tag = other.gameObject().tag();
  const bool atRed = kicker_ == 0;
  // Just the goal being shot at counts. settle() leaves the Flight phase, so a further trigger
  // from the same ball is ignored and a kick is counted once.
  if (tag == (atRed ? "redGoalTrigger" : "blueGoalTrigger")) {
    settle(Result::Goal);
  } else if (tag == (atRed ? "redAutTrigger" : "blueAutTrigger")) {
    const Vec3 p = transform().position();
    // The order decides mixed cases: a ball turned by the keeper onto the bar and out is Saved,
    // not Bar. The height is considered only if nothing was touched.
    settle(touchedKeeper_      ? Result::Saved
           : touchedBar_       ? Result::Bar
           : touchedFrame_     ? Result::Post
           : p.y > mouthHeight ? Result::OverBar
                               : Result::Wide);
  }
}

void PenaltyShootout::settle(Result r) {
  lastResult_ = r;
  const bool goal = r == Result::Goal;
  // The kick is written down before refreshTally() and decide() below, since both work from the
  // tallies.
  tally_[static_cast<size_t>(kicker_)].push_back(goal ? 1 : 0);
  phase_ = Phase::Outcome;
  phaseStart_ = engine().clock().time();
  const char* banner = goal                   ? "GOAL!"
                       : r == Result::Saved   ? "SAVED!"
                       : r == Result::Post    ? "OFF THE POST!"
                       : r == Result::Bar     ? "OFF THE BAR!"
                       : r == Result::OverBar ? "OVER THE BAR!"
                       : r == Result::Wide    ? "WIDE!"
                                              : "TOO WEAK!";
  lastBanner_ = banner;
  setLabel("penaltyBanner", banner);
  if (GameObject* b = scene().findIncludingInactive("penaltyBanner")) {
    b->setActive(true);
    if (auto* l = b->getComponent<Label>())
      l->color = goal                 ? Color(1.0f, 0.9f, 0.3f, 1.0f)
                 : r == Result::Saved ? Color(0.6f, 0.85f, 1.0f, 1.0f)
                                      : Color(1.0f, 0.55f, 0.5f, 1.0f);
  }
  // The stand of the side that is glad jumps: the taker's at a goal, the keeper's otherwise.
  const int glad = goal ? kicker_ : keeper();
  // The speed set here lasts as long as the banner; update() puts both stands back to 0.6
  // afterwards.
  if (auto* crowd = scene().requireIncludingInactive("PluginDeposu").getComponent<crowdControl>())
    (glad == 0 ? crowd->blueCrowdSpeed : crowd->redCrowdSpeed) = 0.085f;
  auto* ballFx = scene().findWithTag("effectSourceBall");
  auto* sounds = ballFx ? ballFx->getComponent<effectControllerBall>() : nullptr;
  if (goal && sounds) {
    for (int i = 0; i < 5; ++i) sounds->PlayBasket();  // as a match's goal sounds
  } else if (r == Result::Saved) {
    effects().playPunch();
  } else {
    effects().PotayaCarpma();
  }
  logLine("penalty kick " + std::to_string(tally_[0].size() + tally_[1].size()) + ": " +
          (kicker_ == 0 ? "blue " : "red ") + resultName(r));
  refreshTally();
  // Only winner_ is set here. The end panel waits for update(), which lets the banner run its time
  // first.
  decide();
}

void PenaltyShootout::decide() {
  const int n = tuning.kicksEach;
  const int kb = static_cast<int>(tally_[0].size()), kr = static_cast<int>(tally_[1].size());
  const int sb = score(0), sr = score(1);
  if (kb <= n && kr <= n) {
    // Within the five: decided once the side behind could not catch up with its kicks left.
    if (sb > sr + (n - kr)) winner_ = 0;
    if (sr > sb + (n - kb)) winner_ = 1;
  } else if (kb == kr && sb != sr) {
    winner_ = sb > sr ? 0 : 1;  // sudden death: a round that splits them
  }
}

void PenaltyShootout::refreshTally() {
  for (int side = 0; side < 2; ++side) {
    const auto& t = tally_[static_cast<size_t>(side)];
    const int shown = static_cast<int>(t.size());
    // Past the five the row shows the first five and the latest three.
    const int tail = std::max(0, shown - tuning.kicksEach);
    for (int i = 0; i < kDots; ++i) {
      int kick = -1;
      if (i < tuning.kicksEach) {
        if (i < shown) kick = t[static_cast<size_t>(i)];
      } else {
        const int slot = i - tuning.kicksEach;  // 0 .. 2
        // Slides the last three dots along with the extra kicks. With five regular kicks and 9
        // taken, tail is 4 and first is 1, so the slots show indexes 6, 7 and 8. Up to three extra
        // kicks first stays 0 and the dots fill from the left.
        const int first = std::max(0, tail - (kDots - tuning.kicksEach));
        const int index = tuning.kicksEach + first + slot;
        if (index < shown) kick = t[static_cast<size_t>(index)];
      }
      const std::string name =
          std::string(side == 0 ? "penaltyDotBlue" : "penaltyDotRed") + std::to_string(i);
      GameObject* o = scene().findIncludingInactive(name);
      if (!o) continue;
      // The extra dots stay hidden until both sides have finished their regular kicks.
      o->setActive(i < tuning.kicksEach || suddenDeath());
      if (auto* p = o->getComponent<Panel>()) p->color = dotColor(kick);
    }
  }
  setLabel("penaltyScore", std::to_string(score(0)) + " - " + std::to_string(score(1)));
  setActive("penaltySuddenDeath", suddenDeath() && winner_ < 0);
}

void PenaltyShootout::finish() {
  phase_ = Phase::Ended;
  phaseStart_ = engine().clock().time();
  MainScript& m = main();
  effects().PlaymacSonu();
  std::string title;
  // With one human the result is told from that player's view, who is blue; otherwise the winning
  // colour is named.
  if (twoHumans_ || (!human_[0] && !human_[1]))
    title = winner_ == 0 ? "BLUE WINS" : "RED WINS";
  else
    title = winner_ == 0 ? "YOU WIN!" : "YOU LOSE";
  setLabel("penaltyEndTitle", title);
  const int rounds = static_cast<int>(std::max(tally_[0].size(), tally_[1].size()));
  std::string line = std::to_string(score(0)) + " - " + std::to_string(score(1));
  if (rounds > tuning.kicksEach) line += " AFTER SUDDEN DEATH";
  setLabel("penaltyEndScore", line);
  std::string gold;
  // goldPaid_ is set before the routine starts, so one shoot-out cannot pay twice.
  if (payWin_ && winner_ == 0 && goldPaid_ == 0) {
    goldPaid_ = tuning.goldForWin;
    m.startRoutine("gainGoldAnim", m.gainGoldAnim(tuning.goldForWin));
    gold = "+" + std::to_string(tuning.goldForWin) + " GOLD";
  }
  setLabel("penaltyEndGold", gold);
  setActive("penaltyEndPanel", true);
  setActive("penaltySuddenDeath", false);
  // The end panel stands over the tally alone: the kick's banner, prompt and strips go.
  for (const char* name : {"penaltyBanner", "penaltyPrompt", "penaltyAimStrip", "penaltyPowerBar",
                           "penaltyGloveStrip"})
    setActive(name, false);
  logLine(std::string("penalty shoot-out won by ") + (winner_ == 0 ? "blue" : "red") + " " + line);
}

void PenaltyShootout::update() {
  MainScript& m = main();
  // The flag is compared with its value on the last frame, so opening and closing happen once per
  // change and not on every frame.
  if (m._penaltymode && !wasPenaltyMode_) open();
  if (!m._penaltymode && wasPenaltyMode_ && running()) close();
  wasPenaltyMode_ = m._penaltymode;
  if (!running()) return;
  const double now = engine().clock().time();
  switch (phase_) {
    case Phase::Ready:
      if (now - phaseStart_ >= tuning.readySeconds) {
        phase_ = Phase::Aiming;
        phaseStart_ = now;
        // Each kick's marker and glove start from a place of their own.
        markerStart_ = now - engine().random().range(0.0f, 1.0f) * tuning.markerPeriod;
        planComputerKick();
      }
      break;
    case Phase::Aiming:
      computerKeeper(now);
      computerTaker(now);
      // The phase is tested again because computerTaker() may have begun its charge a line
      // earlier; the shot clock must not shoot on top of that.
      if (phase_ == Phase::Aiming && now - phaseStart_ >= tuning.shotClock) {
        aimX_ = markerX();
        strike(0.0f);  // the taker waited too long: a weak shot goes by itself
      }
      break;
    case Phase::Charging:
      computerKeeper(now);
      computerTaker(now);
      break;
    case Phase::Flight: {
      computerKeeper(now);
      const Vec3 p = transform().position();
      const float line = goalLineZ;
      // Keeps the height at the first frame on or past the line, for judging a miss when no
      // trigger has settled the kick.
      if (crossHeight_ < 0.0f && std::abs(p.z) >= line) crossHeight_ = p.y;
      // The fallback for a ball that meets no trigger: it ends the kick after settleSeconds, or
      // once the ball is too far to the side.
      if (now - strikeTime_ >= tuning.settleSeconds || std::abs(p.x) > kOffPitchX) {
        settle(touchedKeeper_                                             ? Result::Saved
               : touchedBar_                                              ? Result::Bar
               : touchedFrame_                                            ? Result::Post
               : crossHeight_ > mouthHeight                               ? Result::OverBar
               : crossHeight_ >= 0.0f || std::abs(aimX_) > mouthHalfWidth ? Result::Wide
                                                                          : Result::Short);
      }
      break;
    }
    case Phase::Outcome:
      if (now - phaseStart_ >= tuning.bannerSeconds) {
        if (auto* crowd =
                scene().requireIncludingInactive("PluginDeposu").getComponent<crowdControl>())
          crowd->blueCrowdSpeed = crowd->redCrowdSpeed = 0.6f;
        // decide() has already run in settle(), so a winner_ still at -1 means another kick.
        if (winner_ >= 0)
          finish();
        else
          nextKick();
      }
      break;
    default:
      break;
  }
  // A dive carries the keeper to its reach and no further: there it drops.
  if (keeperDived_ && !diveEnded_ && now - diveTime_ >= tuning.diveSeconds) {
    diveEnded_ = true;
    for (Rigidbody* rb : body(keeper() == 0 ? 0 : 2).getComponentsInChildren<Rigidbody>(true)) {
      Vec3 v = rb->velocity();
      v.x = 0.0f;
      rb->setVelocity(v);
    }
    // diveEnded_ keeps this to one pass per dive.
    freezeKeeperAcross(true);
  }
  // The aim strip, the power bar and the glove follow the kick.
  if (GameObject* mk = scene().findIncludingInactive("penaltyAimMarker"))
    mk->transform().setLocalPosition({markerX() * kStripScale, 0.0f, 0.0f});
  if (GameObject* g = scene().findIncludingInactive("penaltyGloveMarker"))
    g->transform().setLocalPosition({gloveX() * tuning.reach.y * kStripScale, 0.0f, 0.0f});
  if (GameObject* f = scene().findIncludingInactive("penaltyPowerFill")) {
    // The fill grows from the bar's left end.
    const float share = std::max(0.001f, phase_ == Phase::Charging ? power() : 0.0f);
    f->transform().setLocalScale({share, 1.0f, 1.0f});
    // Scaling works from the centre, so the fill is moved left by half of what it lacks: at a
    // share of 0.5 the shift is a quarter of the bar's width, and the left edges meet.
    f->transform().setLocalPosition({-kPowerBarWidth * 0.5f * (1.0f - share), 0.0f, 0.0f});
  }
}

}  // namespace tv
