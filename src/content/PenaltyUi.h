#pragma once
// The penalty shoot-out's screens: the choice of one or two players, the tally and the aim strip
// over the pitch, the red side's own button, the end panel; and the reader of assets/penalty.json.
#include <filesystem>

#include "match/PenaltyShootout.h"

namespace tv {

class Scene;
class GameObject;

PenaltyTuning loadPenaltyTuning(const std::filesystem::path& file);

// Puts the shoot-out on the ball and builds its panels under "UI Root".
void buildPenaltyUi(Scene& scene, GameObject& ball, const PenaltyTuning& tuning);

}  // namespace tv
