#pragma once
// What both computer players share: the sides they press, their hands on the one-button handlers
// of "ControlButtonsPanel", the nearness test and the stored keys they read.
#include <functional>
#include <string_view>

namespace tv {

class Engine;
class GameObject;
class Scene;

enum class CpuSide { None, Blue, Red };

// Told the name of every handler the computer calls, right after the call.
using PressObserver = std::function<void(std::string_view handler)>;

namespace cpu {

inline constexpr float kNearDistance = 5.5f;

// Near means closer than 5.5 in the x–y plane; the distance along the pitch is left out.
bool nearBall(const GameObject* player, const GameObject* ball);

// Presses (hold) or releases the one-button handler pair of a side; None does nothing.
void hold(Scene& scene, CpuSide side, const PressObserver& observer);
void release(Scene& scene, CpuSide side, const PressObserver& observer);

// Uniform game seconds with both ends included.
double randomSeconds(Engine& engine, float min, float max);

// The wait from a kick-off's start to the computer's kick-off press: `classic` seconds, timed to
// the drop; under SKILL drawn from its range, so the drop cannot be met by rote.
double kickOffPressWait(Engine& engine, const Scene& scene, double classic);

// The stored keys the computer reads, never writes.
int isMultiplayer(Engine& engine);
int currentSide(Engine& engine);
int isThisTournamentMatch(Engine& engine);
bool netVerified(Engine& engine);

}  // namespace cpu
}  // namespace tv
