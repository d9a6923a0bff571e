#pragma once
// The rules of the running match on "MainObj": the rule set and the computer's level, chosen at
// each match start from the stored choices, and the values both bring.
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "rules/RuleSet.h"

namespace tv {

class GameObject;
class Prefs;
class Scene;

class MatchRules : public ComponentT<MatchRules> {
 public:
  RulesData data;  // the scene sets it from assets/rules.json
  RuleSet active = RuleSet::Classic;
  CpuLevel cpu = CpuLevel::Normal;

  bool skill() const { return active == RuleSet::Skill; }
  const SkillRules& skillRules() const { return data.skill; }
  // The running level's presses; NORMAL's are the game's own and read nothing here.
  const CpuLevelRules& cpuRules() const { return cpu == CpuLevel::Easy ? data.easy : data.hard; }

  // At a match start. `sameForEveryone`: an online or world cup match, played by CLASSIC so its
  // result means the same for every player. `levelApplies`: one player against the computer,
  // where the chosen level plays; elsewhere the computer is NORMAL.
  void chooseForMatch(Prefs& prefs, bool sameForEveryone, bool levelApplies);

  // ---- The match settings screen's RULES and CPU rows ----
  std::vector<GameObject*> rulesTexts;  // the value labels of the RULES row
  GameObject* rulesNote = nullptr;      // the line saying what the shown rule set changes
  std::vector<GameObject*> cpuTexts;    // the value labels of the CPU row
  GameObject* cpuNote = nullptr;        // the line saying how the shown level plays
  GameObject* cpuRow = nullptr;         // shown only on the one-player path

  void start() override;
  void update() override;
  bool invoke(std::string_view operation) override;
  void rulesButtonRight();
  void rulesButtonLeft();
  void cpuLevelButtonRight();
  void cpuLevelButtonLeft();
  // The rows' labels for the stored choices.
  void showChoices();

 private:
  void stepRules(int step);
  void stepLevel(int step);
  GameObject* settingsPanel_ = nullptr;
  bool panelShown_ = false;
};

// The one line each choice shows under its row.
std::string_view ruleSetNote(RuleSet r);
std::string_view cpuLevelNote(CpuLevel c);

// The timings a rule set gives the match controller and the ball; null rules play CLASSIC, which
// keeps the game's own values.
double goalBannerSeconds(const MatchRules* r);   // 3.2 in CLASSIC
double afterBannerSeconds(const MatchRules* r);  // 0.5
int kickOffBlinkSteps(const MatchRules* r);      // 6 half-blinks of 0.16 s
// The goal gate stays shut until the kick-off after the goal has released the ball.
double goalGateSeconds(const MatchRules* r);  // 5.0

// The stored choices, with what a new game has for a missing or unknown value.
RuleSet storedRuleSet(Prefs& prefs);
CpuLevel storedCpuLevel(Prefs& prefs);

// The rules on "MainObj"; null in a scene without them (played as CLASSIC).
MatchRules* matchRulesOf(const Scene& scene);

}  // namespace tv
