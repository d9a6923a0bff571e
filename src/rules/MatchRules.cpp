#include "rules/MatchRules.h"

#include "match/StoredKeys.h"
#include "platform/prefs.h"
#include "platform/scene.h"

namespace tv {

RuleSet storedRuleSet(Prefs& prefs) {
  return ruleSetNamed(prefs.get(keys::matchRuleSet)).value_or(kNewGameRuleSet);
}

CpuLevel storedCpuLevel(Prefs& prefs) {
  return cpuLevelNamed(prefs.get(keys::cpuLevel)).value_or(kNewGameCpuLevel);
}

void MatchRules::chooseForMatch(Prefs& prefs, bool sameForEveryone, bool levelApplies) {
  active = sameForEveryone ? RuleSet::Classic : storedRuleSet(prefs);
  cpu = !sameForEveryone && levelApplies ? storedCpuLevel(prefs) : CpuLevel::Normal;
}

double goalBannerSeconds(const MatchRules* r) {
  return r && r->skill() ? r->data.skill.goalBannerSeconds : 3.2;
}

double afterBannerSeconds(const MatchRules* r) {
  return r && r->skill() ? r->data.skill.afterBannerSeconds : 0.5;
}

int kickOffBlinkSteps(const MatchRules* r) { return r && r->skill() ? r->data.skill.blinkSteps : 6; }

double goalGateSeconds(const MatchRules* r) {
  if (!r || !r->skill()) return 5.0;
  // The banner, the wait, the kick-off whistle's 0.1 s and the hold (a wait and the blinks).
  return goalBannerSeconds(r) + afterBannerSeconds(r) + 0.1 + 0.16 * (kickOffBlinkSteps(r) + 1);
}

MatchRules* matchRulesOf(const Scene& scene) {
  GameObject* main = scene.find("MainObj");
  return main ? main->getComponent<MatchRules>() : nullptr;
}

}  // namespace tv
