#pragma once
// Reading the game's data files in assets/: each value kept as {"value": ..., "why": ...}. Every
// fault throws std::runtime_error naming the file and the entry, so a bad edit says where it is.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace tv::datafile {

using nlohmann::json;

[[noreturn]] inline void fail(const std::string& what) { throw std::runtime_error(what); }

// The file parsed whole.
json readJson(const std::filesystem::path& file);

// Runs a reader of one file, naming the file in any error it throws.
template <class Fn>
void readFile(const std::filesystem::path& file, Fn&& fn) {
  const json j = readJson(file);
  try {
    fn(j);
  } catch (const json::exception& e) {
    fail("scene data " + file.string() + ": " + e.what());
  } catch (const std::runtime_error& e) {
    fail("scene data " + file.string() + ": " + e.what());
  }
}

// group[key]; where names the group in the message.
const json& entry(const json& group, const std::string& where, const std::string& key);
// The "value" of group[key].
const json& valueOf(const json& group, const std::string& where, const std::string& key);
float finiteNumber(const json& v, const std::string& where);

}  // namespace tv::datafile
