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
  for (size_t k = 0; k < n; ++k) {
    const Entry item = list.item(k);
    // Each entry names its form, so a price added or dropped in the middle shows at once.
    const double form = static_cast<double>(k);
    item["form"].integer(within(form, form));
    if (!item.has("why")) item.fail("gives no reason for its price");
    // A billion gold is beyond any wallet a player could fill: a larger price is a typo.
    d.prices.push_back(item["value"].integer(within(0.0, 1e9)));
  }
  return d;
}

ShopData loadShopData(const std::filesystem::path& dir) {
  ShopData d;
  datafile::readFile(dir / "shop.json", [&](const Entry& root) { d = readShopData(root); });
  return d;
}

}  // namespace tv
