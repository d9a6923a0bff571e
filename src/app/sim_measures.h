#pragma once
// What the simulator measures of a running match, watched from outside the game's rules: every
// player touch of the ball (from the ball's own contacts), each goal with the touch before it,
// outs, head stuns, falls, the wait from a kick-off's release to its first touch, how much
// of the match clock is play and how much of play the ball spends in the air.
#include <array>
#include <string>
#include <vector>

#include "platform/math.h"

namespace tv {
class Engine;
class GameObject;
class MainScript;
class Rigidbody;
struct GameScene;
}  // namespace tv

namespace tv::sim {

// A ball that rises above this after the last touch makes an air goal; under it the ball rolled
// or skipped along the grass (a standing ball's centre is at its radius, 0.25).
inline constexpr float kAirGoalHeight = 0.6f;

struct GoalRecord {
  double at = 0.0;  // game seconds from the start of the watch
  bool blueScored = false;
  int blue = 0, red = 0;       // the score after it
  std::string lastTag;         // tag of the last player to touch the ball; empty when none did
  std::string lastPart;        // the part that touched it ("Head_jnt" for a header)
  Vec3 lastAt{0.0f};           // where the ball was at that touch
  double sinceLast = 0.0;      // seconds from that touch to the goal
  float peakSinceLast = 0.0f;  // highest the ball's centre rose from that touch to the goal
  bool own = false;            // the last touch was the conceding side's
  bool air = false;            // the ball was above kAirGoalHeight at the last touch or after it
  bool header = false;         // the scoring side's head touched it last, above kAirGoalHeight
  // The side that took the kick-off this goal came from scored it (false when none was seen).
  bool kickOffSideScored = false;
  // Seconds from that kick-off's first touch to the goal; -1 when the kick-off was not touched.
  double sinceKickOffTouch = -1.0;
};

// A goal this soon after a kick-off's first touch came from the kick-off itself.
inline constexpr double kQuickGoalSeconds = 3.0;

struct MatchMeasures {
  std::vector<GoalRecord> goals;
  int outs = 0;
  int headStuns = 0;
  int falls = 0;
  // Seconds from the ball's release at each kick-off to the first player touch.
  std::vector<double> kickOffFirstTouch;
  // Frames of play (from a kick-off's first touch until a goal or an out), and of those the ones
  // with the ball's centre above 1 m and above 2 m.
  long playFrames = 0;
  long frames = 0;  // every frame watched: the match clock
  long above1mFrames = 0;
  long above2mFrames = 0;
};

class MatchWatch {
 public:
  // Puts a touch recorder on the ball; keep the watch alive as long as the scene.
  MatchWatch(Engine& engine, const GameScene& scene);
  MatchWatch(const MatchWatch&) = delete;
  MatchWatch& operator=(const MatchWatch&) = delete;
  ~MatchWatch();

  // Call right after each engine frame.
  void afterFrame();
  const MatchMeasures& measures() const { return m_; }

  // Called by the recorder for each player part in contact with the ball.
  void touched(const GameObject& part);

 private:
  struct Touch {
    std::string tag, part;
    Vec3 at{0.0f};
    double time = 0.0;
    bool any = false;
  };

  Engine& engine_;
  MainScript& main_;
  GameObject& ball_;
  Rigidbody& ballBody_;
  std::array<GameObject*, 4> players_{};
  double start_ = 0.0;
  MatchMeasures m_;
  Touch last_;
  float peak_ = 0.0f;  // highest ball centre since the last touch
  bool wasKinematic_ = true;
  double releasedAt_ = -1.0;      // the kick-off release waiting for its first touch; -1 when none
  double kickOffTouchAt_ = -1.0;  // the first touch of the last kick-off; -1 before it
  int kickOffRed_ = -1;           // the side of the last kick-off: 1 red, 0 blue, -1 none yet
  bool inPlay_ = false;
  bool outGate_ = true;
  int blue_ = 0, red_ = 0;
  std::array<bool, 4> stunned_{};
  std::array<bool, 4> fallen_{};
};

}  // namespace tv::sim
