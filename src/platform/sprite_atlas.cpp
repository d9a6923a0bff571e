#include "platform/sprite_atlas.h"

#include <algorithm>
#include <optional>
#include <set>

#include "platform/asset_cache.h"
#include "platform/log.h"

namespace tv {

namespace {

// Places cells on a skyline: each where it lands highest on what is already placed, leftmost
// among equals; cells keep two pixels apart.
class Skyline {
 public:
  explicit Skyline(int size) : size_(size), top_(static_cast<size_t>(size), 0) {}
  // The top-left corner for a w x h cell, or nothing when it does not fit.
  std::optional<glm::ivec2> place(int w, int h) {
    std::optional<glm::ivec2> best;
    for (int x = 0; x + w <= size_; ++x) {
      if (x > 0 && top_[static_cast<size_t>(x)] == top_[static_cast<size_t>(x - 1)])
        continue;  // same ledge
      int y = 0;
      for (int i = x; i < x + w; ++i) y = std::max(y, top_[static_cast<size_t>(i)]);
      if (y + h <= size_ && (!best || y < best->y)) best = glm::ivec2(x, y);
    }
    if (best)
      for (int i = best->x; i < std::min(best->x + w + 2, size_); ++i)
        top_[static_cast<size_t>(i)] = best->y + h + 2;
    return best;
  }

 private:
  int size_;
  std::vector<int> top_;  // first free row of each column
};

}  // namespace

SpriteAtlas packSpriteAtlas(const std::vector<SpriteCell>& cells) {
  // The cells that can be placed at all, in the order given.
  std::vector<const SpriteCell*> kept;
  std::set<std::string_view> names;
  for (const SpriteCell& c : cells) {
    const char* why = nullptr;
    if (!c.paint)
      why = "nothing paints it";
    else if (c.width <= 0 || c.height <= 0)
      why = "its size is empty";
    else if (c.width > kMaxSpriteAtlasSize || c.height > kMaxSpriteAtlasSize)
      why = "it is larger than an atlas";
    else if (!names.insert(c.name).second)
      why = "the name is taken";
    if (why) {
      logLine("ui: sprite \"" + c.name + "\" left out of the atlas: " + why);
      continue;
    }
    kept.push_back(&c);
  }

  std::vector<size_t> order(kept.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return kept[a]->height > kept[b]->height; });
  std::vector<std::optional<glm::ivec2>> places(kept.size());
  // True when every cell found a place; at the largest size the ones without stay unplaced.
  const auto layOut = [&](int size) {
    Skyline sky(size);
    bool all = true;
    for (size_t i : order) {
      places[i] = sky.place(kept[i]->width, kept[i]->height);
      all = all && places[i].has_value();
    }
    return all;
  };
  int size = 512;
  while (!layOut(size) && size < kMaxSpriteAtlasSize) size *= 2;

  SpriteAtlas atlas;
  atlas.image = Image(size, size, Color(1.0f, 1.0f, 1.0f, 0.0f));
  const float s = static_cast<float>(size);
  for (size_t i = 0; i < kept.size(); ++i) {
    const SpriteCell& c = *kept[i];
    if (!places[i]) {
      logLine("ui: sprite \"" + c.name + "\" left out of the atlas: the atlas is full");
      continue;
    }
    const glm::ivec2 at = *places[i];
    atlas.cells[c.name] =
        glm::vec4(at.x / s, at.y / s, (at.x + c.width) / s, (at.y + c.height) / s);
    Painter p{atlas.image, at.x, at.y, c.width, c.height};
    c.paint(p);
  }
  return atlas;
}

std::vector<uint8_t> encodeSpriteAtlas(const SpriteAtlas& atlas) {
  ByteWriter w;
  w.u32(static_cast<uint32_t>(atlas.image.width));
  w.u32(static_cast<uint32_t>(atlas.image.height));
  w.bytes(atlas.image.rgba);
  w.u32(static_cast<uint32_t>(atlas.cells.size()));
  for (const auto& [name, uv] : atlas.cells) {
    w.text(name);
    for (int i = 0; i < 4; ++i) w.f32(uv[i]);
  }
  return w.data();
}

std::optional<SpriteAtlas> decodeSpriteAtlas(std::span<const uint8_t> bytes) {
  ByteReader r(bytes);
  const uint32_t w = r.u32(), h = r.u32();
  if (!r.ok() || w == 0 || h == 0 || w > kMaxSpriteAtlasSize || h > kMaxSpriteAtlasSize)
    return std::nullopt;
  SpriteAtlas atlas;
  atlas.image.width = static_cast<int>(w);
  atlas.image.height = static_cast<int>(h);
  atlas.image.rgba = r.bytes(size_t{w} * h * 4);
  const uint32_t cells = r.u32();
  for (uint32_t i = 0; r.ok() && i < cells; ++i) {
    std::string name = r.text();
    glm::vec4 uv;
    for (int k = 0; k < 4; ++k) uv[k] = r.f32();
    atlas.cells[std::move(name)] = uv;
  }
  if (!r.atEnd()) return std::nullopt;
  return atlas;
}

}  // namespace tv
