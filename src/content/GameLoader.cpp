/*
 * Reads the data files, then builds the game scene in small steps so that another scene can keep
 * running meanwhile. advance() repeats step() until its time is spent, and each step does the
 * first unfinished job in a fixed order: data, scene, making textures, uploading textures.
 * workDone() and progress() read the flags and counters that step() moves.
 */
#include "content/GameLoader.h"

#include <chrono>

#include "platform/engine.h"
#include "platform/scene.h"

namespace tv {

GameData loadGameData(const std::filesystem::path& dir) {
  GameData d;
  d.scene = loadSceneData(dir);
  d.bodies = loadBodyTuning(dir);
  d.ball = loadBallTuning(dir / "ball.json");
  d.olderBodies = loadOlderBodiesTuning(dir);
  d.shop = loadShopData(dir);
  d.rewards = loadRewardsData(dir);
  d.ads = loadAdsData(dir);
  d.penalty = loadPenaltyTuning(dir / "penalty.json");
  d.rules = loadRulesData(dir / "rules.json");
  return d;
}

GameSceneLoad::GameSceneLoad(Engine& target, std::function<void(Texture&)> upload)
    : engine_(target), upload_(std::move(upload)) {}

bool GameSceneLoad::workDone() const {
  return sceneBuilt_ && texturesMade_ == textures_.size() &&
         (!upload_ || texturesUploaded_ == textures_.size());
}

float GameSceneLoad::progress() const {
  if (activated_) return 1.0f;
  if (workDone()) return 0.9f;
  // Reading and building weigh a third; the textures, made and uploaded, the rest.
  float share = (dataRead_ ? 0.05f : 0.0f) + (sceneBuilt_ ? 0.25f : 0.0f);
  if (!textures_.empty()) {
    const float perTexture = upload_ ? 2.0f : 1.0f;
    share += 0.7f * static_cast<float>(texturesMade_ + (upload_ ? texturesUploaded_ : 0)) /
             (perTexture * static_cast<float>(textures_.size()));
  }
  // With 10 textures all made and none uploaded, share is 0.05 + 0.25 + 0.7 * 10 / 20 = 0.65,
  // reported as 0.585. The cap keeps 0.9 for finished work.
  return std::min(0.9f * share, 0.89f);
}

void GameSceneLoad::step() {
  ++stepsRun_;
  if (!dataRead_) {
    data_ = loadGameData(assetsDir());
    dataRead_ = true;
    return;
  }
  if (!sceneBuilt_) {
    built_ = buildGameScene(engine_, data_);
    // The list is copied once, here, so a texture registered after the build is neither made nor
    // uploaded by this loader.
    for (const auto& o : engine_.scene().objects())
      if (auto* rs = o->getComponent<RenderSettings>()) textures_ = rs->textures;
    sceneBuilt_ = true;
    return;
  }
  if (texturesMade_ < textures_.size()) {
    textures_[texturesMade_++]->generate();
    return;
  }
  if (upload_ && texturesUploaded_ < textures_.size()) upload_(*textures_[texturesUploaded_++]);
}

void GameSceneLoad::advance(double budgetSeconds) {
  using clock = std::chrono::steady_clock;
  const auto end = clock::now() + std::chrono::duration<double>(budgetSeconds);
  do {
    if (workDone()) return;
    step();
  } while (clock::now() < end);
}

}  // namespace tv
