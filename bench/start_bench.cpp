// The game's own start, as a player meets it: the program run afresh (offscreen) until the first
// frame of the game scene, with an empty cache (the first start of a build) and with the cache
// the first start left (every later one). The time is the main thread's processor time from the
// program's start, which the game writes to its log at that frame; the wall time from the
// window's opening is a counter beside it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path programDir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

struct StartFigures {
  double wallMs = -1, cpuMs = -1;
};

// Runs the game once with its data and cache in those folders; the figures its log gives.
StartFigures runGame(const fs::path& data, const fs::path& cache) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string kv = *e;
    const std::string key = kv.substr(0, kv.find('='));
    if (key != "TRELVADO_DATA_DIR" && key != "TRELVADO_CACHE_DIR" && key != "SDL_VIDEODRIVER")
      env.push_back(kv);
  }
  env.push_back("TRELVADO_DATA_DIR=" + data.string());
  env.push_back("TRELVADO_CACHE_DIR=" + cache.string());
  env.push_back("SDL_VIDEODRIVER=offscreen");
  std::vector<char*> envp;
  envp.reserve(env.size() + 1);
  for (std::string& kv : env) envp.push_back(kv.data());
  envp.push_back(nullptr);
  const std::string program = (programDir() / "trelvado").string();
  std::vector<std::string> args = {program, "--match", "cpu", "--seconds", "1.5"};
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  StartFigures f;
  const int spawned = posix_spawn(&pid, program.c_str(), &quiet, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&quiet);
  if (spawned != 0) return f;
  int status = 0;
  waitpid(pid, &status, 0);
  std::ifstream log(data / "trelvado.log");
  std::string line;
  while (std::getline(log, line)) {
    const size_t at = line.find("start: the game scene's first frame ");
    if (at == std::string::npos) continue;
    std::sscanf(line.c_str() + at,
                "start: the game scene's first frame %lf ms after the window opened, %lf ms",
                &f.wallMs, &f.cpuMs);
  }
  return f;
}

void startToFirstGameFrame(benchmark::State& state, bool warm) {
  const fs::path root =
      fs::temp_directory_path() / ("trelvado_start_bench_" + std::to_string(getpid()));
  fs::create_directories(root);
  if (warm) runGame(root / "warmup", root / "cache");
  double wall = 0;
  int n = 0;
  for (auto _ : state) {
    const std::string run = std::to_string(n);
    if (!warm) fs::remove_all(root / "cache");
    const StartFigures f = runGame(root / ("data" + run), root / "cache");
    if (f.cpuMs < 0) {
      state.SkipWithError("the game wrote no start figures (did it start?)");
      break;
    }
    state.SetIterationTime(f.cpuMs / 1000.0);
    wall += f.wallMs;
    ++n;
  }
  if (n > 0) state.counters["wall_ms_from_window"] = wall / n;
  std::error_code ec;
  fs::remove_all(root, ec);
}

void BM_StartToFirstGameFrameFirstStart(benchmark::State& state) {
  startToFirstGameFrame(state, false);
}
BENCHMARK(BM_StartToFirstGameFrameFirstStart)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void BM_StartToFirstGameFrameCached(benchmark::State& state) { startToFirstGameFrame(state, true); }
BENCHMARK(BM_StartToFirstGameFrameCached)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
