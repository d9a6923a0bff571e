#pragma once
// The engine: one scene, one clock, and the services every component stands on. A frame runs
// starts, physics steps with their contacts (the 3D world, then the 2D one), frame updates,
// tweens, routines, late updates, drawing and end-of-frame routines, in that order.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/http.h"
#include "platform/input.h"
#include "platform/random.h"
#include "platform/routine.h"

namespace tv {

class Scene;
class PhysicsWorld;
class PhysicsWorld2D;
class TweenEngine;
class Prefs;
class AudioBackend;
class WallClock;
struct Image;
class Ads;
class UrlOpener;

// DesktopAuthoring: a development run on the desktop (the game's authoring switch selects it).
enum class RuntimePlatform { Desktop, Android, IPhone, DesktopAuthoring };

struct AudioClip;

class Engine {
 public:
  static constexpr int kMaxPhysicsStepsPerFrame = 8;
  static constexpr double kHeadlessFrame = 1.0 / 60.0;

  // Takes the preference store (an in-memory one when null) and the audio backend (a recording
  // one when null or not given).
  explicit Engine(std::unique_ptr<Prefs> prefs, uint64_t seed = 1);
  Engine(std::unique_ptr<Prefs> prefs, uint64_t seed, std::unique_ptr<AudioBackend> audio);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Clock& clock() { return clock_; }
  Scene& scene() { return *scene_; }
  RoutineScheduler& routines() { return routines_; }
  PhysicsWorld& physics() { return *physics_; }
  PhysicsWorld2D& physics2d() { return *physics2d_; }
  TweenEngine& tweens() { return *tweens_; }
  Random& random() { return random_; }
  Prefs& prefs() { return *prefs_; }
  AudioBackend& audio() { return *audio_; }
  Input& input() { return input_; }
  // Web requests, moved along once a frame before the components' frame work.
  HttpClient& http() { return http_; }
  // The device's calendar clock: the system's own unless one was set.
  const WallClock& wallClock() const { return *wallClock_; }
  void setWallClock(std::unique_ptr<WallClock> clock);
  // The ads library (a recording one unless one was set) and the link opener (likewise).
  Ads& ads() { return *ads_; }
  void setAds(std::unique_ptr<Ads> ads);
  UrlOpener& urlOpener() { return *urlOpener_; }
  void setUrlOpener(std::unique_ptr<UrlOpener> opener);

  // One frame of realDt seconds of real time.
  void frame(double realDt);
  // Headless: fixed 1/60 s frames, as fast as the machine runs them.
  void runFrames(int frames, double realDt = kHeadlessFrame);
  void runSeconds(double realSeconds, double realDt = kHeadlessFrame);
  // Runs frames until the predicate holds or the real-time limit passes; true when it held.
  bool runUntil(const std::function<bool()>& done, double maxRealSeconds,
                double realDt = kHeadlessFrame);

  // Called between late update and the end-of-frame routines; the window draws here.
  std::function<void()> drawHook;
  // Draws the 3D scene as it stands into a picture of that size, away from the screen; false
  // when it cannot. A window with a graphics device sets it; headless runs have none.
  std::function<bool(int width, int height, Image* out)> drawPicture;
  // Told of every one-shot a source starts, with its final volume: what a recording of play hears.
  std::function<void(const AudioClip& clip, float volume)> oneShotHeard;

  // Services the game asks of the platform.
  int targetFrameRate = -1;
  bool screenNeverSleeps = false;
  RuntimePlatform platform = RuntimePlatform::Desktop;
  void quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

 private:
  Clock clock_;
  RoutineScheduler routines_{clock_};
  Random random_;
  Input input_;
  HttpClient http_;
  std::unique_ptr<Prefs> prefs_;
  std::unique_ptr<WallClock> wallClock_;
  std::unique_ptr<AudioBackend> audio_;
  std::unique_ptr<Ads> ads_;
  std::unique_ptr<UrlOpener> urlOpener_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<PhysicsWorld2D> physics2d_;
  std::unique_ptr<TweenEngine> tweens_;
  std::unique_ptr<Scene> scene_;  // last: its components use the services above
  bool quitRequested_ = false;
};

}  // namespace tv
