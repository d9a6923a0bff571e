#include "content/BallTuning.h"

#include <string>

#include "content/DataFile.h"

namespace tv {

namespace {

using datafile::Entry;
using datafile::within;

// A mass a block leg can move: under 50 g a touch fires the ball off at the speed caps; over
// 50 kg it outweighs the body kicking it.
constexpr datafile::Range kBallMass = within(0.05, 50.0);

}  // namespace

CombineMode readCombineMode(const Entry& e) {
  const std::string s = e.oneOf({"average", "minimum", "multiply", "maximum"});
  if (s == "minimum") return CombineMode::Minimum;
  if (s == "multiply") return CombineMode::Multiply;
  if (s == "maximum") return CombineMode::Maximum;
  return CombineMode::Average;
}

BallTuning readBallTuning(const Entry& root) {
  BallTuning t;
  const Entry ball = root["ball"];
  // Under 5 cm the ball slips between a body's blocks; over 1 m it no longer fits the goal.
  t.radius = ball.value("radius").number(within(0.05, 1.0));
  t.gamePlayMass = ball.value("mass").number(kBallMass);
  // Damping rates per second: past 10 the ball stops dead a moment after every kick.
  t.drag = ball.value("drag").number(within(0.0, 10.0));
  t.angularDrag = ball.value("angularDrag").number(within(0.0, 10.0));
  // Bullet's friction scale, as the pitch's.
  t.friction = ball.value("friction").number(within(0.0, 2.0));
  // Above 1 every bounce would gain energy.
  t.bounciness = ball.value("bounciness").number(within(0.0, 1.0));
  t.continuousCollision = ball.value("continuousCollision").flag();
  const Entry material = root["material"];
  t.bounceCombine = readCombineMode(material.value("bounceCombine"));
  t.frictionCombine = readCombineMode(material.value("frictionCombine"));
  const Entry start = root["ballStart"];
  t.startMass = start.value("ballStartMass").number(kBallMass);
  t.externalEffectsStriker = start.value("externalEffectsStriker").flag();
  // A factor above 3 sends any touch into the caps; below 0 turns the ball round.
  t.gkCritShootVector = start.value("gkCritShootVector").vec3(within(0.0, 3.0));
  t.strikerCritShootVector = start.value("strikerCritShootVector").vec3(within(0.0, 3.0));
  // Up to the ball's 12.5 speed cap: a floor above the cap could never be met.
  t.minBallZVelo = start.value("minBallZVelo").number(within(0.0, 12.5));
  // Up to the cap as well: above it no ball could ever knock a player down.
  t.kafaPunchForce = start.value("kafaPunchForce").number(within(0.0, 12.5));
  return t;
}

BallTuning loadBallTuning(const std::filesystem::path& file) {
  BallTuning t;
  datafile::readFile(file, [&](const Entry& root) { t = readBallTuning(root); });
  return t;
}

}  // namespace tv
