#pragma once
// Builds the game scene: the pitch, the ball, the four bodies, the controller objects, the
// sound players, the cameras and the match panels, with every value the scene sets.
#include <string>

#include "content/SceneData.h"

namespace tv {

class Engine;
class GameObject;
struct GameData;

struct GameScene {
  GameObject* mainObj = nullptr;
  GameObject* ball = nullptr;
  GameObject* players[4] = {};  // BluePlayer1, BluePlayer2, RedPlayer1, RedPlayer2
};

// The game scene's number in the build; the loading scene, which opens it, is scene 0.
inline constexpr int kGameSceneBuildIndex = 1;

// The names of the four bodies and their tags, in that order.
inline constexpr const char* kBodyNames[4] = {"BluePlayer1", "BluePlayer2", "RedPlayer1",
                                              "RedPlayer2"};
inline constexpr const char* kBodyTags[4] = {"player1_1", "player1_2", "player2_1", "player2_2"};

GameScene buildGameScene(Engine& engine, const GameData& data);
// With the data files of assetsDir(), read once for this scene.
GameScene buildGameScene(Engine& engine);

// Prints the scene as a tree: name, tag, active flag, position and components of every object.
std::string dumpScene(const Engine& engine);

}  // namespace tv
