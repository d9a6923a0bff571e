/*
 * Keeps the player's rule set and CPU level in prefs as names and turns them into what a match
 * plays by. A settings button arrives by name through invoke, steps the stored choice, writes it
 * back and redraws the labels. The buttons leave active and cpu alone, so a new choice reaches
 * play at the next chooseForMatch. The timing functions read active, which is CLASSIC until
 * chooseForMatch picks otherwise.
 */
#include "rules/MatchRules.h"

#include <string>

#include "match/StoredKeys.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace tv {

RuleSet storedRuleSet(Prefs& prefs) {
  return ruleSetNamed(prefs.get(keys::matchRuleSet)).value_or(kNewGameRuleSet);
}

CpuLevel storedCpuLevel(Prefs& prefs) {
  return cpuLevelNamed(prefs.get(keys::cpuLevel)).value_or(kNewGameCpuLevel);
}

void MatchRules::chooseForMatch(Prefs& prefs, bool sameForEveryone, bool levelApplies) {
  active = sameForEveryone ? RuleSet::Classic : storedRuleSet(prefs);
  // sameForEveryone wins over levelApplies: with both true the level is still NORMAL. The stored
  // choices are not overwritten, so the next match that allows them gets them back.
  cpu = !sameForEveryone && levelApplies ? storedCpuLevel(prefs) : CpuLevel::Normal;
}

double goalBannerSeconds(const MatchRules* r) {
  return r && r->skill() ? r->data.skill.goalBannerSeconds : 3.2;
}

double afterBannerSeconds(const MatchRules* r) {
  return r && r->skill() ? r->data.skill.afterBannerSeconds : 0.5;
}

int kickOffBlinkSteps(const MatchRules* r) {
  return r && r->skill() ? r->data.skill.blinkSteps : 6;
}

double goalGateSeconds(const MatchRules* r) {
  // CLASSIC's gate is a fixed number; its parts would add up to 3.2 + 0.5 + 0.1 + 0.16 * 7 = 4.92,
  // just under it. With SKILL's defaults the sum below is 1.6 + 0.3 + 0.1 + 0.16 * 4 = 2.64, and
  // it follows the loaded data.
  if (!r || !r->skill()) return 5.0;
  // The banner, the wait, the kick-off whistle's 0.1 s and the hold (a wait and the blinks).
  return goalBannerSeconds(r) + afterBannerSeconds(r) + 0.1 + 0.16 * (kickOffBlinkSteps(r) + 1);
}

std::string_view ruleSetNote(RuleSet r) {
  return r == RuleSet::Skill ? "Fair kick-offs, a slower midfield, keepers clear upfield"
                             : "The game's own rules, as online and world cup matches play";
}

std::string_view cpuLevelNote(CpuLevel c) {
  switch (c) {
    case CpuLevel::Easy:
      return "The computer reacts late and misses presses";
    case CpuLevel::Hard:
      return "The computer also watches the ball and times its kicks";
    case CpuLevel::Normal:
      break;
  }
  return "The computer plays its usual rhythm";
}

void MatchRules::start() {
  settingsPanel_ = scene().findIncludingInactive("MatchSettingsPanel");
  showChoices();
}

void MatchRules::update() {
  // The CPU row belongs to the one-player path; read the path as the panel opens.
  const bool shown = settingsPanel_ && settingsPanel_->activeInHierarchy();
  // Acts once per opening, by comparing with the last update's state; a path changed while the
  // panel stays open is picked up the next time it opens.
  if (shown && !panelShown_ && cpuRow) {
    const int path = engine().prefs().get(keys::sira_customizePanel);
    cpuRow->setActive(path == 0 || path == 1);
  }
  panelShown_ = shown;
}

bool MatchRules::invoke(std::string_view op) {
  return invokeFrom<MatchRules>(*this, op,
                                {{"rulesButtonRight", &MatchRules::rulesButtonRight},
                                 {"rulesButtonLeft", &MatchRules::rulesButtonLeft},
                                 {"cpuLevelButtonRight", &MatchRules::cpuLevelButtonRight},
                                 {"cpuLevelButtonLeft", &MatchRules::cpuLevelButtonLeft}});
}

namespace {

void setText(GameObject* o, std::string_view text) {
  if (!o) return;
  if (auto* l = o->getComponent<Label>()) l->text = std::string(text);
}

}  // namespace

void MatchRules::showChoices() {
  Prefs& prefs = engine().prefs();
  const RuleSet r = storedRuleSet(prefs);
  const CpuLevel c = storedCpuLevel(prefs);
  for (GameObject* o : rulesTexts) setText(o, ruleSetName(r));
  setText(rulesNote, ruleSetNote(r));
  for (GameObject* o : cpuTexts) setText(o, cpuLevelName(c));
  setText(cpuNote, cpuLevelNote(c));
}

void MatchRules::stepRules(int step) {
  Prefs& prefs = engine().prefs();
  // Saved before showChoices, which reads the store again; the other order would show the old
  // name.
  prefs.set(keys::matchRuleSet, ruleSetName(stepRuleSet(storedRuleSet(prefs), step)));
  showChoices();
}

void MatchRules::stepLevel(int step) {
  Prefs& prefs = engine().prefs();
  // The level wraps: right from HARD is (2 + 1) % 3 = 0, EASY; left from EASY is (0 + 2) % 3 = 2,
  // HARD.
  prefs.set(keys::cpuLevel, cpuLevelName(stepCpuLevel(storedCpuLevel(prefs), step)));
  showChoices();
}

void MatchRules::rulesButtonRight() { stepRules(1); }
void MatchRules::rulesButtonLeft() { stepRules(-1); }
void MatchRules::cpuLevelButtonRight() { stepLevel(1); }
void MatchRules::cpuLevelButtonLeft() { stepLevel(-1); }

MatchRules* matchRulesOf(const Scene& scene) {
  GameObject* main = scene.find("MainObj");
  return main ? main->getComponent<MatchRules>() : nullptr;
}

}  // namespace tv
