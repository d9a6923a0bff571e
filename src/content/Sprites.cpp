/*
 * Paints the game's sprites from signed distances, where a shape covers the points whose distance
 * is below zero, and gathers them as cells of a name, a pixel size and a paint function.
 * spritesWithFont only builds the list; the painting waits inside each cell until the list goes to
 * packSpriteAtlas, so each paint function must own what it needs. The font bytes decide the
 * banners' words, which is why they are read first and passed down. loadSpriteAtlas puts a cache
 * in front of the same path, keyed by code version and font, and falls back to painting whenever
 * the cache gives nothing usable.
 */
#include "content/Sprites.h"

#include <cmath>
#include <string>
#include <utility>

#include "content/AdvertArt.h"
#include "content/Countries.h"
#include "content/CustomizeUi.h"
#include "content/TournamentUi.h"
#include "flags/Flags.h"
#include "platform/font.h"
#include "platform/log.h"
#include "platform/paint2d.h"

namespace tv {

namespace {

using P = Vec2;

// Layers go from back to front: shadow, white plate, team gradient, gloss, words. The margin
// leaves room for the shadow: at h = 200 it is 16, while the shadow is moved down 6 and spreads
// 9.6, so it ends 15.6 below the plate and is not cut by the cell's edge.
void paintBanner(Painter& pt, Color team, const TextMask& words) {
  const float w = static_cast<float>(pt.w), h = static_cast<float>(pt.h);
  const float margin = h * 0.08f, radius = h * 0.22f;
  const P c(w * 0.5f, h * 0.5f), half(w * 0.5f - margin, h * 0.5f - margin);
  // Taking 0.6 margins off the distance grows the shape by that much; the colour then fades from
  // 0.35 alpha at the plate's outline to zero at the grown edge.
  pt.fillPx([&](P p) { return sdBox(p, c + P(0, h * 0.03f), half, radius) - margin * 0.6f; },
            [&](P p) {
              const float d = sdBox(p, c + P(0, h * 0.03f), half, radius);
              return Color(0, 0, 0, 0.35f * std::clamp(1.0f - d / (margin * 0.6f), 0.0f, 1.0f));
            });
  pt.fillPx([&](P p) { return sdBox(p, c, half, radius); }, [](P) { return Color(1.0f); });
  const float border = h * 0.05f;
  // The radius shrinks by the same amount as the half size, so the corners stay concentric and the
  // white plate shows as a rim of even width: at h = 200 the border is 10 and the radius goes from
  // 44 to 34.
  pt.fillPx([&](P p) { return sdBox(p, c, half - P(border), radius - border); },
            [&](P p) { return glm::mix(lighten(team, 0.25f), shade(team, 0.75f), p.y / h); });
  pt.fillPx(
      [&](P p) {
        // The larger of two distances is the overlap of two shapes, here the inner plate and
        // everything above 45% of the height, since y grows downwards.
        return std::max(sdBox(p, c, half - P(border * 2), radius - border * 2), p.y - h * 0.45f);
      },
      [](P) { return Color(1, 1, 1, 0.16f); });
  // The integer division follows the banner's height, 200 / 28 = 7 and 164 / 28 = 5, and is held
  // at 3 or more for small cells.
  paintWords(pt, words, Color(1.0f), shade(team, 0.3f), std::max(3, pt.h / 28), 0.52f);
}

void paintCoin(Painter& pt, int frame) {
  // Each frame turns the coin by 22.5 degrees and k is its visible width: 1, 0.92, 0.71, 0.38 for
  // frames 0 to 3, then back up after frame 4. Eight frames make half a turn, after which the
  // widths repeat, so the loop closes. Frame 4 is edge-on with a cosine of about zero; the floor
  // of 0.12 keeps a sliver visible and the divisions by k finite.
  const float k = std::max(std::abs(std::cos(frame * 3.14159265f / 8.0f)), 0.12f);
  // Measures a circle in space stretched by 1 / k, then scales back by k. The result is exact
  // along x and never larger than the true distance elsewhere, which keeps the edge from breaking
  // up on narrow frames.
  auto ellipse = [k](P p, float r) {
    const P q = (p - P(0.5f)) / P(k, 1.0f);
    return (glm::length(q) - r) * k;
  };
  pt.fill([&](P p) { return ellipse(p, 0.44f); }, Color(0.62f, 0.42f, 0.05f, 1));
  pt.fill([&](P p) { return ellipse(p, 0.38f); }, Color(1.0f, 0.78f, 0.18f, 1));
  pt.fill([&](P p) { return ellipse(p, 0.27f); }, Color(1.0f, 0.86f, 0.35f, 1));
  // Only frame 4, at 0.12, falls below the limit and loses the mark; frames 3 and 5 still draw it
  // at 0.38.
  if (k > 0.3f)
    pt.fill(
        [&](P p) {
          // The point is stretched about the centre and moved back, so the mark narrows together
          // with the coin.
          return sdBox((p - P(0.5f)) / P(k, 1.0f) + P(0.5f), P(0.5f), P(0.05f, 0.16f), 0.03f) * k;
        },
        Color(0.8f, 0.55f, 0.08f, 1));
}

using IconPainter = void (*)(Painter&);

// Coordinates run from 0 to 1 across the cell with y downwards. The shapes are white so that a
// sprite's own colour can tint them. The lambdas capture nothing, which lets them convert to plain
// function pointers.
const std::pair<const char*, IconPainter> kIcons[] = {
    {"iconBack",
     [](Painter& p) {
       const Color c(1.0f);
       p.fill([](P q) { return sdSegment(q, P(0.74f, 0.5f), P(0.3f, 0.5f), 0.075f); }, c);
       p.fill([](P q) { return sdSegment(q, P(0.28f, 0.5f), P(0.5f, 0.27f), 0.075f); }, c);
       p.fill([](P q) { return sdSegment(q, P(0.28f, 0.5f), P(0.5f, 0.73f), 0.075f); }, c);
     }},
    {"iconPause",
     [](Painter& p) {
       p.fill([](P q) { return sdBox(q, P(0.37f, 0.5f), P(0.085f, 0.26f), 0.04f); }, Color(1.0f));
       p.fill([](P q) { return sdBox(q, P(0.63f, 0.5f), P(0.085f, 0.26f), 0.04f); }, Color(1.0f));
     }},
    {"iconCamera",
     [](Painter& p) {
       p.fill([](P q) { return sdBox(q, P(0.5f, 0.56f), P(0.33f, 0.21f), 0.06f); }, Color(1.0f));
       p.fill([](P q) { return sdBox(q, P(0.5f, 0.33f), P(0.11f, 0.07f), 0.03f); }, Color(1.0f));
       // The hole has to be cut after the body and before the lens: the 0.07 disc inside the 0.13
       // hole leaves a clear ring 0.06 wide.
       p.erase([](P q) { return sdCircle(q, P(0.5f, 0.57f), 0.13f); });
       p.fill([](P q) { return sdCircle(q, P(0.5f, 0.57f), 0.07f); }, Color(1.0f));
     }},
    {"iconSettings",
     [](Painter& p) {
       p.fill([](P q) { return sdCircle(q, P(0.5f), 0.25f); }, Color(1.0f));
       for (int i = 0; i < 8; ++i) {
         const float a = i * 3.14159265f / 4.0f;
         const float ca = std::cos(a), sa = std::sin(a);
         p.fill(
             [&](P q) {
               const P d = q - P(0.5f);
               // Turns the point back by the tooth's angle, so one box on the x axis serves all
               // eight teeth. It spans 0.21 to 0.39 from the centre and so overlaps the 0.25 disc
               // without a gap.
               const P r(d.x * ca + d.y * sa, -d.x * sa + d.y * ca);
               return sdBox(r, P(0.3f, 0.0f), P(0.09f, 0.065f), 0.02f);
             },
             Color(1.0f));
       }
       p.erase([](P q) { return sdCircle(q, P(0.5f), 0.11f); });
     }},
    {"iconMusic",
     [](Painter& p) {
       const Color c(1.0f);
       p.fill([](P q) { return sdCircle(q, P(0.34f, 0.72f), 0.1f); }, c);
       p.fill([](P q) { return sdCircle(q, P(0.68f, 0.64f), 0.1f); }, c);
       // Each stem stands 0.08 right of its head's centre, inside the head's 0.1 radius, and both
       // are 0.46 long, so the beam joining their tops slants as the heads do.
       p.fill([](P q) { return sdSegment(q, P(0.42f, 0.72f), P(0.42f, 0.26f), 0.035f); }, c);
       p.fill([](P q) { return sdSegment(q, P(0.76f, 0.64f), P(0.76f, 0.18f), 0.035f); }, c);
       p.fill([](P q) { return sdSegment(q, P(0.42f, 0.26f), P(0.76f, 0.18f), 0.06f); }, c);
     }},
    {"iconEffects",
     [](Painter& p) {
       const Color c(1.0f);
       p.fill([](P q) { return sdBox(q, P(0.28f, 0.5f), P(0.09f, 0.12f), 0.02f); }, c);
       p.fill(
           [](P q) {
             return sdConvex(q, {P(0.3f, 0.5f), P(0.54f, 0.24f), P(0.54f, 0.76f)});
           },
           c);
       // The second term keeps only the part of the ring right of x = 0.6, which turns the full
       // ring into a sound wave's arc.
       p.fill([](P q) { return std::max(sdRing(q, P(0.52f, 0.5f), 0.16f, 0.035f), 0.6f - q.x); },
              c);
       p.fill([](P q) { return std::max(sdRing(q, P(0.52f, 0.5f), 0.29f, 0.035f), 0.62f - q.x); },
              c);
     }},
    {"iconReplay",
     [](Painter& p) {
       p.fill(
           [](P q) {
             return sdConvex(q, {P(0.36f, 0.24f), P(0.36f, 0.76f), P(0.77f, 0.5f)}) - 0.02f;
           },
           Color(1.0f));
     }},
    {"iconButtons",
     [](Painter& p) {
       p.fill([](P q) { return sdCircle(q, P(0.3f, 0.5f), 0.17f); }, Color(1.0f));
       p.fill([](P q) { return sdCircle(q, P(0.7f, 0.5f), 0.17f); }, Color(1.0f));
     }},
    {"iconEndless",
     [](Painter& p) {
       p.fill([](P q) { return sdRing(q, P(0.33f, 0.5f), 0.15f, 0.05f); }, Color(1.0f));
       p.fill([](P q) { return sdRing(q, P(0.67f, 0.5f), 0.15f, 0.05f); }, Color(1.0f));
     }},
    {"iconOn",
     [](Painter& p) {
       p.fill([](P q) { return sdSegment(q, P(0.24f, 0.52f), P(0.43f, 0.71f), 0.075f); },
              Color(1.0f));
       p.fill([](P q) { return sdSegment(q, P(0.43f, 0.71f), P(0.77f, 0.3f), 0.075f); },
              Color(1.0f));
     }},
    {"iconGift",
     [](Painter& p) {
       const Color c(1.0f);
       // A box under its lid, split by the ribbon, with the bow's two loops on top.
       p.fill([](P q) { return sdBox(q, P(0.5f, 0.64f), P(0.28f, 0.2f), 0.03f); }, c);
       p.fill([](P q) { return sdBox(q, P(0.5f, 0.38f), P(0.33f, 0.07f), 0.03f); }, c);
       // The ribbon is a gap, not a colour. This cut runs through lid and box; the next one parts
       // them where they overlap, between 0.44 and 0.45.
       p.erase([](P q) { return sdBox(q, P(0.5f, 0.6f), P(0.035f, 0.3f), 0.0f); });
       p.erase([](P q) { return sdBox(q, P(0.5f, 0.475f), P(0.34f, 0.02f), 0.0f); });
       p.fill([](P q) { return sdRing(q, P(0.41f, 0.23f), 0.07f, 0.03f); }, c);
       p.fill([](P q) { return sdRing(q, P(0.59f, 0.23f), 0.07f, 0.03f); }, c);
     }},
    {"iconOff",
     [](Painter& p) {
       p.fill([](P q) { return sdSegment(q, P(0.28f, 0.28f), P(0.72f, 0.72f), 0.075f); },
              Color(1.0f));
       p.fill([](P q) { return sdSegment(q, P(0.72f, 0.28f), P(0.28f, 0.72f), 0.075f); },
              Color(1.0f));
     }},
};

}  // namespace

namespace {

std::vector<SpriteCell> spritesWithFont(const std::vector<unsigned char>& font) {
  std::vector<SpriteCell> cells;
  const Color blue(0.12f, 0.42f, 0.92f, 1.0f), red(0.88f, 0.16f, 0.14f, 1.0f);
  const TextMask goal = textMask(font, "GOAL!", 430, 150);
  const TextMask out = textMask(font, "OUT!", 400, 116);
  // The masks are captured by value because the cells are painted after this function has
  // returned.
  cells.push_back({"blueGoal", 512, 200, [=](Painter& p) { paintBanner(p, blue, goal); }});
  cells.push_back({"redGoal", 512, 200, [=](Painter& p) { paintBanner(p, red, goal); }});
  cells.push_back({"blueAut", 512, 164, [=](Painter& p) { paintBanner(p, blue, out); }});
  cells.push_back({"redAut", 512, 164, [=](Painter& p) { paintBanner(p, red, out); }});
  for (int i = 0; i < 8; ++i)
    cells.push_back({"gold" + std::to_string(i + 1), 64, 64, [i](Painter& p) { paintCoin(p, i); }});
  for (const auto& [name, paint] : kIcons) cells.push_back({name, 96, 96, paint});
  for (SpriteCell& cell : customizeSprites()) cells.push_back(std::move(cell));
  for (SpriteCell& cell : tournamentSprites()) cells.push_back(std::move(cell));
  for (SpriteCell& cell : advertSprites()) cells.push_back(std::move(cell));
  for (const std::string& code : countryCodes()) {
    // A country without a design gets no cell, only a log line; its code still stands in
    // countryCodes(), so screens may ask for a sprite of that name.
    if (!hasFlagDesign(code)) {
      logLine("ui: no flag design for \"" + code + "\"");
      continue;
    }
    cells.push_back({code, kFlagWidth, kFlagHeight,
                     [code](Painter& p) { paintFlag(code, p.img, p.x0, p.y0, p.w, p.h); }});
  }
  return cells;
}

// Only reports. Both callers go on with the empty font, and loadSpriteAtlas reports it even when
// the atlas then comes from the cache.
void noteMissingFont(const std::vector<unsigned char>& font) {
  if (font.empty()) logLine("ui: no font found (fonts-dejavu-core); banners carry no words");
}

}  // namespace

std::vector<SpriteCell> gameSprites() {
  const std::vector<unsigned char> font = readUiFont();
  noteMissingFont(font);
  return spritesWithFont(font);
}

SpriteAtlas buildSpriteAtlas() { return packSpriteAtlas(gameSprites()); }

SpriteAtlas loadSpriteAtlas(const AssetCache& cache) {
  const std::vector<unsigned char> font = readUiFont();
  noteMissingFont(font);
  const std::string version = codeVersion();
  // Without a code version a kept atlas could not be told from one painted by other code, so the
  // cache is neither read nor written.
  if (!cache.enabled() || version.empty()) return packSpriteAtlas(spritesWithFont(font));
  // The banners' words come from the font file: another font (or none) paints another atlas.
  const Digest key = KeyBuilder().add("sprites").add(version).add(font).finish();
  // A miss and an undecodable entry end the same way: the atlas is painted below and written under
  // this same key, which replaces the bad entry.
  if (auto bytes = cache.read("sprites", key)) {
    if (auto atlas = decodeSpriteAtlas(*bytes)) return std::move(*atlas);
    logLine("cache: the kept sprite atlas cannot be read; it is painted again");
  }
  SpriteAtlas atlas = packSpriteAtlas(spritesWithFont(font));
  cache.write("sprites", key, encodeSpriteAtlas(atlas));
  return atlas;
}

}  // namespace tv
