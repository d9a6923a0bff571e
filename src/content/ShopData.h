#pragma once
// The form shop's prices from assets/shop.json: one whole number of gold per form of the
// catalogue, in catalogue order.
#include <filesystem>
#include <vector>

namespace tv {

namespace datafile {
class Entry;
}

struct ShopData {
  std::vector<int> prices;  // entry k is form k's price; form 0 is never sold
};

// The shop sells exactly this many forms: the lock flags cover forms 0 to 39.
constexpr int kShopFormCount = 40;

ShopData loadShopData(const std::filesystem::path& dir);
ShopData readShopData(const datafile::Entry& root);

}  // namespace tv
