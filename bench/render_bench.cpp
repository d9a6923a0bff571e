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

#include <time.h>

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

// CPU time of every thread of the process (a software rasteriser's workers too), in ms: on a busy
// machine it moves less than the wall clock.
double processCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// One frame of the match, drawn and finished on the device.
void drawnMatchFrames(benchmark::State& state, bool referenceOrder) {
  auto app = openApp(state);
  if (!app) return;
  app->renderer().referenceOrder = referenceOrder;
  while (!app->matchStarted()) app->frame(1.0 / 60.0);
  for (int i = 0; i < 120; ++i) app->frame(1.0 / 60.0);  // past the kick-off hold, play under way
  std::vector<double> ms, cpu;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = processCpuMs();
    app->frame(1.0 / 60.0);
    glFinish();
    cpu.push_back(processCpuMs() - c0);
    ms.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["median_ms"] = percentile(ms, 0.5);
  state.counters["p99_ms"] = percentile(ms, 0.99);
  state.counters["cpu_median_ms"] = percentile(cpu, 0.5);
  state.counters["draw_calls"] = app->renderer().stats().drawCalls;
}

void BM_DrawnMatchFrame1280x720(benchmark::State& state) { drawnMatchFrames(state, false); }
BENCHMARK(BM_DrawnMatchFrame1280x720)->Iterations(600)->Unit(benchmark::kMillisecond);

// The same frames in the order the renderer first drew them (the sky over the whole screen
// first, opaque objects in scene order), for the gain in one run.
void BM_DrawnMatchFrame1280x720ReferenceOrder(benchmark::State& state) {
  drawnMatchFrames(state, true);
}
BENCHMARK(BM_DrawnMatchFrame1280x720ReferenceOrder)->Iterations(600)->Unit(benchmark::kMillisecond);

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
