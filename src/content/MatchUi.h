#pragma once
// The match panels, labels, sprites and buttons on the 1280 x 720 canvas.
namespace tv {

class Scene;
class MainScript;

void buildMatchUi(Scene& scene, MainScript& main);

}  // namespace tv
