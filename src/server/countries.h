#pragma once
// The 48 countries of the world cup, in the order the game paints their flags (the game's own
// country list); the code is the country's IOC code and the name of its flag.
#include <array>
#include <string_view>

namespace tv::server {

struct Country {
  std::string_view name;
  std::string_view code;
};

inline constexpr std::size_t kCountryCount = 48;

const std::array<Country, kCountryCount>& countries();

// The country's place in the list, or -1.
int countryIndex(std::string_view code);

}  // namespace tv::server
