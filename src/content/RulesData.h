#pragma once
// The rule sets' values and the computer's levels, read from assets/rules.json.
#include <filesystem>

#include "rules/RuleSet.h"

namespace tv {

namespace datafile {
class Entry;
}

// Throws std::runtime_error naming the file, the entry and the rule it breaks.
RulesData loadRulesData(const std::filesystem::path& file);
RulesData readRulesData(const datafile::Entry& root);

}  // namespace tv
