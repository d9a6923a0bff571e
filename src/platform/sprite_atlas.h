#pragma once
// A sprite atlas: named cells packed into one square image, each painted by code once, for the
// UI to draw by name.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

#include "platform/paint2d.h"
#include "platform/render.h"

namespace tv {

// One sprite to be: its name, its size in pixels and what paints it into its cell.
struct SpriteCell {
  std::string name;
  int width = 0, height = 0;
  std::function<void(Painter&)> paint;
};

struct SpriteAtlas {
  Image image;
  std::map<std::string, glm::vec4, std::less<>> cells;  // u0, v0, u1, v1 (v from the top)
  bool has(std::string_view name) const { return cells.find(name) != cells.end(); }
};

// The largest atlas side in pixels: what every GL 3.3 / ES 3.0 driver takes as a texture.
inline constexpr int kMaxSpriteAtlasSize = 8192;

// Packs the cells into the smallest power-of-two square of at least 512 pixels (tallest first,
// two pixels apart so filtering never mixes them) on a clear white background and paints each.
// A cell without a painter, with an empty size, with a name already taken, or with no room left
// in the largest atlas is left out with a log line.
SpriteAtlas packSpriteAtlas(const std::vector<SpriteCell>& cells);

// The atlas as bytes to keep (its pixels and cells exactly), and back; nothing for bytes that do
// not hold a whole atlas of a sane size.
std::vector<uint8_t> encodeSpriteAtlas(const SpriteAtlas& atlas);
std::optional<SpriteAtlas> decodeSpriteAtlas(std::span<const uint8_t> bytes);

}  // namespace tv
