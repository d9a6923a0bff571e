/*
 * Drives values over time from a clock, each animation held in one shared record. A factory method
 * gets a record from make(), reads the current value, stores a closure that writes the
 * interpolated value, and passes the record to add(), which lists it and returns a weak handle. On
 * each update() the elapsed fraction goes through the ease or curve and then into that closure.
 * Killing only sets a flag, and the sweep at the end of update() removes records, so callbacks may
 * kill or start tweens in the middle of a pass. Handle setters edit the same record that update()
 * reads.
 */
#include "platform/tween.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace tv {

// ---- Easing ------------------------------------------------------------------------------

float applyEase(Ease ease, float t) {
  if (!(t > 0.0f)) return 0.0f;  // also catches NaN
  if (t >= 1.0f) return 1.0f;
  constexpr float c1 = 1.70158f;  // the usual overshoot of the back eases
  constexpr float c2 = c1 * 1.525f;
  constexpr float c3 = c1 + 1.0f;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2.0f - t);
    case Ease::InOutQuad: {
      // The two halves meet at 0.5: t = 0.25 gives 0.125, and t = 0.75 gives u = 0.5 and so 0.875.
      if (t < 0.5f) return 2.0f * t * t;
      const float u = -2.0f * t + 2.0f;
      return 1.0f - u * u * 0.5f;
    }
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic: {
      const float u = 1.0f - t;
      return 1.0f - u * u * u;
    }
    case Ease::InOutCubic: {
      if (t < 0.5f) return 4.0f * t * t * t;
      const float u = -2.0f * t + 2.0f;
      return 1.0f - u * u * u * 0.5f;
    }
    case Ease::InSine:
      return 1.0f - std::cos(t * kPi * 0.5f);
    case Ease::OutSine:
      return std::sin(t * kPi * 0.5f);
    case Ease::InOutSine:
      return -(std::cos(kPi * t) - 1.0f) * 0.5f;
    case Ease::InBack:
      // c3 is c1 + 1, so t = 1 would give exactly the full way. Before that the value dips below
      // 0, about -0.088 at t = 0.5, and the target briefly moves backwards.
      return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack: {
      const float u = t - 1.0f;
      return 1.0f + c3 * u * u * u + c1 * u * u;
    }
    case Ease::InOutBack: {
      if (t < 0.5f) {
        const float u = 2.0f * t;
        return u * u * ((c2 + 1.0f) * u - c2) * 0.5f;
      }
      const float u = 2.0f * t - 2.0f;
      return (u * u * ((c2 + 1.0f) * u + c2) + 2.0f) * 0.5f;
    }
  }
  // Reached only by a value that is none of the enumerators; it then runs linear.
  return t;
}

// ---- AnimationCurve ----------------------------------------------------------------------

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) {
  for (const Keyframe& k : keys) addKey(k);
}

AnimationCurve::AnimationCurve(const std::vector<Keyframe>& keys) {
  for (const Keyframe& k : keys) addKey(k);
}

AnimationCurve AnimationCurve::linear(float t0, float v0, float t1, float v1) {
  // With the same slope at both ends the Hermite segment becomes a straight line. Equal times get
  // slope 0 instead of a division by zero.
  const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
  return AnimationCurve{{t0, v0, slope, slope}, {t1, v1, slope, slope}};
}

AnimationCurve AnimationCurve::easeInOut(float t0, float v0, float t1, float v1) {
  // Zero tangents leave just the S-shaped blend of the two values: a quarter of the way through
  // the time, about 0.156 of the change is done.
  return AnimationCurve{{t0, v0, 0.0f, 0.0f}, {t1, v1, 0.0f, 0.0f}};
}

void AnimationCurve::addKey(Keyframe key) {
  if (!std::isfinite(key.time)) return;
  // Goes in after keys of the same time, so equal times keep the order they were added in and act
  // as a jump. A NaN time would break the sorted order this search relies on.
  auto at = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                             [](float t, const Keyframe& k) { return t < k.time; });
  keys_.insert(at, key);
}

