#pragma once
// The human stand-ins of the simulator: each plays one side through the same one-button
// handlers a finger uses, by a rule of its own.
#include <deque>

#include "platform/math.h"

namespace tv {
class Engine;
class GameObject;
class PlayerButtonControls;
}  // namespace tv

namespace tv::sim {

// Skilled presses on the very frame its prediction says, from the ball's exact velocity and the
// bodies' contact flags: faster and better informed than a hand. Human plays the same way as a
// person can: on what the screen showed a reaction time ago.
enum class PolicyKind { Idle, Masher, Timed, Beat, Skilled, Human };

// A person's reaction, drawn afresh for every press.
inline constexpr double kReactionMin = 0.15;
inline constexpr double kReactionMax = 0.25;
// The eye judges a speed from the frames it saw over this long: three frames at 60 Hz.
inline constexpr double kSpeedWindow = 0.05;

class Policy {
 public:
  // `beatSeconds` is the period of the Beat policy; the others ignore it.
  Policy(PolicyKind kind, bool blue, Engine& e, double beatSeconds = 0.5);

  // One frame: `keeper` and `striker` are the side's two bodies.
  void frame(PlayerButtonControls& b, const GameObject& ball, const GameObject& keeper,
             const GameObject& striker);
  bool held() const { return held_; }
  // Human: the reaction the next press waits for.
  double reaction() const { return reaction_; }

 private:
  // What the screen shows of a frame: where the ball and the side's two bodies are, and how
  // upright each body stands.
  struct Seen {
    double t = 0.0;
    Vec3 ball{0.0f};
    Vec3 body[2]{};
    Vec3 up[2]{};
  };
  bool human(const GameObject& ball, const GameObject& keeper, const GameObject& striker,
             double now);
  // The skilled reading of one view: the ball where it is, moving as it moves, `ahead` seconds
  // from now until the press reaches the leg.
  bool reads(Vec3 b, Vec3 v, const Vec3 body[2], const Vec3 up[2], double ahead, double now);

  bool skilled(const GameObject& ball, const GameObject& keeper, const GameObject& striker,
               double now);

  PolicyKind kind_;
  bool blue_;
  Engine& e_;
  double beat_;
  bool held_ = false;
  double next_ = 0.0;
  double heldSince_ = 0.0;
  double holdFor_ = 0.0;
  std::deque<Seen> seen_;
  double reaction_ = 0.2;
};

}  // namespace tv::sim
