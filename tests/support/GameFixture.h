#pragma once
// A real game scene, headless, on an in-memory store (or a given one).
#include <gtest/gtest.h>

#include <memory>

#include "content/GameScene.h"
#include "match/MainScript.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"

namespace tv::testing {

class GameFixture : public ::testing::Test {
 protected:
  explicit GameFixture(std::unique_ptr<Prefs> prefs = std::make_unique<MemoryPrefs>(),
                       uint64_t seed = 1)
      : engine(std::move(prefs), seed) {
    Log::instance().clear();
    built = buildGameScene(engine);
    main = built.mainObj->getComponent<MainScript>();
  }

  // Start-up runs its first frame, then startInit waits 0.1 s before the stored settings apply.
  void launch() { engine.runSeconds(0.25); }

  void pressBack() {
    engine.input().tap(Key::Escape);
    engine.runFrames(1);
  }

  GameObject& obj(std::string_view name) {
    GameObject* o = engine.scene().findIncludingInactive(name);
    if (!o) throw std::runtime_error("no scene object " + std::string(name));
    return *o;
  }

  Engine engine;
  GameScene built;
  MainScript* main = nullptr;
};

}  // namespace tv::testing
