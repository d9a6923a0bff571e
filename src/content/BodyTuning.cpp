#include "content/BodyTuning.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "content/DataFile.h"

namespace tv {

namespace {

using datafile::entry;
using datafile::fail;
using datafile::finiteNumber;
using datafile::valueOf;
using nlohmann::json;

float number(const json& group, const std::string& groupName, const std::string& key) {
  return finiteNumber(valueOf(group, groupName, key), groupName + "." + key);
}

template <int N>
glm::vec<N, float> vec(const json& group, const std::string& groupName, const std::string& key) {
  const json& v = valueOf(group, groupName, key);
  const std::string where = groupName + "." + key;
  if (!v.is_array() || v.size() != N)
    fail("\"" + where + "\" is not " + std::to_string(N) + " numbers");
  glm::vec<N, float> out;
  for (int i = 0; i < N; ++i) out[i] = finiteNumber(v[static_cast<size_t>(i)], where);
  return out;
}

Vec2 window(const json& group, const std::string& groupName, const std::string& key) {
  const Vec2 w = vec<2>(group, groupName, key);
  if (!(w.x < w.y))
    fail("\"" + groupName + "." + key + "\" is an empty window (low must be below high)");
  return w;
}

}  // namespace

BodyTuning loadBodyTuning(const std::filesystem::path& dir) {
  BodyTuning t;
  datafile::readFile(dir / "bodies.json", [&](const json& j) {
    const json& c = entry(j, "", "controller");
    const json& zf = entry(c, "controller", "ziplama_factor");
    t.ziplamaFactorGoalkeeper = finiteNumber(entry(zf, "controller.ziplama_factor", "goalkeeper"),
                                             "controller.ziplama_factor.goalkeeper");
    t.ziplamaFactorStriker = finiteNumber(entry(zf, "controller.ziplama_factor", "striker"),
                                          "controller.ziplama_factor.striker");
    t.ziplamaFactorGK = number(c, "controller", "ziplama_factorGK_");
    t.balanceUpLimits = window(c, "controller", "balanceUpLimits");
    t.balanceDownLimits = window(c, "controller", "balanceDownLimits");
    t.transformPower = vec<3>(c, "controller", "transformPower");
    t.spammingBalanceForce = number(c, "controller", "spammingBalanceForce");
    t.shadowProjectorFollowVector = vec<3>(c, "controller", "shadowProjectorFollowVector");
    t.tekmeYemeFactor = vec<3>(c, "controller", "tekmeYemeFactor");
    t.kafaHeadShotTorq = number(c, "controller", "kafaHeadShotTorq");
    t.centerOffMass = vec<3>(c, "controller", "centerOffMass_");
    t.angularDrag = number(c, "controller", "angularDrag");
    if (t.angularDrag < 0.0f) fail("\"controller.angularDrag\" is negative");
    const json& planar = valueOf(c, "controller", "planar");
    if (!planar.is_boolean()) fail("\"controller.planar\" is not true or false");
    t.planar = planar.get<bool>();
    t.hitSmokeSeconds = number(c, "controller", "hitSmokeSeconds");
    if (t.hitSmokeSeconds < 0.0f) fail("\"controller.hitSmokeSeconds\" is negative");

    const json& k = entry(j, "", "kickLeg");
    t.kickLegRestTwist = window(k, "kickLeg", "restTwist");
    t.kickLegSwing1 = number(k, "kickLeg", "swing1");
    t.kickLegSwing2 = number(k, "kickLeg", "swing2");
    t.kickLegErp = number(k, "kickLeg", "limitErp");
    t.kickLegCfm = number(k, "kickLeg", "limitCfm");
    if (t.kickLegErp <= 0.0f || t.kickLegErp > 1.0f)
      fail("\"kickLeg.limitErp\" must lie in (0, 1]");
    if (t.kickLegCfm < 0.0f) fail("\"kickLeg.limitCfm\" is negative");
  });
  return t;
}

}  // namespace tv
