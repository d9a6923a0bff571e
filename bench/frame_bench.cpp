// The cost of one headless frame with the whole game scene loaded, in the menu and in a match.
#include <benchmark/benchmark.h>

#include <memory>

#include "content/GameScene.h"
#include "match/MainScript.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"

namespace {

void BM_HeadlessFrameInMenu(benchmark::State& state) {
  tv::Log::instance().setEcho(false);
  tv::Engine engine(std::make_unique<tv::MemoryPrefs>());
  tv::buildGameScene(engine);
  engine.runSeconds(1.0);
  for (auto _ : state) engine.frame(tv::Engine::kHeadlessFrame);
  state.counters["game_s_per_wall_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * tv::Engine::kHeadlessFrame,
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessFrameInMenu);

void BM_HeadlessFrameInMatch(benchmark::State& state) {
  tv::Log::instance().setEcho(false);
  tv::Engine engine(std::make_unique<tv::MemoryPrefs>());
  tv::GameScene scene = tv::buildGameScene(engine);
  engine.runSeconds(0.5);
  auto* main = scene.mainObj->getComponent<tv::MainScript>();
  main->_1player = true;
  main->newRound();
  engine.runSeconds(2.0);  // past the kick-off hold: the ball is in play
  for (auto _ : state) engine.frame(tv::Engine::kHeadlessFrame);
  state.counters["game_s_per_wall_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * tv::Engine::kHeadlessFrame,
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessFrameInMatch);

}  // namespace
