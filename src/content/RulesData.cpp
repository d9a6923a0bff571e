#include "content/RulesData.h"

#include "content/DataFile.h"

namespace tv {

namespace {

using datafile::Entry;
using datafile::within;

CpuLevelRules readLevel(const Entry& e) {
  CpuLevelRules l;
  // Past a second the computer would answer a ball long gone; each upper end no lower than its
  // lower (less a float's rounding).
  l.reactionMin = e.value("reactionMin").number(within(0.0, 1.0));
  l.reactionMax = e.value("reactionMax").number(within(l.reactionMin - 1e-4, 1.0));
  l.missShare = e.value("missShare").number(within(0.0, 0.9));
  l.readsBall = e.value("readsBall").flag();
  // From a body's reach to half the pitch.
  l.nearAlongPitch = e.value("nearAlongPitch").number(within(0.3, 8.0));
  return l;
}

}  // namespace

RulesData readRulesData(const Entry& root) {
  RulesData d;
  const Entry stall = root["stall"];
  // A rolling ball is never a stall; one still for less than a second may be about to be kicked.
  d.stall.speed = stall.value("speed").number(within(0.01, 2.0));
  d.stall.seconds = stall.value("seconds").number(within(1.0, 30.0));
  const Entry skill = root["skill"];
  SkillRules& s = d.skill;
  // The drop stays between the two strikers' kick-off spots (z ±3).
  s.dropZ = skill.value("dropZ").number(within(-2.5, 2.5));
  // From just over a body's height up to the classic drop.
  s.dropY = skill.value("dropY").number(within(1.5, 6.0));
  s.blinkSteps = skill.value("blinkSteps").integer(within(1.0, 7.0));
  s.goalBannerSeconds = skill.value("goalBannerSeconds").number(within(0.5, 3.2));
  s.afterBannerSeconds = skill.value("afterBannerSeconds").number(within(0.1, 0.5));
  s.cpuKickOffMin = skill.value("cpuKickOffMin").number(within(0.5, 5.0));
  s.cpuKickOffMax = skill.value("cpuKickOffMax").number(within(s.cpuKickOffMin - 1e-4, 6.0));
  // Up to the ball's 12.5 speed cap.
  s.keeperClearSpeed = skill.value("keeperClearSpeed").number(within(0.0, 12.5));
  s.strikerClearsInOwnArea = skill.value("strikerClearsInOwnArea").flag();
  s.boostLeastRise = skill.value("boostLeastRise").number(within(0.0, 12.5));
  // As the ball file's boost factors: above 3 any touch goes into the caps.
  s.strikerBoostZ = skill.value("strikerBoostZ").number(within(0.0, 3.0));
  s.midfieldLeastSpeed = skill.value("midfieldLeastSpeed").number(within(0.0, 12.5));
  s.missedSwingRest = skill.value("missedSwingRest").number(within(0.0, 2.0));
  s.stunFromLastPlayerTouch = skill.value("stunFromLastPlayerTouch").flag();
  const Entry levels = root["cpuLevels"];
  d.easy = readLevel(levels["easy"]);
  d.hard = readLevel(levels["hard"]);
  return d;
}

RulesData loadRulesData(const std::filesystem::path& file) {
  RulesData d;
  datafile::readFile(file, [&](const Entry& root) { d = readRulesData(root); });
  return d;
}

}  // namespace tv
