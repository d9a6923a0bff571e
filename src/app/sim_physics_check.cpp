// trelvado-sim --physics-check: trials of the player bodies through the real scene, headless.
// Standing balance, one press (jump apex, leg swing lag), a striker's kick towards the other goal,
// recovery from a head stun, and random presses watched for faults.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/sim_json.h"
#include "ball/ballStart.h"
#include "content/GameScene.h"
#include "match/MainScript.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics3d.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "players/PlayerController2.h"

namespace tv::sim {

namespace {

constexpr int kKickBound = 9;   // of 10 kicks each side, towards the other goal
constexpr int kStunBound = 95;  // of 100 head stuns, up again within 3 s

struct World {
  explicit World(uint64_t seed) : engine(std::make_unique<MemoryPrefs>(), seed) {
    built = buildGameScene(engine);
    main = built.mainObj->getComponent<MainScript>();
    for (int i = 0; i < 4; ++i) pc[i] = built.players[i]->getComponent<PlayerController2>();
    engine.runSeconds(0.25);  // start-up and its first settings
  }
  Engine engine;
  GameScene built;
  MainScript* main = nullptr;
  PlayerController2* pc[4] = {};
};

// Signed lean from upright in degrees, -180..180.
float lean(const PlayerController2& p) {
  const float a = p.pitchAngle();
  return a > 180.0f ? a - 360.0f : a;
}

bool footDown(const PlayerController2& p) { return p.leftLegOnGround || p.rightLegOnGround; }

float median(std::vector<float> v) {
  if (v.empty()) return 0.0f;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5f * (v[n / 2 - 1] + v[n / 2]);
}

struct Report {
  float uprightMaxDeg = 0.0f;
  std::vector<float> apex;
  int leftGround = 0, landed = 0, jumps = 0;
  std::vector<float> legLagMs;
  int kickBlue = 0, kickRed = 0;
  int stunRecovered = 0;
  std::vector<float> stunRecoverySeconds;
  int faults = 0;
  std::string firstFault;
  float randomSeconds = 0.0f;
  int randomPresses = 0;
  float maxBodySpeedZ = 0.0f;
  float maxPartSpeed = 0.0f;
};

// 60 s of standing still: the largest lean of any body.
void standing(uint64_t seed, Report& rep) {
  World w(seed);
  const int frames = 60 * 60;
  for (int f = 0; f < frames; ++f) {
    w.engine.frame(Engine::kHeadlessFrame);
    for (PlayerController2* p : w.pc)
      rep.uprightMaxDeg = std::max(rep.uprightMaxDeg, std::abs(lean(*p)));
  }
}

// One press from standing for each body: leaves the ground, lands, apex, leg lag.
void onePress(uint64_t seed, Report& rep) {
  for (int i = 0; i < 4; ++i) {
    World w(seed + static_cast<uint64_t>(i));
    w.engine.runSeconds(1.0);  // settle
    PlayerController2& p = *w.pc[i];
    CharacterJoint* leg = p.legJoint();
    const float y0 = p.transform().position().y;
    float top = y0;
    bool off = false, down = false;
    double lagAt = -1.0;
    const double pressedAt = w.engine.clock().time();
    p.KickHold();
    ++rep.jumps;
    for (int f = 0; f < 60 * 3; ++f) {
      w.engine.frame(Engine::kHeadlessFrame);
      const double t = w.engine.clock().time() - pressedAt;
      top = std::max(top, p.transform().position().y);
      if (!footDown(p)) off = true;
      if (off && footDown(p)) down = true;
      // Into the full kick's window (98..100), give or take a few degrees of solver slack.
      if (lagAt < 0.0 && leg && leg->twistAngle() >= 95.0f) lagAt = t;
      if (t > 0.6 && p.kickHeld) p.KickRelease();
    }
    rep.apex.push_back(top - y0);
    rep.leftGround += off;
    rep.landed += down;
    if (lagAt >= 0.0) rep.legLagMs.push_back(static_cast<float>((lagAt - p.legShootTime) * 1000.0));
  }
}

// A striker presses with the ball resting just in front of it.
bool strikerKick(uint64_t seed, bool blue) {
  World w(seed);
  Random rnd(seed * 7919u + (blue ? 1u : 2u));
  PlayerController2& p = *w.pc[blue ? 1 : 3];
  w.engine.runSeconds(0.5);
  const float dir = blue ? 1.0f : -1.0f;
  const Vec3 at = p.transform().position();
  Rigidbody& ball = *w.built.ball->getComponent<Rigidbody>();
  ballStart& rules = *w.built.ball->getComponent<ballStart>();
  // Just in front: the ball rests against the kicking shin (its front face is 0.10 ahead of the
  // body, the ball's radius 0.25), give or take a couple of centimetres.
  const Vec3 start(at.x + rnd.range(-0.05f, 0.05f), 0.25f, at.z + dir * rnd.range(0.34f, 0.37f));
  ball.setKinematic(true);
  ball.setKinematic(false);
  w.built.ball->transform().setPosition(start);
  // Touching the shin counts as a touch, and a touched ball between the players is kept rolling
  // at the midfield minimum (one at rest goes towards the red goal): it would roll off before the
  // press and the trial would time rebounds off the other striker instead of the kick. The
  // minimum stays paused until the press, as a kicking leg's touch pauses it in play.
  rules.ballMinZSync = false;
  w.engine.runSeconds(rnd.range(0.1f, 0.4f));
  rules.ballMinZSync = true;
  p.KickHold();
  w.engine.runSeconds(rnd.range(0.35f, 0.6f));
  p.KickRelease();
  w.engine.runSeconds(1.0);
  const float moved = (w.built.ball->transform().position().z - start.z) * dir;
  if (std::getenv("TRELVADO_TRACE"))
    std::fprintf(stderr, "kick %s moved %.2f ball %.2f %.2f %.2f leg %.1f\n", blue ? "blue" : "red",
                 moved, w.built.ball->transform().position().x,
                 w.built.ball->transform().position().y, w.built.ball->transform().position().z,
                 p.legJoint()->twistAngle());
  return moved > 0.5f;
}

// A head stun, then up again within 3 s of its end (lean within 15 degrees, a foot down, held for
// a quarter of a second so a body merely tumbling through upright does not count).
bool stunRecovery(uint64_t seed, Report& rep) {
  World w(seed);
  Random rnd(seed * 104729u + 3u);
  PlayerController2& p = *w.pc[rnd.rangeExclusive(0, 4)];
  w.engine.runSeconds(rnd.range(0.3f, 1.0f));
  if (rnd.value() < 0.5f) {
    p.KickHold();  // sometimes stunned in the air with the leg out
    w.engine.runSeconds(rnd.range(0.05f, 0.3f));
  }
  p.yikilFunc();
  w.engine.runUntil([&] { return !p.isStunnedKafaPunch; }, 5.0);
  if (p.kickHeld) p.KickRelease();
  const double end = w.engine.clock().time();
  double uprightSince = -1.0;
  while (w.engine.clock().time() - end < 3.0) {
    w.engine.frame(Engine::kHeadlessFrame);
    const bool up = std::abs(lean(p)) <= 15.0f && footDown(p);
    const double now = w.engine.clock().time();
    if (!up) {
      uprightSince = -1.0;
      continue;
    }
    if (uprightSince < 0.0) uprightSince = now;
    if (now - uprightSince >= 0.25) {
      rep.stunRecoverySeconds.push_back(static_cast<float>(uprightSince - end));
      return true;
    }
  }
  return false;
}

// The pieces of a message, joined.
template <typename... Parts>
std::string cat(const Parts&... parts) {
  std::string s;
  ((s += parts), ...);
  return s;
}

bool finiteVec(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Random presses in a two-player match for a few minutes of game time.
void randomPresses(uint64_t seed, float seconds, Report& rep) {
  World w(seed);
  Random rnd(seed * 31337u + 5u);
  w.main->_2players = true;
  w.main->newRound();
  SceneData d = loadSceneData(assetsDir());
  const float halfW = d.pitchHalfWidth, halfL = d.pitchHalfLength;
  double nextAction[4] = {0, 0, 0, 0};
  int overCap[4] = {0, 0, 0, 0};  // frames in a row each body has run past its speed cap
  const int frames = static_cast<int>(seconds * 60.0f);
  auto fault = [&](const std::string& what) {
    ++rep.faults;
    if (rep.firstFault.empty()) rep.firstFault = what;
    if (std::getenv("TRELVADO_TRACE") && rep.faults < 40)
      std::fprintf(stderr, "fault: %s\n", what.c_str());
  };
  for (int f = 0; f < frames; ++f) {
    const double now = w.engine.clock().time();
    for (int i = 0; i < 4; ++i) {
      if (now < nextAction[i]) continue;
      PlayerController2& p = *w.pc[i];
      if (p.kickHeld) {
        p.KickRelease();
      } else {
        p.KickHold();
        ++rep.randomPresses;
      }
      // Mostly quick taps and short holds, now and then a burst of spam.
      nextAction[i] = now + (rnd.value() < 0.3f ? rnd.range(0.05f, 0.2f) : rnd.range(0.2f, 1.2f));
    }
    w.engine.frame(Engine::kHeadlessFrame);
    const std::string t = std::to_string(w.engine.clock().time()).substr(0, 7) + " s";
    for (int i = 0; i < 4; ++i) {
      PlayerController2& p = *w.pc[i];
      const std::string& name = p.gameObject().name();
      const Vec3 pos = p.transform().position();
      if (!finiteVec(pos) || !finiteVec(p.r->velocity())) {
        fault(cat(name, " has no finite pose at ", t));
        continue;
      }
      if (std::abs(pos.x) > halfW + 0.5f || std::abs(pos.z) > halfL + 0.5f || pos.y < -0.5f ||
          pos.y > 12.0f)
        fault(cat(name, " left the stadium at ", t, " (", std::to_string(pos.x), ", ",
                  std::to_string(pos.y), ", ", std::to_string(pos.z), ")"));
      const float vz = std::abs(p.r->velocity().z);
      rep.maxBodySpeedZ = std::max(rep.maxBodySpeedZ, vz);
      // The clamp acts before each step, so a jump's push shows past it for that one step; a
      // speed that stays well past the cap (2 m/s: the parts the step drags along) for a tenth of a
      // second means the cap is not holding.
      // (A head stun lifts the cap: the stunned body tumbles freely.)
      overCap[i] = vz > p.maxVelocity + 2.0f && !p.isStunnedKafaPunch ? overCap[i] + 1 : 0;
      if (overCap[i] >= 6)
        fault(cat(name, " ran along the pitch at ", std::to_string(vz), " at ", t));
      for (GameObject* part : p.physicsParts_) {
        Rigidbody* rb = part->getComponent<Rigidbody>();
        if (!finiteVec(rb->velocity()) || !finiteVec(part->transform().position())) {
          fault(part->name() + " has no finite pose at " + t);
          continue;
        }
        const float s = glm::length(rb->velocity());
        rep.maxPartSpeed = std::max(rep.maxPartSpeed, s);
        if (s > 30.0f) fault(part->name() + " flew at " + std::to_string(s) + " m/s at " + t);
        if (glm::length(rb->angularVelocity()) > p.maxAng + 1.0f)
          fault(part->name() + " spun past its limit at " + t);
      }
    }
    if (!finiteVec(w.built.ball->transform().position()))
      fault("the ball has no finite pose at " + t);
  }
  rep.randomSeconds += seconds;
}

}  // namespace

int physicsCheck(uint64_t seed, bool json) {
  Log::instance().setEcho(false);
  Report rep;
  standing(seed, rep);
  onePress(seed, rep);
  for (int k = 0; k < 10; ++k) {
    rep.kickBlue += strikerKick(seed * 1000 + static_cast<uint64_t>(k), true);
    rep.kickRed += strikerKick(seed * 1000 + static_cast<uint64_t>(k), false);
  }
  for (int k = 0; k < 100; ++k)
    rep.stunRecovered += stunRecovery(seed * 1000 + static_cast<uint64_t>(k), rep);
  randomPresses(seed, 180.0f, rep);

  const auto [apexMin, apexMax] =
      rep.apex.empty() ? std::pair{0.0f, 0.0f}
                       : std::pair{*std::min_element(rep.apex.begin(), rep.apex.end()),
                                   *std::max_element(rep.apex.begin(), rep.apex.end())};
  const float lagMax =
      rep.legLagMs.empty() ? -1.0f : *std::max_element(rep.legLagMs.begin(), rep.legLagMs.end());

  // Every bound that did not hold, in the order the trials ran.
  std::vector<std::string> failed;
  char line[256];
  if (!(rep.uprightMaxDeg <= 10.0f)) {
    std::snprintf(line, sizeof line, "upright_max_deg %.2f (bound 10)", rep.uprightMaxDeg);
    failed.emplace_back(line);
  }
  if (rep.landed != rep.jumps) {
    std::snprintf(line, sizeof line, "jump_landed %d/%d", rep.landed, rep.jumps);
    failed.emplace_back(line);
  }
  for (auto [side, kicks] : {std::pair{"blue", rep.kickBlue}, std::pair{"red", rep.kickRed}})
    if (kicks < kKickBound) {
      std::snprintf(line, sizeof line, "kick_towards_goal %s %d/10 (bound %d)", side, kicks,
                    kKickBound);
      failed.emplace_back(line);
    }
  if (rep.stunRecovered < kStunBound) {
    std::snprintf(line, sizeof line, "stun_recovered %d/100 (bound %d)", rep.stunRecovered,
                  kStunBound);
    failed.emplace_back(line);
  }
  if (rep.faults > 0)
    failed.push_back("random_press_faults " + std::to_string(rep.faults) + ": " + rep.firstFault);
  const std::string firstFailed = failed.empty() ? "" : failed.front();

  if (json) {
    std::printf(
        "{\"seed\":%llu,\"upright_max_deg\":%.2f,\"jump_apex_m\":{\"min\":%.3f,\"median\":%.3f,"
        "\"max\":%.3f},"
        "\"jump_left_ground\":%d,\"jump_landed\":%d,\"jumps\":%d,"
        "\"leg_swing_lag_ms\":{\"median\":%.0f,\"max\":%.0f,\"reached\":%zu},"
        "\"kick_towards_goal\":{\"blue\":%d,\"red\":%d},\"stun_recovered\":%d,"
        "\"stun_recovery_s\":{\"median\":%.2f},"
        "\"random_press_faults\":%d,\"random_press_seconds\":%.0f,\"random_presses\":%d,"
        "\"max_body_speed_z\":%.2f,\"max_part_speed\":%.2f,\"failed\":%zu,"
        "\"first_fault\":\"%s\"}\n",
        static_cast<unsigned long long>(seed), rep.uprightMaxDeg, apexMin, median(rep.apex),
        apexMax, rep.leftGround, rep.landed, rep.jumps, median(rep.legLagMs), lagMax,
        rep.legLagMs.size(), rep.kickBlue, rep.kickRed, rep.stunRecovered,
        median(rep.stunRecoverySeconds), rep.faults, rep.randomSeconds, rep.randomPresses,
        rep.maxBodySpeedZ, rep.maxPartSpeed, failed.size(), jsonEscape(firstFailed).c_str());
  } else {
    std::printf("physics check, seed %llu\n", static_cast<unsigned long long>(seed));
    std::printf("  standing 60 s: largest lean %.2f deg (bound 10)\n", rep.uprightMaxDeg);
    std::printf(
        "  one press: %d/%d left the ground, %d landed; apex min %.3f median %.3f max %.3f m\n",
        rep.leftGround, rep.jumps, rep.landed, apexMin, median(rep.apex), apexMax);
    std::printf(
        "  leg swing: reached the window %zu/%d, lag after the tween median %.0f ms, max %.0f ms\n",
        rep.legLagMs.size(), rep.jumps, median(rep.legLagMs), lagMax);
    std::printf("  striker kick towards the other goal: blue %d/10, red %d/10 (bound %d)\n",
                rep.kickBlue, rep.kickRed, kKickBound);
    std::printf("  head stun recovered within 3 s: %d/100 (bound %d), median %.2f s\n",
                rep.stunRecovered, kStunBound, median(rep.stunRecoverySeconds));
    std::printf("  random presses: %d presses in %.0f s, %d faults%s%s\n", rep.randomPresses,
                rep.randomSeconds, rep.faults,
                rep.firstFault.empty() ? "" : ", first: ", rep.firstFault.c_str());
    std::printf("  top speeds: body along z %.2f m/s, any part %.2f m/s\n", rep.maxBodySpeedZ,
                rep.maxPartSpeed);
    if (failed.empty())
      std::printf("passed\n");
    else
      std::printf("FAILED %zu: first %s\n", failed.size(), firstFailed.c_str());
  }
  return failed.empty() ? 0 : 1;
}

}  // namespace tv::sim
