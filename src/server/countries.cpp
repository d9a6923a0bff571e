/*
 * Holds the fixed country table and finds a code's place in it. countryIndex searches the same
 * array that countries() returns, so its result indexes that array directly once -1 is ruled out.
 */
#include "server/countries.h"

namespace tv::server {

const std::array<Country, kCountryCount>& countries() {
  // The position is the index: a country put in the middle shifts every later one. With fewer
  // entries than kCountryCount this still compiles, and the rest have empty names and codes.
  static constexpr std::array<Country, kCountryCount> kList = {{
      {"Turkey", "TUR"},      {"Brazil", "BRA"},        {"Germany", "GER"},
      {"France", "FRA"},      {"Italy", "ITA"},         {"Spain", "ESP"},
      {"England", "ENG"},     {"Argentina", "ARG"},     {"Netherlands", "NED"},
      {"Portugal", "POR"},    {"Belgium", "BEL"},       {"Japan", "JPN"},
      {"South Korea", "KOR"}, {"United States", "USA"}, {"Mexico", "MEX"},
      {"Nigeria", "NGR"},     {"Croatia", "CRO"},       {"Switzerland", "SUI"},
      {"Denmark", "DEN"},     {"Sweden", "SWE"},        {"Norway", "NOR"},
      {"Finland", "FIN"},     {"Iceland", "ISL"},       {"Poland", "POL"},
      {"Ukraine", "UKR"},     {"Austria", "AUT"},       {"Czechia", "CZE"},
      {"Ireland", "IRL"},     {"Romania", "ROU"},       {"Hungary", "HUN"},
      {"Greece", "GRE"},      {"Uruguay", "URU"},       {"Colombia", "COL"},
      {"Chile", "CHI"},       {"Peru", "PER"},          {"Canada", "CAN"},
      {"Jamaica", "JAM"},     {"Morocco", "MAR"},       {"Senegal", "SEN"},
      {"Ghana", "GHA"},       {"Cameroon", "CMR"},      {"Algeria", "ALG"},
      {"Tunisia", "TUN"},     {"South Africa", "RSA"},  {"China", "CHN"},
      {"India", "IND"},       {"Australia", "AUS"},     {"New Zealand", "NZL"},
  }};
  return kList;
}

int countryIndex(std::string_view code) {
  const auto& list = countries();
  // The match is exact and case-sensitive: "GER" gives 2, "ger" gives -1.
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].code == code) return static_cast<int>(i);
  return -1;
}

}  // namespace tv::server
