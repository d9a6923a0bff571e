/*
 * Measures distance to convex polygons and draws text in two stages. textMask() fits a line of
 * text to a size and rasterizes it into a colourless coverage mask; paintWords() blends that mask
 * into a painter's cell, the outline first so that the fill lies over it. A mask of zero width
 * means the font could not be used, and nothing is painted.
 */
#include "platform/paint2d.h"

#include <stb/stb_truetype.h>  // the implementation is compiled with the font reader

namespace tv {

namespace {

// Row-major index of (x, y) in a buffer w wide; x and y within it.
size_t cellIndex(int x, int y, int w) {
  return static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
}

}  // namespace

float sdConvex(Vec2 p, std::initializer_list<Vec2> corners) {
  std::vector<Vec2> v(corners);
  float area = 0.0f;
  for (size_t i = 0; i < v.size(); ++i) {
    const Vec2 a = v[i], b = v[(i + 1) % v.size()];
    // Twice the signed area; only its sign matters, telling which way the corners turn and so
    // whether the normals below need flipping.
    area += a.x * b.y - b.x * a.y;
  }
  float d = -1e9f;
  for (size_t i = 0; i < v.size(); ++i) {
    const Vec2 a = v[i], b = v[(i + 1) % v.size()];
    Vec2 n = glm::normalize(Vec2(b.y - a.y, a.x - b.x));
    if (area < 0.0f) n = -n;
    // The largest distance to an edge's line wins. In the unit square, (0.5, 0.25) gives -0.25
    // from the nearest edge; past a corner, (2, 2) gives 1 where the true distance is about 1.41.
    d = std::max(d, glm::dot(p - a, n));
  }
  return d;
}

TextMask textMask(const std::vector<unsigned char>& font, const std::string& text, int maxW,
                  int maxH) {
  TextMask m;
  stbtt_fontinfo info;
  if (font.empty() ||
      !stbtt_InitFont(&info, font.data(), stbtt_GetFontOffsetForIndex(font.data(), 0)))
    return m;
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  // Moves x past character i and its kerning with the next one.
  const auto advance = [&](float& x, size_t i, float scale) {
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&info, text[i], &adv, &lsb);
    x += adv * scale;
    if (i + 1 < text.size())
      x += stbtt_GetCodepointKernAdvance(&info, text[i], text[i + 1]) * scale;
  };
  const auto widthAt = [&](float scale) {
    float x = 0.0f;
    for (size_t i = 0; i < text.size(); ++i) advance(x, i, scale);
    return x;
  };
  float scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(maxH));
  const float tw = widthAt(scale);
  // Height sets the scale first, and only text too wide shrinks: 300 pixels wide with maxW 200
  // scales by 2/3.
  if (tw > maxW) scale *= maxW / tw;
  // The extra 2 leaves a pixel of margin on each side, matched by the 1 added to the baseline and
  // the starting x.
  m.w = static_cast<int>(std::ceil(widthAt(scale))) + 2;
  m.h = static_cast<int>(std::ceil((ascent - descent) * scale)) + 2;
  m.v.assign(cellIndex(0, m.h, m.w), 0.0f);
  const int baseline = static_cast<int>(ascent * scale) + 1;
  float x = 1.0f;
  for (size_t i = 0; i < text.size(); ++i) {
    int x0, y0, x1, y1;
    stbtt_GetCodepointBitmapBox(&info, text[i], scale, scale, &x0, &y0, &x1, &y1);
    const int gw = x1 - x0, gh = y1 - y0;
    // A space has an empty box: nothing is drawn, but x still advances.
    if (gw > 0 && gh > 0) {
      std::vector<unsigned char> glyph(cellIndex(0, gh, gw));
      stbtt_MakeCodepointBitmap(&info, glyph.data(), gw, gh, gw, scale, scale, text[i]);
      for (int gy = 0; gy < gh; ++gy)
        for (int gx = 0; gx < gw; ++gx) {
          const int px = static_cast<int>(x) + x0 + gx, py = baseline + y0 + gy;
          if (px < 0 || py < 0 || px >= m.w || py >= m.h) continue;
          float& dst = m.v[cellIndex(px, py, m.w)];
          // The maximum keeps a neighbour's ink where glyph boxes overlap; plain assignment would
          // erase it with empty pixels.
          dst = std::max(dst, glyph[cellIndex(gx, gy, gw)] / 255.0f);
        }
    }
    advance(x, i, scale);
  }
  return m;
}

void paintWords(Painter& pt, const TextMask& m, Color fill, Color outline, int outlinePx,
                float centerY) {
  if (m.w == 0) return;
  const int ox = (pt.w - m.w) / 2;
  const int oy = static_cast<int>(centerY * pt.h) - m.h / 2;
  const int r = outlinePx;
  for (int y = -r; y < m.h + r; ++y)
    for (int x = -r; x < m.w + r; ++x) {
      float best = 0.0f;
      // Takes the strongest coverage within a disc of radius r, which grows the letters by r
      // pixels. With r = 2 the offset (1, 1) counts, as 2 <= 4, and (2, 1) does not, as 5 > 4.
      for (int dy = -r; dy <= r && best < 1.0f; ++dy)
        for (int dx = -r; dx <= r; ++dx)
          if (dx * dx + dy * dy <= r * r) best = std::max(best, m.at(x + dx, y + dy));
      const int px = ox + x, py = oy + y + 2;
      // Words larger than the cell make ox or oy negative; clipping keeps them out of neighbouring
      // cells of the image.
      if (px >= 0 && py >= 0 && px < pt.w && py < pt.h) pt.blend(px, py, outline, best);
    }
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x) {
      const int px = ox + x, py = oy + y;
      if (px >= 0 && py >= 0 && px < pt.w && py < pt.h) pt.blend(px, py, fill, m.at(x, y));
    }
}

}  // namespace tv
