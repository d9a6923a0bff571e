#pragma once
// The match cameras: each frame a camera glides towards the place and the view its kind gives
// for the side that kicked off last, then takes the sound listener with it. "Main Camera" is the
// one shaken on goals and on shots against the top bar.
#include <string>

#include "platform/component.h"
#include "platform/math.h"

namespace tv {

class GameObject;
class Match;

class FPSDisplay : public ComponentT<FPSDisplay> {
 public:
  std::string camId;  // "ChaseCam1", "inGameCam1", "SideCam1"; other values stay put
  GameObject* soccerBall = nullptr;
  GameObject* soundSources_ = nullptr;
  GameObject* blue1 = nullptr;
  GameObject* red1 = nullptr;
  Match* m = nullptr;

  // The frame-rate averaging the component has always carried; nothing starts it.
  float fpsMeasurePeriod = 0.5f;
  float currentFps = 0.0f;

  static constexpr float kGlideRate = 1.5f;      // after a kick-off
  static constexpr float kMenuGlideRate = 5.5f;  // no side attacking: back home quickly

  void awake() override;
  void update() override;
  bool invoke(std::string_view operation) override;

  // A goal: 1.35 s, strength 1 on each axis, vibrato 12, randomness 10.
  void ShakeCam();
  // The ball against the top bar: 0.2 s, strength 0.5, vibrato 6, randomness 10.
  void ShakeCamDirek();
  Routine FPS();

  struct Target {
    Vec3 position{0.0f};
    Vec3 euler{0.0f};  // degrees
    float rate = 0.0f;
  };
  // Where this camera's kind wants to be now; false for a kind that stays where it was put.
  bool target(Target* out) const;
  // The touchline camera's place and view for a ball there ("SideCam1", and the goal replay's).
  static Target touchlineTarget(Vec3 ball, bool redAttacks, float rate);
};

}  // namespace tv
