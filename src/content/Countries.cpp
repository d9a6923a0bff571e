/*
 * Hands out one shared list of country codes, built on the first call and kept for the whole run,
 * so callers hold a reference and not a copy.
 */
#include "content/Countries.h"

namespace tv {

const std::vector<std::string>& countryCodes() {
  // Order matters as well as content: the first 16 entries, TUR to NGR, are the cup's pool, so a
  // country that should not be a cup opponent goes after NGR.
  static const std::vector<std::string> codes = {
      // Cup opponents.
      "TUR",
      "BRA",
      "GER",
      "FRA",
      "ITA",
      "ESP",
      "ENG",
      "ARG",
      "NED",
      "POR",
      "BEL",
      "JPN",
      "KOR",
      "USA",
      "MEX",
      "NGR",
      // Europe.
      "CRO",
      "SUI",
      "DEN",
      "SWE",
      "NOR",
      "FIN",
      "ISL",
      "POL",
      "UKR",
      "AUT",
      "CZE",
      "IRL",
      "ROU",
      "HUN",
      "GRE",
      // The Americas.
      "URU",
      "COL",
      "CHI",
      "PER",
      "CAN",
      "JAM",
      // Africa.
      "MAR",
      "SEN",
      "GHA",
      "CMR",
      "ALG",
      "TUN",
      "RSA",
      // Asia and Oceania.
      "CHN",
      "IND",
      "AUS",
      "NZL",
  };
  return codes;
}

}  // namespace tv
