#pragma once
// The three match cameras with their kinds: `cam1_` "Camera2" low behind the keeper
// ("inGameCam1"), `cam2_` "Main Camera" high beside the pitch ("ChaseCam1", the default view and
// the one shaken), `cam3_` "Camera3" on the touchline following the ball ("SideCam1").
namespace tv {

class Scene;
class MainScript;

void buildMatchCameras(Scene& scene, MainScript& main);

}  // namespace tv
