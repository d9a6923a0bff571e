/*
 * Plays a two-player match one fixed step at a time from button bits, and reads and writes the
 * text log that keeps such a match as a seed and a digit per step. LockstepMatch builds a whole
 * engine and scene from the seed, and step() turns changes in the button bits into hold and
 * release calls before it runs a frame. stateHash() folds the bodies, score and clock into one
 * number, so two runs can be compared. replayJson() feeds a log through a new match and reports
 * the score and hashes, while RandomPresser makes up presses from a generator of its own.
 */
#include "app/sim_lockstep.h"

#include <cstring>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/GameScene.h"
#include "match/MainScript.h"
#include "match/MatchLaunch.h"
#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/physics3d.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "players/PlayerButtonControls.h"
#include "presentation/GoalReplay.h"

namespace tv::sim {

namespace {

constexpr std::string_view kHeader = "trelvado-input-log 1\n";

// Each byte is mixed in before the multiply, so the result depends on the order of the bytes as
// well as their values; stateHash() must keep its order for hashes to stay comparable.
struct Fnv {
  uint64_t h = 1469598103934665603ULL;
  void bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ULL;
  }
  void floats(const float* f, size_t n) { bytes(f, n * sizeof(float)); }
};

}  // namespace

std::string writeInputLog(const InputLog& log) {
  return std::string(kHeader) + "seed " + std::to_string(log.seed) + "\nsteps " + log.steps + "\n";
}

// Consumes the text from the front, one fixed piece after another, so a missing or reordered part
// fails at the next comparison. One final newline is optional, and a log with no steps is
// accepted.
std::optional<InputLog> readInputLog(std::string_view text) {
  if (text.substr(0, kHeader.size()) != kHeader) return std::nullopt;
  text.remove_prefix(kHeader.size());
  constexpr std::string_view kSeed = "seed ";
  if (text.substr(0, kSeed.size()) != kSeed) return std::nullopt;
  text.remove_prefix(kSeed.size());
  InputLog log;
  log.seed = 0;
  size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9' && digits < 19)
    log.seed = log.seed * 10 + static_cast<uint64_t>(text[digits++] - '0');
  if (digits == 0) return std::nullopt;
  text.remove_prefix(digits);
  constexpr std::string_view kSteps = "\nsteps ";
  if (text.substr(0, kSteps.size()) != kSteps) return std::nullopt;
  text.remove_prefix(kSteps.size());
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  for (const char c : text)
    if (c < '0' || c > '3') return std::nullopt;
  log.steps = std::string(text);
  return log;
}

struct LockstepMatch::Scene {
  // The engine is declared before the scene because building the scene needs it. The raw pointers
  // below point into that scene and own nothing.
  Engine engine;
  GameScene built;
  MainScript* main = nullptr;
  PlayerButtonControls* buttons = nullptr;
  std::vector<Rigidbody*> bodies;
  explicit Scene(uint64_t seed)
      : engine(std::make_unique<MemoryPrefs>(), seed), built(buildGameScene(engine)) {}
};

LockstepMatch::LockstepMatch(uint64_t seed) : s_(std::make_unique<Scene>(seed)) {
  s_->main = &s_->built.mainObj->require<MainScript>();
  s_->engine.runSeconds(0.3);  // start-up and the stored settings
  launchMatch(*s_->main, MatchMode::TwoPlayers);
  s_->buttons = &s_->engine.scene()
                     .requireIncludingInactive("ControlButtonsPanel")
                     .require<PlayerButtonControls>();
  s_->bodies = s_->engine.scene().require("GoalReplay").require<GoalReplay>().bodies;
}

LockstepMatch::~LockstepMatch() = default;

void LockstepMatch::step(StepInput input) {
  PlayerButtonControls& b = *s_->buttons;
  // XOR leaves the bits that differ from the last step: held 1 and input 3 give 2, so blue gets no
  // second hold call and red gets its first.
  const StepInput changed = input ^ held_;
  if (changed & kBlueHeld) {
    if (input & kBlueHeld)
      b.twoplayersBlue_onebuttonmodeKickHold();
    else
      b.twoplayersBlue_onebuttonmodeKickRelease();
  }
  if (changed & kRedHeld) {
    if (input & kRedHeld)
      b.twoplayersRed_onebuttonmodeKickHold();
    else
      b.twoplayersRed_onebuttonmodeKickRelease();
  }
  held_ = input;
  s_->engine.frame(static_cast<double>(Clock::kFixedDeltaTime));
  ++steps_;
}

bool LockstepMatch::over() const { return s_->main->gameEndFlag; }
int LockstepMatch::blueScore() const { return s_->main->blueTeamScore; }
int LockstepMatch::redScore() const { return s_->main->redTeamScore; }

uint64_t LockstepMatch::stateHash() const {
  Fnv f;
  for (const Rigidbody* rb : s_->bodies) {
    const Vec3 p = rb->position(), v = rb->velocity(), w = rb->angularVelocity();
    const Quat q = rb->rotation();
    const float all[] = {p.x, p.y, p.z, v.x, v.y, v.z, w.x, w.y, w.z, q.x, q.y, q.z, q.w};
    f.floats(all, std::size(all));
  }
  const int score[] = {blueScore(), redScore()};
  f.bytes(score, sizeof score);
  const double t = s_->engine.clock().time();
  f.bytes(&t, sizeof t);
  return f.h;
}

uint64_t RandomPresser::draw() {
  // splitmix64: small, and the same on every machine.
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

bool RandomPresser::next() {
  // left_ starts at 0 and held_ at false, so the first call begins a press.
  if (left_-- <= 0) {
    held_ = !held_;
    // 0.08 to 0.5 s: 4 to 25 steps.
    left_ = 4 + static_cast<int>(draw() % 22);
  }
  return held_;
}

std::string replayJson(const InputLog& log, long maxSteps) {
  LockstepMatch m(log.seed);
  nlohmann::ordered_json every = nlohmann::ordered_json::array();
  for (const char c : log.steps) {
    // Digits left over after the end of the match or the step limit are ignored.
    if (m.over() || m.steps() >= maxSteps) break;
    m.step(static_cast<StepInput>(c - '0'));
    if (m.steps() % kStepsPerSecond == 0) every.push_back(std::to_string(m.stateHash()));
  }
  // Hashes go out as strings because many JSON readers hold numbers as doubles, which cannot keep
  // all 64 bits.
  const nlohmann::ordered_json doc = {{"seed", log.seed},
                                      {"steps", m.steps()},
                                      {"decided", m.over()},
                                      {"score", {m.blueScore(), m.redScore()}},
                                      {"hash", std::to_string(m.stateHash())},
                                      {"second_hashes", std::move(every)}};
  return doc.dump();
}

}  // namespace tv::sim
