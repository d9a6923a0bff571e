#pragma once
// The four player bodies: jointed stacks of blocks, each part carrying its body's tag and a
// contact sensor, with the values the scene gives their controllers.
namespace tv {

class Scene;
class GameObject;
struct BodyTuning;

// Body index 0..3: BluePlayer1, BluePlayer2, RedPlayer1, RedPlayer2.
GameObject& buildBody(Scene& scene, const BodyTuning& tuning, int index);

}  // namespace tv
