#include "content/SceneData.h"

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "content/DataFile.h"

namespace tv {

namespace {

using nlohmann::json;

const json& at(const json& j, const std::string& key, const std::string& where) {
  if (!j.is_object() || !j.contains(key))
    throw std::runtime_error("missing \"" + where + key + "\"");
  return j.at(key);
}

float value(const json& j, const std::string& group, const std::string& key) {
  const json& entry = at(at(j, group, ""), key, group + ".");
  const json& v = entry.is_object() ? at(entry, "value", group + "." + key + ".") : entry;
  if (!v.is_number()) throw std::runtime_error("\"" + group + "." + key + "\" is not a number");
  return v.get<float>();
}

Vec3 vec3(const json& j, const std::string& key, const std::string& where) {
  const json& v = at(j, key, where);
  if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
    throw std::runtime_error("\"" + where + key + "\" is not three numbers");
  return Vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
}

}  // namespace

std::filesystem::path assetsDir() {
  if (const char* dir = std::getenv("TRELVADO_ASSETS_DIR"); dir && *dir) return dir;
  return TRELVADO_ASSETS_DIR;
}

SceneData loadSceneData(const std::filesystem::path& dir) {
  using datafile::readFile;
  SceneData d;
  readFile(dir / "scene.json", [&](const json& j) {
    d.timeScale = value(j, "time", "timeScale");
    d.pitchHalfWidth = value(j, "pitch", "halfWidth");
    d.pitchHalfLength = value(j, "pitch", "halfLength");
    d.pitchThickness = value(j, "pitch", "thickness");
    d.pitchFriction = value(j, "pitch", "friction");
  });
  readFile(dir / "ball.json", [&](const json& j) {
    d.ballRadius = value(j, "ball", "radius");
    d.ballMass = value(j, "ball", "mass");
    d.ballBounciness = value(j, "ball", "bounciness");
    d.ballFriction = value(j, "ball", "friction");
    d.ballDrag = value(j, "ball", "drag");
    d.ballAngularDrag = value(j, "ball", "angularDrag");
  });
  readFile(dir / "bodies.json", [&](const json& j) {
    const json& parts = at(at(j, "body", ""), "parts", "body.");
    if (!parts.is_array() || parts.empty()) throw std::runtime_error("\"body.parts\" is empty");
    for (const json& p : parts) {
      BodyPartData b;
      b.part = at(p, "part", "body.parts[].").get<std::string>();
      const std::string where = "body.parts[" + b.part + "].";
      b.parent = at(p, "parent", where).get<std::string>();
      b.size = vec3(p, "size", where);
      b.center = vec3(p, "center", where);
      b.mass = at(p, "mass", where).get<float>();
      if (!b.parent.empty()) {
        b.anchor = vec3(p, "anchor", where);
        const json& tw = at(p, "twist", where);
        b.twist = Vec2(tw.at(0).get<float>(), tw.at(1).get<float>());
        b.swing1 = at(p, "swing1", where).get<float>();
        b.swing2 = at(p, "swing2", where).get<float>();
      }
      d.bodyParts.push_back(b);
    }
  });
  return d;
}

}  // namespace tv