float AnimationCurve::evaluate(float time) const {
  if (keys_.empty()) return 0.0f;
  if (std::isnan(time) || time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  // The checks above leave a time strictly inside the key range, so this finds neither the first
  // key nor the end, and both neighbours exist.
  auto upper = std::upper_bound(keys_.begin(), keys_.end(), time,
                                [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& k1 = *upper;
  const Keyframe& k0 = *(upper - 1);
  const float span = k1.time - k0.time;
  if (span <= 0.0f) return k1.value;
  // Tangents are value per unit of time, while u below runs from 0 to 1, so they are scaled by the
  // segment's length.
  const float m0 = k0.outTangent * span;
  const float m1 = k1.inTangent * span;
  // Holds the left value until the next key's time. Without this an infinite tangent times a zero
  // weight would give NaN.
  if (!std::isfinite(m0) || !std::isfinite(m1)) return k0.value;
  const float u = (time - k0.time) / span;
  const float u2 = u * u;
  const float u3 = u2 * u;
  // The Hermite weights: h00 and h01 add up to 1 and blend the values, h10 and h11 weigh the
  // tangents. At u = 0.5 they are 0.5, 0.125, 0.5 and -0.125.
  const float h00 = 2.0f * u3 - 3.0f * u2 + 1.0f;
  const float h10 = u3 - 2.0f * u2 + u;
  const float h01 = -2.0f * u3 + 3.0f * u2;
  const float h11 = u3 - u2;
  return h00 * k0.value + h10 * m0 + h01 * k1.value + h11 * m1;
}

// ---- Tween record ------------------------------------------------------------------------

namespace detail {

// The engine's list owns this record and handles only watch it, so it dies with the sweep in
// update(). `start` has meaning only against the clock that `mode` selects.
struct Tween {
  const Clock* clock = nullptr;
  TimeMode mode = TimeMode::Game;
  double start = 0.0;  // reading of the mode's clock when the tween began
  double duration = 0.0;
  Ease ease = Ease::Linear;
  // When set, it takes the place of `ease`.
  std::optional<AnimationCurve> curve;
  // Receives eased progress, which may leave 0..1 with the back eases or a custom curve.
  std::function<void(float progress)> apply;
  std::function<void()> onComplete;
  const Scene* scene = nullptr;
  uint64_t targetId = 0;  // 0: no object to outlive
  // The closures hold raw pointers to their targets, so update() looks at this token before it
  // calls them.
  std::weak_ptr<const void> targetAlive;
  int uiKind = 0;
  // Both flags take the tween out of the running at once, though the record stays listed until the
  // next sweep.
  bool killed = false;
  bool finished = false;

  double now() const { return mode == TimeMode::Real ? clock->realTime() : clock->time(); }
  float progress(float t) const { return curve ? curve->evaluate(t) : applyEase(ease, t); }
};

}  // namespace detail

namespace {

enum UiKind : int { kNotUi = 0, kUiPosition, kUiAlpha, kUiScale, kUiColor };

// Exact at both ends, so a finished tween lands on its end value.
template <class T>
T lerpExact(const T& a, const T& b, float p) {
  if (p == 1.0f) return b;
  if (p == 0.0f) return a;
  // p is not clamped: from 0 to 10, a progress of 1.1 gives 11, which is how an overshooting ease
  // shows.
  return a + (b - a) * p;
}

}  // namespace

// ---- TweenHandle -------------------------------------------------------------------------

bool TweenHandle::isActive() const {
  // The lock fails once the record has been swept or the engine is gone. The loss of a target
  // shows here after update() has marked the tween killed.
  auto t = tween_.lock();
  return t && !t->killed && !t->finished;
}

void TweenHandle::kill() {
  if (auto t = tween_.lock()) t->killed = true;
}

TweenHandle& TweenHandle::setTimeMode(TimeMode mode) {
  if (auto t = tween_.lock(); t && t->mode != mode) {
    // The two clocks read differently, so the elapsed time is carried over. Started at 10 and now
    // at 12 on one clock, with the other at 50, the new start is 48.
    const double elapsed = t->now() - t->start;
    t->mode = mode;
    t->start = t->now() - elapsed;
  }
  return *this;
}

TweenHandle& TweenHandle::setEase(Ease ease) {
  if (auto t = tween_.lock()) {
    t->ease = ease;
    // progress() prefers a curve over an ease, so an old curve would hide the new ease.
    t->curve.reset();
  }
  return *this;
}

TweenHandle& TweenHandle::setCurve(const AnimationCurve& curve) {
  if (auto t = tween_.lock()) t->curve = curve;
  return *this;
}

TweenHandle& TweenHandle::onComplete(std::function<void()> done) {
  if (auto t = tween_.lock()) t->onComplete = std::move(done);
  return *this;
}

TweenHandle& TweenHandle::setTarget(const GameObject& target) {
  if (auto t = tween_.lock()) {
    // Scene and id together also let kill(object) find a tween that was made without a target, as
    // tweenFloat() makes them.
    t->scene = &target.scene();
    t->targetId = target.id();
    t->targetAlive = target.liveness();
  }
  return *this;
}

// ---- TweenEngine -------------------------------------------------------------------------

TweenEngine::TweenEngine(const Clock& clock, uint64_t seed) : clock_(clock), random_(seed) {}

TweenEngine::~TweenEngine() = default;

// Starts the record in game time at the present moment but does not list it; the caller fills in
// the closure and then hands it to add().
std::shared_ptr<detail::Tween> TweenEngine::make(float duration, const GameObject* target) {
  auto t = std::make_shared<detail::Tween>();
  t->clock = &clock_;
  t->start = t->now();
  t->duration =
      duration > 0.0f ? static_cast<double>(duration) : 0.0;  // NaN and negatives: at once
  if (target) {
    t->scene = &target->scene();
    t->targetId = target->id();
    t->targetAlive = target->liveness();
  }
  return t;
}

TweenHandle TweenEngine::add(std::shared_ptr<detail::Tween> tween) {
  // An instant tween shows its end value right away; it completes at the next update.
  if (tween->duration <= 0.0 && tween->apply) tween->apply(tween->progress(1.0f));
  // Taken before the move below empties `tween`.
  TweenHandle handle(tween);
  tweens_.push_back(std::move(tween));
  return handle;
}

void TweenEngine::replaceUiTween(const GameObject& object, int kind) {
  for (auto& t : tweens_) {
    // Ids are compared together with the scene. Callers run this before add(), or the new tween
    // would match and kill itself. The old one stops where it stands, and the new one starts from
    // there.
    if (t->uiKind == kind && t->targetId == object.id() && t->scene == &object.scene()) {
      t->killed = true;
    }
  }
}

TweenHandle TweenEngine::tweenFloat(float from, float to, float duration,
                                    std::function<void(float)> setter, Ease ease) {
  auto t = make(duration, nullptr);
  t->ease = ease;
  t->apply = [from, to, set = std::move(setter)](float p) {
    // An empty setter is allowed; the tween then just serves as a timer for its completion call.
    if (set) set(lerpExact(from, to, p));
  };
  return add(std::move(t));
}

TweenHandle TweenEngine::localMove(Transform& transform, Vec3 to, float duration, Ease ease) {
  auto t = make(duration, &transform.gameObject());
  t->ease = ease;
  Transform* target = &transform;
  // The start is read once, here, so later moves by other code are overwritten rather than added
  // to.
  const Vec3 from = transform.localPosition();
  t->apply = [target, from, to](float p) { target->setLocalPosition(lerpExact(from, to, p)); };
  return add(std::move(t));
}

TweenHandle TweenEngine::fade(Widget& group, float to, float duration, Ease ease) {
  // Leaves uiKind at 0, so uiAlpha() does not replace this fade, nor this fade a running
  // uiAlpha().
  auto t = make(duration, &group.gameObject());
  t->ease = ease;
  Widget* target = &group;
  const float from = group.alpha;
  t->apply = [target, from, to](float p) { target->alpha = lerpExact(from, to, p); };
  return add(std::move(t));
}

namespace {

Vec3 randomUnit(Random& r) {
  // An even height and an even angle spread directions evenly over the sphere. Each call takes two
  // draws from the source, so changing their number or order changes seeded shakes.
  const float z = r.range(-1.0f, 1.0f);
  const float phi = r.range(0.0f, 2.0f * kPi);
  const float ring = std::sqrt(std::max(0.0f, 1.0f - z * z));
  return Vec3(ring * std::cos(phi), ring * std::sin(phi), z);
}

// `dir` turned by up to maxDegrees about a random axis across it.
Vec3 deviate(Random& r, Vec3 dir, float maxDegrees) {
  Vec3 axis = glm::cross(dir, randomUnit(r));
  // The random vector was almost parallel to `dir`, leaving no usable axis to normalize. A fixed
  // axis well away from `dir` gives one instead: Y when `dir` lies along X.
  if (glm::length(axis) < 1e-4f) {
    axis = glm::cross(dir, std::abs(dir.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0));
  }
  axis = glm::normalize(axis);
  const float angle = r.range(0.0f, maxDegrees) * kDeg2Rad;
  return glm::normalize(glm::angleAxis(angle, axis) * dir);
}

}  // namespace

// Draws all its random directions up front into a list of offsets, then moves linearly from one to
// the next, so the path does not depend on the frame rate.
TweenHandle TweenEngine::shakePosition(Transform& transform, float duration, Vec3 strength,
                                       int vibrato, float randomness, bool fadeOut) {
  auto t = make(duration, &transform.gameObject());
  t->ease = Ease::Linear;
  for (int i = 0; i < 3; ++i)
    strength[i] = std::isfinite(strength[i]) ? std::abs(strength[i]) : 0.0f;
  randomness = std::isfinite(randomness) ? std::clamp(randomness, 0.0f, 180.0f) : 0.0f;
  // At least one swing out and the way back; a bound keeps an absurd vibrato from eating memory.
  const double wanted = std::max(0, vibrato) * t->duration;
  // Vibrato 10 over 0.5 seconds wants 5 points: four swings and the final return.
  const size_t shakes = static_cast<size_t>(std::clamp(wanted, 2.0, 100000.0));

  // The loop below stops one short, so the last point stays zero and the path ends at the origin.
  std::vector<Vec3> points(shakes, Vec3(0.0f));
  const float reach = glm::length(strength);
  // Directions live among the axes the strength allows, so a one-axis shake swings to and fro.
  auto shape = [&](Vec3 d) {
    const Vec3 w = d * strength;
    const float len = glm::length(w);
    return len > 1e-6f ? w / len : Vec3(0.0f);
  };
  Vec3 dir = shape(randomUnit(random_));
  // The random direction can have next to nothing along the allowed axes; the strength's own
  // direction then stands in.
  if (dir == Vec3(0.0f) && reach > 0.0f) dir = strength / reach;
  for (size_t i = 0; i + 1 < shakes && reach > 0.0f; ++i) {
    if (i > 0) {
      // Turning the reversed direction sends each swing back across the start; with randomness 0
      // it is a plain to and fro.
      const Vec3 next = shape(deviate(random_, -dir, randomness));
      dir = next == Vec3(0.0f) ? -dir : next;
    }
    // Strength (3, 4, 0) has reach 5, so a swing straight along Y is cut from 5 to 4.
    Vec3 v = glm::clamp(dir * reach, -strength, strength);
    // With 5 points the four swings are scaled by 1, 0.75, 0.5 and 0.25.
    if (fadeOut) v *= static_cast<float>(shakes - 1 - i) / static_cast<float>(shakes - 1);
    points[i] = v;
  }

  Transform* target = &transform;
  const Vec3 origin = transform.localPosition();
  t->apply = [target, origin, points = std::move(points)](float p) {
    // Writes the origin itself at the end, free of rounding, and also when p is NaN.
    if (!(p < 1.0f)) {
      target->setLocalPosition(origin);
      return;
    }
    // With 5 points, p = 0.5 gives 2.5: segment 2, halfway from points[1] to points[2].
    const float at = std::max(0.0f, p) * static_cast<float>(points.size());
    const size_t seg = std::min(static_cast<size_t>(at), points.size() - 1);
    const Vec3 from = seg == 0 ? Vec3(0.0f) : points[seg - 1];
    target->setLocalPosition(origin + lerpExact(from, points[seg], at - static_cast<float>(seg)));
  };
  return add(std::move(t));
}

TweenHandle TweenEngine::uiPosition(GameObject& object, Vec3 toLocal, float duration,
                                    const AnimationCurve* curve) {
  replaceUiTween(object, kUiPosition);
  auto t = make(duration, &object);
  t->uiKind = kUiPosition;
  t->mode = TimeMode::Real;  // the UI toolkit's tweens ignore the time scale
  // make() read the game clock, so the start has to be read again in real time.
  t->start = t->now();
  t->ease = Ease::Linear;
  // Copied into the record, so the caller's curve need not outlive this call.
  if (curve) t->curve = *curve;
  Transform* target = &object.transform();
  const Vec3 from = target->localPosition();
  t->apply = [target, from, toLocal](float p) {
    target->setLocalPosition(lerpExact(from, toLocal, p));
  };
  return add(std::move(t));
}

// Shares uiPosition()'s scheme under its own kind, so a move and a scale can run on one object
// together.
TweenHandle TweenEngine::uiScale(GameObject& object, Vec3 to, float duration,
                                 const AnimationCurve* curve) {
  replaceUiTween(object, kUiScale);
  auto t = make(duration, &object);
  t->uiKind = kUiScale;
  t->mode = TimeMode::Real;  // the UI toolkit's tweens ignore the time scale
  t->start = t->now();
  t->ease = Ease::Linear;
  if (curve) t->curve = *curve;
  Transform* target = &object.transform();
  const Vec3 from = target->localScale();
  t->apply = [target, from, to](float p) { target->setLocalScale(lerpExact(from, to, p)); };
  return add(std::move(t));
}

TweenHandle TweenEngine::uiAlpha(GameObject& object, float to, float duration,
                                 const AnimationCurve* curve) {
  Widget* w = object.getComponent<Widget>();
  // Checked before anything is replaced. Setters on the empty handle returned here do nothing.
  if (!w) {
    logLine("uiAlpha: \"" + object.name() + "\" has no widget");
    return {};
  }
  replaceUiTween(object, kUiAlpha);
  auto t = make(duration, &object);
  t->uiKind = kUiAlpha;
  t->mode = TimeMode::Real;  // the UI toolkit's tweens ignore the time scale
  t->start = t->now();
  t->ease = Ease::Linear;
  if (curve) t->curve = *curve;
  const float from = w->alpha;
  t->apply = [w, from, to](float p) { w->alpha = lerpExact(from, to, p); };
  return add(std::move(t));
}

TweenHandle TweenEngine::uiColor(GameObject& object, Color to, float duration,
                                 const AnimationCurve* curve) {
  Widget* w = object.getComponent<Widget>();
  if (!w) {
    logLine("uiColor: \"" + object.name() + "\" has no widget");
    return {};
  }
  replaceUiTween(object, kUiColor);
  auto t = make(duration, &object);
  t->uiKind = kUiColor;
  t->mode = TimeMode::Real;  // the UI toolkit's tweens ignore the time scale
  t->start = t->now();
  t->ease = Ease::Linear;
  if (curve) t->curve = *curve;
  // All channels of the colour are blended, but not the widget's separate `alpha`, so a uiAlpha()
  // can run beside this.
  const Color from = w->color;
  t->apply = [w, from, to](float p) { w->color = lerpExact(from, to, p); };
  return add(std::move(t));
}

int TweenEngine::kill(const GameObject& target) {
  int n = 0;
  for (auto& t : tweens_) {
    // Those already stopped or completed but not yet swept do not count.
    if (t->killed || t->finished) continue;
    if (t->targetId == target.id() && t->scene == &target.scene()) {
      t->killed = true;
      ++n;
    }
  }
  return n;
}

void TweenEngine::killAll() {
  // The list is not cleared, because update() may be walking it when a callback calls this.
  for (auto& t : tweens_) t->killed = true;
}

std::size_t TweenEngine::activeCount() const {
  return static_cast<std::size_t>(std::count_if(
      tweens_.begin(), tweens_.end(), [](const auto& t) { return !t->killed && !t->finished; }));
}

// A token that was never set also counts as expired, so ask only when targetId is not 0.
bool TweenEngine::targetAlive(const detail::Tween& t) { return !t.targetAlive.expired(); }

void TweenEngine::update() {
  if (updating_) return;  // a callback that updates again gets nothing
  updating_ = true;
  // Clears the flag even if a callback throws; otherwise later updates would do nothing.
  struct Reset {
    TweenEngine* e;
    ~Reset() { e->updating_ = false; }
  } reset{this};

  // Tweens made by callbacks during this pass join from the next update on. The list keeps
  // every tween alive until the pass is over (only the sweep below removes any).
  const size_t n = tweens_.size();
  for (size_t i = 0; i < n; ++i) {
    // A callback may add tweens and make the list reallocate; the record itself does not move, so
    // this pointer stays good.
    detail::Tween* t = tweens_[i].get();
    if (t->killed || t->finished) continue;
    if (t->targetId != 0 && !targetAlive(*t)) {
      t->killed = true;
      continue;
    }
    const double now = t->now();
    // The same test as a routine's wait, so a wait of the same length ends in the same frame.
    if (now >= t->start + t->duration) {
      // Set before the callbacks, so inside them the handle already reads as inactive and kill()
      // does not count this tween.
      t->finished = true;
      // Goes through the curve as well: one whose last key is 0 ends back at the start value.
      if (t->apply) t->apply(t->progress(1.0f));
      if (t->onComplete) t->onComplete();
    } else {
      const double fraction = t->duration > 0.0 ? (now - t->start) / t->duration : 1.0;
      if (t->apply) t->apply(t->progress(static_cast<float>(std::clamp(fraction, 0.0, 1.0))));
    }
  }
  std::erase_if(tweens_, [](const auto& t) { return t->killed || t->finished; });
}

}  // namespace tv
