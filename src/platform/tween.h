#pragma once
// One tween engine for the tweening library (float values with a setter, local moves, group fades,
// position shakes) and the UI toolkit's tweens (position, alpha, scale and colour along an easing
// curve). A tween runs in game time unless set to real time, as the pause panel's are.
// Targets are held weakly: a tween whose object is gone ends without touching it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/math.h"
#include "platform/random.h"
#include "platform/ui.h"

namespace tv {

class Clock;
class GameObject;
class Scene;
class Transform;

enum class TimeMode { Game, Real };

enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InSine,
  OutSine,
  InOutSine,
  InBack,
  OutBack,
  InOutBack,
};
// The tweening library's easing where the caller sets none; UI tweens default to linear.
inline constexpr Ease kDefaultEase = Ease::OutQuad;
// Eased progress for t in [0, 1] (t is clamped); 0 at 0 and exactly 1 at 1.
float applyEase(Ease ease, float t);

struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;
  float outTangent = 0.0f;
};

// Keyframes joined by cubic Hermite segments; before the first key and after the last the curve
// holds that key's value. An infinite tangent makes its segment a step.
class AnimationCurve {
 public:
  AnimationCurve() = default;
  AnimationCurve(std::initializer_list<Keyframe> keys);
  explicit AnimationCurve(const std::vector<Keyframe>& keys);

  // Straight from (t0, v0) to (t1, v1).
  static AnimationCurve linear(float t0 = 0.0f, float v0 = 0.0f, float t1 = 1.0f, float v1 = 1.0f);
  // Flat at both ends: slow out, slow in.
  static AnimationCurve easeInOut(float t0 = 0.0f, float v0 = 0.0f, float t1 = 1.0f,
                                  float v1 = 1.0f);

  // Keys are kept sorted by time; a key with a time that is not a finite number is ignored.
  void addKey(Keyframe key);
  const std::vector<Keyframe>& keys() const { return keys_; }
  bool empty() const { return keys_.empty(); }

  // 0 for a curve without keys.
  float evaluate(float time) const;

 private:
  std::vector<Keyframe> keys_;
};

namespace detail {
struct Tween;
}

// Refers to one tween; harmless once the tween has ended. The setters chain and belong right
// after the tween was made, before it first advances.
class TweenHandle {
 public:
  TweenHandle() = default;

  // Running: not completed, not killed, target still there.
  bool isActive() const;
  // Stops the tween where it stands; no jump to the end, no completion call.
  void kill();

  TweenHandle& setTimeMode(TimeMode mode);
  TweenHandle& setEase(Ease ease);
  // The curve maps time (0 to 1) to progress; it is copied.
  TweenHandle& setCurve(const AnimationCurve& curve);
  TweenHandle& onComplete(std::function<void()> done);
  // Ends the tween when that object goes away (for setters that reach into it).
  TweenHandle& setTarget(const GameObject& target);

 private:
  friend class TweenEngine;
  explicit TweenHandle(std::weak_ptr<detail::Tween> t) : tween_(std::move(t)) {}
  std::weak_ptr<detail::Tween> tween_;
};

class TweenEngine {
 public:
  explicit TweenEngine(const Clock& clock, uint64_t seed = 1);
  ~TweenEngine();
  TweenEngine(const TweenEngine&) = delete;
  TweenEngine& operator=(const TweenEngine&) = delete;

  // Tweening library.
  TweenHandle tweenFloat(float from, float to, float duration, std::function<void(float)> setter,
                         Ease ease = kDefaultEase);
  TweenHandle localMove(Transform& transform, Vec3 to, float duration, Ease ease = kDefaultEase);
  // Fades a group's opacity: the widget's alpha, which multiplies into everything inside it.
  TweenHandle fade(Widget& group, float to, float duration, Ease ease = kDefaultEase);
  // Shakes around the local position the object has now, vibrato shakes per second, each heading
  // back across the start with up to `randomness` degrees of deviation, each axis within its
  // strength, shrinking to nothing when fadeOut is set; ends at the start position.
  TweenHandle shakePosition(Transform& transform, float duration, Vec3 strength, int vibrato = 10,
                            float randomness = 90.0f, bool fadeOut = true);

  // UI toolkit: one tween per kind per object. Starting one replaces the running one of that kind,
  // from the value the object has now. Linear unless a curve is given. They run in real time, as
  // the toolkit's tweens ignore the time scale: panels still fade while the game is paused.
  TweenHandle uiPosition(GameObject& object, Vec3 toLocal, float duration,
                         const AnimationCurve* curve = nullptr);
  TweenHandle uiAlpha(GameObject& object, float to, float duration,
                      const AnimationCurve* curve = nullptr);
  TweenHandle uiScale(GameObject& object, Vec3 to, float duration,
                      const AnimationCurve* curve = nullptr);
  TweenHandle uiColor(GameObject& object, Color to, float duration,
                      const AnimationCurve* curve = nullptr);

  // Kills every tween on that object; returns how many were running.
  int kill(const GameObject& target);
  void killAll();
  std::size_t activeCount() const;

  // The shakes' random source, seeded so a replay shakes the same.
  void seed(uint64_t seed) { random_.seed(seed); }

  // Advances every tween; the engine calls it once a frame after the components' updates.
  void update();

 private:
  TweenHandle add(std::shared_ptr<detail::Tween> tween);
  std::shared_ptr<detail::Tween> make(float duration, const GameObject* target);
  void replaceUiTween(const GameObject& object, int kind);
  static bool targetAlive(const detail::Tween& t);

  const Clock& clock_;
  Random random_;
  std::vector<std::shared_ptr<detail::Tween>> tweens_;
  bool updating_ = false;
};

}  // namespace tv
