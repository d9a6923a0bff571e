#include "content/DataFile.h"

#include <cmath>
#include <fstream>

namespace tv::datafile {

json readJson(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) fail("cannot open scene data " + file.string());
  try {
    return json::parse(in);
  } catch (const json::exception& e) {
    fail("scene data " + file.string() + " is not valid JSON: " + e.what());
  }
}

const json& entry(const json& group, const std::string& where, const std::string& key) {
  if (!group.is_object() || !group.contains(key)) fail("missing \"" + where + "." + key + "\"");
  return group.at(key);
}

const json& valueOf(const json& group, const std::string& where, const std::string& key) {
  const json& e = entry(group, where, key);
  if (!e.is_object() || !e.contains("value"))
    fail("\"" + where + "." + key + "\" has no \"value\"");
  return e.at("value");
}

float finiteNumber(const json& v, const std::string& where) {
  if (!v.is_number()) fail("\"" + where + "\" is not a number");
  const float f = v.get<float>();
  if (!std::isfinite(f)) fail("\"" + where + "\" is not a finite number");
  return f;
}

}  // namespace tv::datafile
