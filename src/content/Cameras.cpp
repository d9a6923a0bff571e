#include "content/Cameras.h"

#include "match/MainScript.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "presentation/FPSDisplay.h"

namespace tv {

void buildMatchCameras(Scene& scene, MainScript& main) {
  struct Cam {
    const char* name;
    const char* camId;
    Vec3 position;
    Vec3 euler;
    float fov;
  };
  // Each starts where its kind rests before a match, so the first frame needs no glide.
  const Cam cams[3] = {
      {"Camera2", "inGameCam1", {2.84f, 4.587f, -9.36f}, {22.0f, -18.0f, 0.0f}, 60.0f},
      {"Main Camera", "ChaseCam1", {14.4f, 12.7f, -13.12f}, {36.0f, -52.0f, 0.0f}, 40.0f},
      {"Camera3", "SideCam1", {8.5f, 3.4f, -1.5f}, {20.0f, -85.0f, 0.0f}, 55.0f}};
  GameObject* ball = scene.findIncludingInactive("SoccerBall");
  GameObject* made[3];
  for (int i = 0; i < 3; ++i) {
    GameObject& o = scene.create(cams[i].name);
    o.setTag("MainCamera");
    o.transform().setPosition(cams[i].position);
    o.transform().setEulerAngles(cams[i].euler);
    auto& cam = o.addComponent<Camera>();
    cam.fieldOfView = cams[i].fov;
    cam.depth = i == 1 ? 1 : 0;  // before the stored camera is switched on, the high one shows
    auto& fps = o.addComponent<FPSDisplay>();
    fps.camId = cams[i].camId;
    fps.soccerBall = ball;
    fps.soundSources_ = main.soundSources_;
    fps.blue1 = scene.findIncludingInactive("BluePlayer1");
    fps.red1 = scene.findIncludingInactive("RedPlayer1");
    fps.m = &main;
    made[i] = &o;
  }
  main.cam1_ = made[0];
  main.cam2_ = made[1];
  main.cam3_ = made[2];
}

}  // namespace tv
