#include "content/ShopData.h"

#include <string>

#include "content/DataFile.h"

namespace tv {

using datafile::Entry;
using datafile::within;

ShopData readShopData(const Entry& root) {
  ShopData d;
  const Entry list = root["prices"];
  const size_t n = list.count(kShopFormCount);
  if (n != kShopFormCount)
    list.fail("holds " + std::to_string(n) + " prices; the shop sells " +
              std::to_string(kShopFormCount) + " forms");
  // A billion gold is beyond any wallet a player could fill: a larger price is a typo.
  d.prices = datafile::numberedAmounts(list, n, "form", 0, within(0.0, 1e9), "price");
  return d;
}

ShopData loadShopData(const std::filesystem::path& dir) {
  ShopData d;
  datafile::readFile(dir / "shop.json", [&](const Entry& root) { d = readShopData(root); });
  return d;
}

}  // namespace tv
