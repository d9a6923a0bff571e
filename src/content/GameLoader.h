#pragma once
// The game's data, loaded once from assets/ into one object the scene is built from; and the
// loader that builds the game scene into its engine a step at a time, while the loading scene runs:
// the scene data, the objects with their components and sounds, then every texture made and put on
// the graphics device one by one. The progress is the share of that work done, up to 0.9; the
// scene is handed over only once activation is allowed.
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "content/AdsData.h"
#include "content/BallTuning.h"
#include "content/BodyTuning.h"
#include "content/GameScene.h"
#include "content/OlderBodies.h"
#include "content/PenaltyUi.h"
#include "content/RewardsData.h"
#include "content/RulesData.h"
#include "content/SceneData.h"
#include "content/ShopData.h"
#include "platform/render.h"
#include "platform/sceneload.h"

namespace tv {

class Engine;

// Every data file of the game, read and checked together.
struct GameData {
  SceneData scene;                // scene.json
  BodyTuning bodies;              // bodies.json
  BallTuning ball;                // ball.json
  OlderBodiesTuning olderBodies;  // older_bodies.json
  ShopData shop;                  // shop.json
  RewardsData rewards;            // rewards.json
  AdsData ads;                    // ads.json
  PenaltyTuning penalty;          // penalty.json
  RulesData rules;                // rules.json
};

// Reads every data file from the directory. A missing, malformed or out-of-range value throws
// std::runtime_error as "<file>: <entry> <rule>", so nothing is built on bad data.
GameData loadGameData(const std::filesystem::path& dir);

class GameSceneLoad : public AsyncOperation {
 public:
  // upload puts a made texture on the device; none when drawing is not wanted.
  GameSceneLoad(Engine& target, std::function<void(Texture&)> upload = {});

  // Runs load steps for about that many real seconds, at least one.
  void advance(double budgetSeconds);
  // Every step ran: progress sits at 0.9.
  bool workDone() const;
  bool readyToActivate() const { return workDone() && allowSceneActivation && !activated_; }
  // The game scene has replaced the loading scene.
  void markActivated() { activated_ = true; }

  float progress() const override;
  bool isDone() const override { return activated_; }

  Engine& engine() { return engine_; }
  const GameScene& built() const { return built_; }
  int stepsRun() const { return stepsRun_; }

 private:
  void step();
  Engine& engine_;
  std::function<void(Texture&)> upload_;
  GameScene built_;
  bool dataRead_ = false, sceneBuilt_ = false, activated_ = false;
  GameData data_;
  std::vector<TexturePtr> textures_;
  size_t texturesMade_ = 0, texturesUploaded_ = 0;
  int stepsRun_ = 0;
};

}  // namespace tv
