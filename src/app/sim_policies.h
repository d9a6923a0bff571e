#pragma once
// The human stand-ins of the simulator: each plays one side through the same one-button
// handlers a finger uses, by a rule of its own.
#include "platform/math.h"

namespace tv {
class Engine;
class GameObject;
class PlayerButtonControls;
}  // namespace tv

namespace tv::sim {

enum class PolicyKind { Idle, Masher, Timed, Beat, Skilled };

class Policy {
 public:
  // `beatSeconds` is the period of the Beat policy; the others ignore it.
  Policy(PolicyKind kind, bool blue, Engine& e, double beatSeconds = 0.5)
      : kind_(kind), blue_(blue), e_(e), beat_(beatSeconds) {}

  // One frame: `keeper` and `striker` are the side's two bodies.
  void frame(PlayerButtonControls& b, const GameObject& ball, const GameObject& keeper,
             const GameObject& striker);

 private:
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
};

}  // namespace tv::sim
