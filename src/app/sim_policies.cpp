#include "app/sim_policies.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/physics3d.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "players/PlayerButtonControls.h"
#include "players/PlayerController2.h"

namespace tv::sim {

namespace {

// Where the skilled player wants the ball when the leg comes through: in front of the body,
// about a leg's length ahead, low enough for a foot or a jumping head.
constexpr float kMeetNear = 0.15f;
constexpr float kMeetFar = 1.1f;
constexpr float kMeetHigh = 1.6f;
// Seconds from a press until the leg is out in front: half the 0.35 s swing for a ball at the
// feet, longer for one in the air, which the jump has to climb to.
constexpr float kLeadLow = 0.12f;
constexpr float kLeadHigh = 0.28f;
// A ball on the grass is lifted by holding the whole swing; one in the air is met with a short
// jab (0.11 s: on the lively pitch a longer one kept the body up while the bounce came back).
constexpr double kHoldLow = 0.35;
constexpr double kHoldHigh = 0.11;
// A hand is not exact to the frame: every hold and every rest is off by up to this, either way.
// Without it the figures turned on single frames (a 0.19 s jab won 67 of 100, 0.2 s 39).
constexpr float kTimingSpread = 0.03f;
constexpr float kGravity = 9.81f;
// Seconds from one chasing hop to the next: a hop lands and the body stands again in about this.
constexpr double kStride = 0.7;

bool ready(const GameObject& body) {
  const auto& p = body.require<PlayerController2>();
  return !p.isStunnedKafaPunch && (p.leftLegOnGround || p.rightLegOnGround);
}

bool upright(const GameObject& body) { return body.transform().up().y > 0.9f; }

}  // namespace

Policy::Policy(PolicyKind kind, bool blue, Engine& e, double beatSeconds)
    : kind_(kind), blue_(blue), e_(e), beat_(beatSeconds) {
  if (kind_ == PolicyKind::Human)
    reaction_ =
        e_.random().range(static_cast<float>(kReactionMin), static_cast<float>(kReactionMax));
}

bool Policy::skilled(const GameObject& ball, const GameObject& keeper, const GameObject& striker,
                     double now) {
  if (held_) return now - heldSince_ < holdFor_;  // hold through the swing, then let go
  if (now < next_) return false;                  // back on the feet first
  const float s = blue_ ? 1.0f : -1.0f;           // the side's attacking direction along z
  const Vec3 b = ball.transform().position();
  const Vec3 v = ball.require<Rigidbody>().velocity();
  bool meet = false, high = false;
  for (const GameObject* body : {&striker, &keeper}) {
    if (!ready(*body)) continue;
    const Vec3 p = body->transform().position();
    const float lead = b.y > 0.8f ? kLeadHigh : kLeadLow;
    const float ahead = s * (b.z + v.z * lead - p.z);
    const float y = b.y + v.y * lead - 0.5f * kGravity * lead * lead;
    // A body leaning back jumps backwards, away from the ball: wait for it to stand.
    const bool leaningBack = s * body->transform().up().z < -0.3f;
    if (ahead > kMeetNear && ahead < kMeetFar && y < kMeetHigh && !leaningBack) {
      meet = true;
      high = high || y > 0.6f;
    }
  }
  if (!upright(striker)) return false;
  if (!meet) {
    // Nothing to meet yet: a ball ahead of the striker is chased in hops, one per stride.
    const float behindBall = s * (b.z - striker.transform().position().z);
    if (behindBall < kMeetFar || now - heldSince_ < kStride) return false;
  }
  heldSince_ = now;
  holdFor_ = (high ? kHoldHigh : kHoldLow) + e_.random().range(-kTimingSpread, kTimingSpread);
  return true;
}

bool Policy::reads(Vec3 b, Vec3 v, const Vec3 body[2], const Vec3 up[2], double ahead, double now) {
  const float s = blue_ ? 1.0f : -1.0f;
  bool meet = false, high = false;
  for (int i = 1; i >= 0; --i) {   // striker first, as the skilled player looks
    if (up[i].y < 0.9f) continue;  // a tipped body looks down: it cannot kick
    const float lead = static_cast<float>(ahead) + (b.y > 0.8f ? kLeadHigh : kLeadLow);
    const float along = s * (b.z + v.z * lead - body[i].z);
    const float y = b.y + v.y * lead - 0.5f * kGravity * lead * lead;
    const bool leaningBack = s * up[i].z < -0.3f;
    if (along > kMeetNear && along < kMeetFar && y < kMeetHigh && !leaningBack) {
      meet = true;
      high = high || y > 0.6f;
    }
  }
  if (up[1].y < 0.9f) return false;
  if (!meet) {
    const float behindBall = s * (b.z - body[1].z);
    if (behindBall < kMeetFar || now - heldSince_ < kStride) return false;
  }
  heldSince_ = now;
  holdFor_ = (high ? kHoldHigh : kHoldLow) + e_.random().range(-kTimingSpread, kTimingSpread);
  return true;
}

bool Policy::human(const GameObject& ball, const GameObject& keeper, const GameObject& striker,
                   double now) {
  Seen here;
  here.t = now;
  here.ball = ball.transform().position();
  const GameObject* bodies[2] = {&keeper, &striker};
  for (int i = 0; i < 2; ++i) {
    here.body[i] = bodies[i]->transform().position();
    here.up[i] = bodies[i]->transform().up();
  }
  seen_.push_back(here);
  while (!seen_.empty() && seen_.front().t < now - 1.0) seen_.pop_front();
  if (held_) return now - heldSince_ < holdFor_;  // hold through the swing, then let go
  if (now < next_) return false;
  // The newest view at least a reaction old, and one a few frames before it for the speed.
  const Seen* view = nullptr;
  const Seen* before = nullptr;
  for (auto it = seen_.rbegin(); it != seen_.rend(); ++it) {
    if (!view) {
      if (it->t <= now - reaction_) view = &*it;
    } else if (it->t <= view->t - kSpeedWindow) {
      before = &*it;
      break;
    }
  }
  if (!view || !before) return false;
  const Vec3 v = (view->ball - before->ball) / static_cast<float>(view->t - before->t);
  // A person times the press to where the ball will be: from the view, across the reaction.
  if (!reads(view->ball, v, view->body, view->up, now - view->t, now)) return false;
  reaction_ = e_.random().range(static_cast<float>(kReactionMin), static_cast<float>(kReactionMax));
  return true;
}

void Policy::frame(PlayerButtonControls& b, const GameObject& ball, const GameObject& keeper,
                   const GameObject& striker) {
  const double now = e_.clock().time();
  bool want = held_;
  switch (kind_) {
    case PolicyKind::Idle:
      want = false;
      break;
    case PolicyKind::Masher:
      if (now >= next_) {
        want = !held_;
        next_ = now + e_.random().range(0.08f, 0.5f);
      }
      break;
    case PolicyKind::Timed: {
      // Press when the ball comes within reach of either player; let go after the swing.
      const Vec3 bp = ball.transform().position();
      auto near = [&](const GameObject& p) {
        const Vec3 d = bp - p.transform().position();
        return std::abs(d.z) < 1.4f && d.y < 2.2f;
      };
      if (!held_ && now >= next_ && (near(keeper) || near(striker))) {
        want = true;
        next_ = now + 0.35;
      } else if (held_ && now >= next_) {
        want = false;
        next_ = now + 0.15;
      }
      break;
    }
    case PolicyKind::Beat:
      // Never looks: held for the first half of every period.
      want = std::fmod(now, beat_) < beat_ * 0.5;
      break;
    case PolicyKind::Human:
      want = human(ball, keeper, striker, now);
      if (held_ && !want) next_ = now + 0.25 + e_.random().range(-kTimingSpread, kTimingSpread);
      break;
    case PolicyKind::Skilled:
      want = skilled(ball, keeper, striker, now);
      if (held_ && !want)  // let the bodies land and stand before the next
        next_ = now + 0.25 + e_.random().range(-kTimingSpread, kTimingSpread);
      break;
  }
  if (want == held_) return;
  held_ = want;
  if (blue_) {
    if (want)
      b.twoplayersBlue_onebuttonmodeKickHold();
    else
      b.twoplayersBlue_onebuttonmodeKickRelease();
  } else {
    if (want)
      b.twoplayersRed_onebuttonmodeKickHold();
    else
      b.twoplayersRed_onebuttonmodeKickRelease();
  }
}

}  // namespace tv::sim
