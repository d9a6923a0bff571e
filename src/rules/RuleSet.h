#pragma once
// The rule sets a match can be played by, the computer's levels, and the values each brings.
// CLASSIC is the game's own rules; SKILL changes the rules that let a rhythm or a kick-off score
// without watching the ball. The values come from assets/rules.json.
#include <optional>
#include <string_view>

namespace tv {

enum class RuleSet { Classic, Skill };
enum class CpuLevel { Easy, Normal, Hard };

// What a new game plays by until the player picks another on the match settings screen.
inline constexpr RuleSet kNewGameRuleSet = RuleSet::Classic;
inline constexpr CpuLevel kNewGameCpuLevel = CpuLevel::Normal;

// The names the settings screen shows and the store keeps.
constexpr std::string_view ruleSetName(RuleSet r) {
  return r == RuleSet::Skill ? "SKILL" : "CLASSIC";
}
constexpr std::string_view cpuLevelName(CpuLevel c) {
  return c == CpuLevel::Easy ? "EASY" : c == CpuLevel::Hard ? "HARD" : "NORMAL";
}
inline std::optional<RuleSet> ruleSetNamed(std::string_view name) {
  if (name == "CLASSIC") return RuleSet::Classic;
  if (name == "SKILL") return RuleSet::Skill;
  return std::nullopt;
}
inline std::optional<CpuLevel> cpuLevelNamed(std::string_view name) {
  if (name == "EASY") return CpuLevel::Easy;
  if (name == "NORMAL") return CpuLevel::Normal;
  if (name == "HARD") return CpuLevel::Hard;
  return std::nullopt;
}
// The next one along, for the settings screen's arrows (+1 right, -1 left), wrapping round.
constexpr RuleSet stepRuleSet(RuleSet r, int) {
  return r == RuleSet::Skill ? RuleSet::Classic : RuleSet::Skill;
}
constexpr CpuLevel stepCpuLevel(CpuLevel c, int step) {
  const int i = (static_cast<int>(c) + (step > 0 ? 1 : 2)) % 3;
  return static_cast<CpuLevel>(i);
}

// A ball that no player can reach: slower than `speed` and untouched by any player for
// `seconds` of open play, it is dropped again as at a kick-off. Both rule sets.
struct StallRule {
  float speed = 0.3f;
  double seconds = 4.0;
};

// What SKILL changes; each value's reason is beside it in assets/rules.json.
struct SkillRules {
  // The kick-off drop: between the two strikers instead of in front of the one kicking off, held
  // and blinking for fewer steps, from a lower height.
  float dropZ = 0.0f;
  float dropY = 3.0f;
  int blinkSteps = 3;
  // The goal banner and the wait after it, in game seconds (3.2 and 0.5 in CLASSIC).
  double goalBannerSeconds = 1.6;
  double afterBannerSeconds = 0.3;
  // The computer's kick-off press after the drop, drawn in this range (CLASSIC: 2.2 s, timed).
  float cpuKickOffMin = 1.6f;
  float cpuKickOffMax = 3.2f;
  // A keeper's touch of a ball heading for his own goal sends it back upfield at least this fast.
  float keeperClearSpeed = 4.0f;
  // The same for a striker's touch inside his own penalty area.
  bool strikerClearsInOwnArea = true;
  // A boosted kick rises at least this fast.
  float boostLeastRise = 3.0f;
  // The striker's power shot multiplies the ball's speed along the pitch by this (CLASSIC: the
  // ball file's strikerCritShootVector z).
  float strikerBoostZ = 1.7f;
  // The least speed along the pitch of a loose ball in midfield (CLASSIC: the ball file's
  // minBallZVelo).
  float midfieldLeastSpeed = 5.5f;
  // A body whose last swing met nothing has not found its feet for this long: a press within it
  // swings the leg but does not jump (0: off). Pressing by rote then costs the hops.
  double missedSwingRest = 0.0;
  // A head is stunned by a ball last touched by another player, ground bounces between or not.
  bool stunFromLastPlayerTouch = true;
};

// How the computer presses at a level. NORMAL is the game's own computer and reads none of this.
struct CpuLevelRules {
  float reactionMin = 0.0f;  // seconds added before each press
  float reactionMax = 0.0f;
  float missShare = 0.0f;  // share of presses the computer leaves out
  // HARD reads the ball: near along the pitch and pressed when the ball is about to arrive.
  bool readsBall = false;
  float nearAlongPitch = 2.0f;  // metres along the pitch from a body to the ball
};

struct RulesData {
  StallRule stall;
  SkillRules skill;
  CpuLevelRules easy;
  CpuLevelRules hard;
};

}  // namespace tv
