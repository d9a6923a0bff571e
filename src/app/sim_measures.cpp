#include "app/sim_measures.h"

#include <string_view>

#include "content/GameScene.h"
#include "match/MainScript.h"
#include "platform/component.h"
#include "platform/engine.h"
#include "platform/physics3d.h"
#include "platform/scene.h"
#include "players/PlayerController2.h"

namespace tv::sim {

namespace {

bool isPlayerTag(std::string_view tag) { return tag.rfind("player", 0) == 0; }
bool isBlueTag(std::string_view tag) { return tag.rfind("player1_", 0) == 0; }

// A body counts as fallen once it tips past 75 degrees from upright (on its front or its back; a
// lunge at the ball leans it up to 65), and as up again under 30.
constexpr float kFallenUpY = 0.26f;
constexpr float kStandingUpY = 0.87f;

// Sits on the ball and tells the watch of every player part touching it, at the first contact
// and each step the contact lasts, so the last touch is where the ball left the player.
class BallTouchRecorder : public ComponentT<BallTouchRecorder> {
 public:
  MatchWatch* watch = nullptr;
  void onCollisionEnter(const Collision& c) override { tell(c); }
  void onCollisionStay(const Collision& c) override { tell(c); }

 private:
  void tell(const Collision& c) const {
    if (watch && c.gameObject && isPlayerTag(c.gameObject->tag())) watch->touched(*c.gameObject);
  }
};

}  // namespace

MatchWatch::MatchWatch(Engine& engine, const GameScene& scene)
    : engine_(engine),
      main_(scene.mainObj->require<MainScript>()),
      ball_(*scene.ball),
      ballBody_(scene.ball->require<Rigidbody>()) {
  for (size_t i = 0; i < players_.size(); ++i) players_[i] = scene.players[i];
  start_ = engine_.clock().time();
  blue_ = main_.blueTeamScore;
  red_ = main_.redTeamScore;
  wasKinematic_ = ballBody_.isKinematic();
  ball_.addComponent<BallTouchRecorder>().watch = this;
}

MatchWatch::~MatchWatch() {
  if (auto* r = ball_.getComponent<BallTouchRecorder>()) r->watch = nullptr;
}

void MatchWatch::touched(const GameObject& part) {
  last_ = {part.tag(), part.name(), ball_.transform().position(), engine_.clock().time(), true};
  peak_ = last_.at.y;
  if (releasedAt_ >= 0.0) {
    m_.kickOffFirstTouch.push_back(last_.time - releasedAt_);
    kickOffTouchAt_ = last_.time;
    releasedAt_ = -1.0;
    inPlay_ = true;
  }
}

void MatchWatch::afterFrame() {
  const double now = engine_.clock().time();
  const Vec3 ball = ball_.transform().position();
  // A kick-off holds the ball still and clears who touched it; its release starts the wait for
  // the first touch.
  const bool kinematic = ballBody_.isKinematic();
  if (kinematic && !wasKinematic_) {
    last_ = {};
    releasedAt_ = -1.0;
    kickOffTouchAt_ = -1.0;
    kickOffRed_ = main_.sira_Red ? 1 : 0;  // the kick-off routine names its side before the hold
    inPlay_ = false;
  } else if (!kinematic && wasKinematic_) {
    releasedAt_ = now;
  }
  wasKinematic_ = kinematic;
  ++m_.frames;
  if (last_.any && ball.y > peak_) peak_ = ball.y;

  if (main_.blueTeamScore != blue_ || main_.redTeamScore != red_) {
    GoalRecord g;
    g.at = now - start_;
    g.blueScored = main_.blueTeamScore > blue_;
    g.blue = main_.blueTeamScore;
    g.red = main_.redTeamScore;
    if (last_.any) {
      g.lastTag = last_.tag;
      g.lastPart = last_.part;
      g.lastAt = last_.at;
      g.sinceLast = now - last_.time;
      g.peakSinceLast = peak_;
      g.own = isBlueTag(last_.tag) != g.blueScored;
      g.air = peak_ > kAirGoalHeight;
      // A head on the pitch is a body lying there: a header meets the ball in the air.
      g.header = !g.own && last_.part == "Head_jnt" && last_.at.y > kAirGoalHeight;
    }
    g.kickOffSideScored = kickOffRed_ >= 0 && (kickOffRed_ == 0) == g.blueScored;
    if (kickOffTouchAt_ >= 0.0) g.sinceKickOffTouch = now - kickOffTouchAt_;
    m_.goals.push_back(g);
    blue_ = main_.blueTeamScore;
    red_ = main_.redTeamScore;
  }
  if (outGate_ && !main_.canAutTrig) ++m_.outs;
  outGate_ = main_.canAutTrig;
  // Play runs from a kick-off's first touch until a goal or an out stops it.
  if (!main_.canGoal || !main_.canAutTrig || main_.gameEndFlag) inPlay_ = false;
  if (inPlay_) {
    ++m_.playFrames;
    if (ball.y > 1.0f) ++m_.above1mFrames;
    if (ball.y > 2.0f) ++m_.above2mFrames;
  }

  for (size_t i = 0; i < players_.size(); ++i) {
    GameObject* p = players_[i];
    if (!p) continue;
    const bool s = p->require<PlayerController2>().isStunnedKafaPunch;
    if (s && !stunned_[i]) ++m_.headStuns;
    stunned_[i] = s;
    const float upY = p->transform().up().y;
    if (!fallen_[i] && upY < kFallenUpY) {
      fallen_[i] = true;
      ++m_.falls;
    } else if (fallen_[i] && upY > kStandingUpY) {
      fallen_[i] = false;
    }
  }
}

}  // namespace tv::sim
