#include "content/BodyTuning.h"

#include <algorithm>
#include <string>

#include "content/BallTuning.h"
#include "content/DataFile.h"

namespace tv {

namespace {

using datafile::above;
using datafile::Entry;
using datafile::within;

// Every block of a body: below 2 cm a box has next to no inertia and the joints tear it loose;
// above 2 m one block outgrows the 1.38 m body and the 3.2 m between the side walls.
constexpr datafile::Range kPartSize = within(0.02, 2.0);
// Centres and anchors stay within a body's reach of its root, inside the walls.
constexpr datafile::Range kPartOffset = within(-1.5, 1.5);
// Bullet takes mass 0 for a static body, stuck in the air; jointed parts stay stable within a
// mass ratio of about 500 (the shipped pelvis and arm are 17 to 1).
constexpr datafile::Range kPartMass = within(0.1, 50.0);
// The twist axis turns at most half a turn either way.
constexpr datafile::Range kTwist = within(-180.0, 180.0);
// The joint's middle axis (y in its XYZ order) cannot pass 90 degrees; the third keeps to it too.
constexpr datafile::Range kSwing = within(0.0, 90.0);
// A jump impulse for one 0.02 s step on the ~44 kg body: 1000 N lifts it 0.45 m/s, barely off
// the ground; 20000 N sends it up 9 m/s, over 4 m high.
constexpr datafile::Range kJumpForce = within(1000.0, 20000.0);
// A lean angle, in degrees round the whole circle.
constexpr datafile::Range kLeanAngle = within(0.0, 360.0);

BodyPartData readPart(const Entry& item, const std::vector<std::string>& earlier) {
  BodyPartData b;
  b.part = item["part"].name();
  const Entry p = item.as(item.path() + " (" + b.part + ")");
  if (std::find(earlier.begin(), earlier.end(), b.part) != earlier.end())
    p["part"].fail("= \"" + b.part + "\" is there twice");
  const Entry parent = p["parent"];
  if (earlier.empty()) {
    // The first part is the main body: the body's root carries it.
    if (parent.text() != "") parent.fail("must be \"\": the first part is the main body");
  } else {
    b.parent = parent.reference(earlier, "part listed before it in body.parts");
  }
  b.size = p["size"].vec3(kPartSize);
  b.center = p["center"].vec3(kPartOffset);
  b.mass = p["mass"].number(kPartMass);
  if (!b.parent.empty()) {
    b.anchor = p["anchor"].vec3(kPartOffset);
    b.twist = p["twist"].window(kTwist);
    b.swing1 = p["swing1"].number(kSwing);
    b.swing2 = p["swing2"].number(kSwing);
  }
  return b;
}

}  // namespace

BodyTuning readBodyTuning(const Entry& root) {
  BodyTuning t;
  const Entry c = root["controller"];
  const Entry zf = c["ziplama_factor"];
  t.ziplamaFactorGoalkeeper = zf["goalkeeper"].number(kJumpForce);
  t.ziplamaFactorStriker = zf["striker"].number(kJumpForce);
  // The keeper's escape jump out of its own area, on the same scale.
  t.ziplamaFactorGK = c.value("ziplama_factorGK_").number(kJumpForce);
  t.balanceUpLimits = c.value("balanceUpLimits").window(kLeanAngle);
  t.balanceDownLimits = c.value("balanceDownLimits").window(kLeanAngle);
  // Times the lean: below 0 a press shoves a leaning body backwards; past 5 an upright press
  // already sends it across the pitch.
  t.transformPower = c.value("transformPower").vec3(within(0.0, 5.0));
  // A multiple of the upright pull: below 0 it pushes a spamming body over.
  t.spammingBalanceForce = c.value("spammingBalanceForce").number(within(0.0, 10.0));
  // A shift of the shadow: past 3 it leaves the 3.2 m between the walls.
  t.shadowProjectorFollowVector = c.value("shadowProjectorFollowVector").vec3(within(-3.0, 3.0));
  // A push for one step: 5000 N is 100 N s, 2.3 m/s on the body; more flings a kicked player
  // across the pitch, and below 0 pulls it into the kicker.
  t.tekmeYemeFactor = c.value("tekmeYemeFactor").vec3(within(0.0, 5000.0));
  // Torque impulse of the head stun: 60 gives a tumble of a few rad/s, while 4000 spun parts
  // past 1000 m/s.
  t.kafaHeadShotTorq = c.value("kafaHeadShotTorq").number(within(0.0, 500.0));
  // The centre of mass stays inside the body's stack, or the jump pitches it over.
  t.centerOffMass = c.value("centerOffMass_").vec3(within(-1.0, 1.0));
  // Parts lighter than a quarter of their listed mass hang off the pelvis like paper; past 5
  // times the legs outweigh the pelvis that carries the balance and the jump.
  t.massMultiplier = c.value("massMultiplier").number(within(0.25, 5.0));
  // The physics check passes from 2 to 8 and 14 cost the blue striker half his kicks.
  t.angularDrag = c.value("angularDrag").number(within(0.0, 10.0));
  t.planar = c.value("planar").flag();
  // 0 shows no smoke; past 10 s the copies pile up over a match.
  t.hitSmokeSeconds = c.value("hitSmokeSeconds").number(within(0.0, 10.0));

  const Entry material = root["material"];
  // Above 1 every bounce would gain energy.
  t.partBounciness = material.value("bounciness").number(within(0.0, 1.0));
  t.partBounceCombine = readCombineMode(material.value("bounceCombine"));

  const Entry k = root["kickLeg"];
  t.kickLegRestTwist = k.value("restTwist").window(kTwist);
  t.kickLegSwing1 = k.value("swing1").number(kSwing);
  t.kickLegSwing2 = k.value("swing2").number(kSwing);
  // 0 would leave the leg where it is; Bullet's stop ERP is a share of the error per step.
  t.kickLegErp = k.value("limitErp").number(above(0.0, 1.0));
  // Softness of the limit: 0 is hard; near 1 the leg sinks through its window.
  t.kickLegCfm = k.value("limitCfm").number(within(0.0, 1.0));

  const Entry parts = root["body"]["parts"];
  const size_t n = parts.count(1);
  if (n > kMaxBodyParts)
    parts.fail("holds " + std::to_string(n) + " parts; a body may have at most " +
               std::to_string(kMaxBodyParts));
  std::vector<std::string> names;
  std::vector<int> depths;  // joints between each part and the main body
  for (size_t i = 0; i < n; ++i) {
    t.parts.push_back(readPart(parts.item(i), names));
    const BodyPartData& b = t.parts.back();
    const auto parent = std::find(names.begin(), names.end(), b.parent);
    const int depth =
        parent == names.end() ? 0 : depths[static_cast<size_t>(parent - names.begin())] + 1;
    if (depth > kMaxBodyDepth)
      parts.item(i)
          .as(parts.item(i).path() + " (" + b.part + ")")
          .fail("hangs " + std::to_string(depth) + " joints below the main body; a body may be " +
                "at most " + std::to_string(kMaxBodyDepth) + " deep");
    names.push_back(b.part);
    depths.push_back(depth);
  }
  for (const std::string& named : kNamedBodyParts)
    if (std::find(names.begin() + 1, names.end(), named) == names.end())
      parts.fail("has no jointed part \"" + named + "\", which the game needs");
  return t;
}

BodyTuning loadBodyTuning(const std::filesystem::path& dir) {
  BodyTuning t;
  datafile::readFile(dir / "bodies.json", [&](const Entry& root) { t = readBodyTuning(root); });
  return t;
}

}  // namespace tv
