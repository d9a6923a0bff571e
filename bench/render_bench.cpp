// The drawn frame of a running match at 1280 x 720 on whatever GL the machine has (software
// rendering here), and the time from start to the first frame of the game scene.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/app_game.h"
#include "platform/gl/renderer.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace {

std::unique_ptr<tv::GameApp> openApp(benchmark::State& state) {
  tv::Log::instance().setEcho(false);
  tv::AppOptions o;
  o.width = 1280;
  o.height = 720;
  o.offscreen = true;
  o.match = tv::AppMatch::Cpu;
  auto app = std::make_unique<tv::GameApp>(o, std::make_unique<tv::MemoryPrefs>());
  std::string why;
  if (!app->open(&why)) {
    state.SkipWithError(("no GL context: " + why).c_str());
    return nullptr;
  }
  return app;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(
      v.size() - 1, static_cast<size_t>(std::lround(p * static_cast<double>(v.size() - 1))));
  return v[i];
}

// One frame of the match, drawn and finished on the device.
void BM_DrawnMatchFrame1280x720(benchmark::State& state) {
  auto app = openApp(state);
  if (!app) return;
  while (!app->matchStarted()) app->frame(1.0 / 60.0);
  for (int i = 0; i < 120; ++i) app->frame(1.0 / 60.0);  // past the kick-off hold, play under way
  std::vector<double> ms;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    app->frame(1.0 / 60.0);
    glFinish();
    ms.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["median_ms"] = percentile(ms, 0.5);
  state.counters["p99_ms"] = percentile(ms, 0.99);
  state.counters["draw_calls"] = app->renderer().stats().drawCalls;
}
BENCHMARK(BM_DrawnMatchFrame1280x720)->Iterations(600)->Unit(benchmark::kMillisecond);

// From opening the window to the first frame of the game scene, loading scene included.
void BM_StartToFirstGameFrame(benchmark::State& state) {
  for (auto _ : state) {
    auto app = openApp(state);
    if (!app) return;
    while (!app->inGame() || app->secondsToFirstGameFrame() < 0) app->frame(1.0 / 60.0);
    state.SetIterationTime(app->secondsToFirstGameFrame());
  }
}
BENCHMARK(BM_StartToFirstGameFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
