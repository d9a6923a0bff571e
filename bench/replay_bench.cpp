// The goal replay's recording: what one physics step of it costs in a running match, and the
// memory its buffer holds for the six seconds it keeps.
#include <benchmark/benchmark.h>

#include <memory>

#include "content/GameScene.h"
#include "match/MainScript.h"
#include "match/MatchLaunch.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "presentation/GoalReplay.h"

namespace {

void BM_GoalReplayRecordStep(benchmark::State& state) {
  tv::Log::instance().setEcho(false);
  tv::Engine engine(std::make_unique<tv::MemoryPrefs>());
  tv::GameScene scene = tv::buildGameScene(engine);
  engine.runSeconds(0.5);
  tv::launchMatch(scene.mainObj->require<tv::MainScript>(), tv::MatchMode::CpuVsCpu);
  engine.runSeconds(8.0);  // in play, the buffer full and turning over
  auto& replay = engine.scene().require("GoalReplay").require<tv::GoalReplay>();
  // The step as the engine runs it: inside a physics step, where the clock reads the step's time.
  engine.clock().enterFixedStep();
  for (auto _ : state) replay.fixedUpdate();
  engine.clock().leaveFixedStep();
  const tv::ReplayBuffer& buffer = replay.buffer();
  state.counters["buffer_bytes"] = static_cast<double>(buffer.memoryBytes());
  state.counters["bodies"] = static_cast<double>(buffer.bodies());
  state.counters["steps_kept"] = static_cast<double>(buffer.capacity());
}
BENCHMARK(BM_GoalReplayRecordStep);

}  // namespace
