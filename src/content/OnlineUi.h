#pragma once
// The online screens: connecting, register with its nickname field, logging in, the multiplayer
// hub with the profile, season and short leaderboard, the full leaderboard, the room list, the
// match search, the end-of-match panel, the rematch request and the three error panels.
#include <string_view>

namespace tv {

class Scene;
class MainScript;
struct GameData;

// Builds over the menu and the match panels and links every part to ApiClass_ and MainScript;
// the 3D figures of the search and end panels take their blocks from the body data.
void buildOnlineUi(Scene& scene, const GameData& data, MainScript& main);

// Pictures of the screens that follow a match: "onlineVictory", "onlineDefeat", "rematch" (an
// online match won, staged, then the end panel's own operations) and "netproblem" (with
// --match 1p). False for any other name.
bool openOnlineScreenForPicture(Scene& scene, std::string_view name);

}  // namespace tv
