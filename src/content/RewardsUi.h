#pragma once
// The daily-reward panel over the main menu: the dimmed backdrop with the two announcements of a
// claim, and the daily-reward layer with the row of days, its claim button and countdown, and the
// timed prize's countdown and claim button. The clocks themselves sit on "RewardClocks".
namespace tv {

class Scene;
class MainScript;
struct RewardsData;

// Builds after the main menu, whose component holds the layer and the announcements.
void buildRewardsUi(Scene& scene, const RewardsData& data, MainScript& main);

}  // namespace tv
