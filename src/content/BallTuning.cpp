#include "content/BallTuning.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace tv {

namespace {

using nlohmann::json;

struct Reader {
  const json& root;

  // An entry is either the bare value or an object {"value": ..., "why": ...}.
  const json& entry(const std::string& group, const std::string& key) const {
    const std::string where = group + "." + key;
    if (!root.is_object() || !root.contains(group) || !root.at(group).is_object())
      throw std::runtime_error("missing \"" + group + "\"");
    const json& g = root.at(group);
    if (!g.contains(key)) throw std::runtime_error("missing \"" + where + "\"");
    const json& e = g.at(key);
    if (!e.is_object()) return e;
    if (!e.contains("value")) throw std::runtime_error("missing \"" + where + ".value\"");
    return e.at("value");
  }

  float number(const std::string& group, const std::string& key, float lo, float hi) const {
    const json& v = entry(group, key);
    if (!v.is_number()) throw std::runtime_error("\"" + group + "." + key + "\" is not a number");
    const double d = v.get<double>();
    if (!std::isfinite(d) || d < lo || d > hi)
      throw std::runtime_error("\"" + group + "." + key + "\" = " + std::to_string(d) +
                               " is outside [" + std::to_string(lo) + ", " + std::to_string(hi) +
                               "]");
    return static_cast<float>(d);
  }

  bool flag(const std::string& group, const std::string& key) const {
    const json& v = entry(group, key);
    if (!v.is_boolean())
      throw std::runtime_error("\"" + group + "." + key + "\" is not true or false");
    return v.get<bool>();
  }

  Vec3 vec3(const std::string& group, const std::string& key, float lo, float hi) const {
    const json& v = entry(group, key);
    const std::string where = "\"" + group + "." + key + "\"";
    if (!v.is_array() || v.size() != 3) throw std::runtime_error(where + " is not three numbers");
    float out[3];
    for (int i = 0; i < 3; ++i) {
      if (!v[i].is_number()) throw std::runtime_error(where + " is not three numbers");
      const double d = v[i].get<double>();
      if (!std::isfinite(d) || d < lo || d > hi)
        throw std::runtime_error(where + " has a component outside [" + std::to_string(lo) + ", " +
                                 std::to_string(hi) + "]");
      out[i] = static_cast<float>(d);
    }
    return Vec3(out[0], out[1], out[2]);
  }

  CombineMode combine(const std::string& group, const std::string& key) const {
    const json& v = entry(group, key);
    const std::string s = v.is_string() ? v.get<std::string>() : "";
    if (s == "average") return CombineMode::Average;
    if (s == "minimum") return CombineMode::Minimum;
    if (s == "multiply") return CombineMode::Multiply;
    if (s == "maximum") return CombineMode::Maximum;
    throw std::runtime_error(
        "\"" + group + "." + key +
        "\" is not one of \"average\", \"minimum\", \"multiply\", \"maximum\"");
  }
};

}  // namespace

BallTuning loadBallTuning(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot open ball tuning " + file.string());
  json j;
  try {
    j = json::parse(in);
  } catch (const json::exception& e) {
    throw std::runtime_error("ball tuning " + file.string() + " is not valid JSON: " + e.what());
  }
  try {
    const Reader r{j};
    BallTuning t;
    t.radius = r.number("ball", "radius", 0.05f, 1.0f);
    t.gamePlayMass = r.number("ball", "mass", 0.05f, 50.0f);
    t.drag = r.number("ball", "drag", 0.0f, 10.0f);
    t.angularDrag = r.number("ball", "angularDrag", 0.0f, 10.0f);
    t.friction = r.number("ball", "friction", 0.0f, 2.0f);
    t.bounciness = r.number("ball", "bounciness", 0.0f, 1.0f);
    t.continuousCollision = r.flag("ball", "continuousCollision");
    t.bounceCombine = r.combine("material", "bounceCombine");
    t.frictionCombine = r.combine("material", "frictionCombine");
    t.startMass = r.number("ballStart", "ballStartMass", 0.05f, 50.0f);
    t.externalEffectsStriker = r.flag("ballStart", "externalEffectsStriker");
    // A factor above 3 sends any touch into the caps; below 0 turns the ball round.
    t.gkCritShootVector = r.vec3("ballStart", "gkCritShootVector", 0.0f, 3.0f);
    t.strikerCritShootVector = r.vec3("ballStart", "strikerCritShootVector", 0.0f, 3.0f);
    t.minBallZVelo = r.number("ballStart", "minBallZVelo", 0.0f, 12.5f);
    return t;
  } catch (const std::runtime_error& e) {
    throw std::runtime_error("ball tuning " + file.string() + ": " + e.what());
  }
}

}  // namespace tv
