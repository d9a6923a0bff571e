#pragma once
// Painting 2D sprites on the CPU: signed distance shapes, a painter that fills them with smooth
// edges into one cell of an image, and words from the UI font as a coverage mask. Distances are
// negative inside a shape; a pixel is covered by how far its centre lies inside, over one pixel.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "platform/math.h"
#include "platform/render.h"

namespace tv {

// ---- Signed distances ------------------------------------------------------------------------

// A rectangle of that half size round `c`, its corners rounded by `r`.
inline float sdBox(Vec2 p, Vec2 c, Vec2 half, float r) {
  const Vec2 q = glm::abs(p - c) - half + Vec2(r);
  return glm::length(glm::max(q, Vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}
inline float sdCircle(Vec2 p, Vec2 c, float r) { return glm::length(p - c) - r; }
// A stroke from a to b, `r` thick on each side, with round ends.
inline float sdSegment(Vec2 p, Vec2 a, Vec2 b, float r) {
  const Vec2 pa = p - a, ba = b - a;
  const float h = std::clamp(glm::dot(pa, ba) / std::max(glm::dot(ba, ba), 1e-6f), 0.0f, 1.0f);
  return glm::length(pa - ba * h) - r;
}
// A circle's outline of that radius, `width` thick on each side.
inline float sdRing(Vec2 p, Vec2 c, float radius, float width) {
  return std::abs(glm::length(p - c) - radius) - width;
}
// A convex polygon, corners in either turning order; exact inside, close enough outside.
float sdConvex(Vec2 p, std::initializer_list<Vec2> corners);

// ---- Colours ---------------------------------------------------------------------------------

// The colour darkened (k < 1) or brightened (k > 1), alpha kept.
inline Color shade(Color c, float k) {
  return Color(glm::clamp(Vec3(c) * k, Vec3(0.0f), Vec3(1.0f)), c.a);
}
// The colour moved towards white by k (0..1), alpha kept.
inline Color lighten(Color c, float k) { return Color(glm::mix(Vec3(c), Vec3(1.0f), k), c.a); }

// ---- The painter -----------------------------------------------------------------------------

// One w x h cell of an image, its top-left pixel at (x0, y0); paints over what is there with
// "over" blending. The cell must lie inside the image.
struct Painter {
  Image& img;
  int x0, y0, w, h;

  // The length of the cell's shorter side, which unit coordinates scale to.
  float unit() const { return static_cast<float>(std::min(w, h)); }

  // Blends colour c over the cell's pixel (x, y), its alpha times coverage.
  void blend(int x, int y, Color c, float coverage) {
    const float a = c.a * coverage;
    if (a <= 0.0f) return;
    const Color d = img.get(x0 + x, y0 + y);
    const float outA = a + d.a * (1.0f - a);
    const Vec3 rgb = (Vec3(c) * a + Vec3(d) * d.a * (1.0f - a)) / std::max(outA, 1e-6f);
    img.set(x0 + x, y0 + y, Color(rgb, outA));
  }
  // A shape in cell pixels: sdf and colour take the pixel centre in cell pixels.
  template <class Sdf, class Col>
  void fillPx(Sdf sdf, Col color) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const Vec2 p(x + 0.5f, y + 0.5f);
        const float cov = std::clamp(0.5f - sdf(p), 0.0f, 1.0f);
        if (cov > 0.0f) blend(x, y, color(p), cov);
      }
  }
  // A shape in unit coordinates (0..1 across the shorter side, from the top left), one colour.
  template <class Sdf>
  void fill(Sdf sdf, Color c) {
    const float u = unit();
    fillPx([&](Vec2 p) { return sdf(p / u) * u; }, [&](Vec2) { return c; });
  }
  // Makes the shape (unit coordinates) see-through by its coverage.
  template <class Sdf>
  void erase(Sdf sdf) {
    const float u = unit();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const float cov = std::clamp(0.5f - sdf(Vec2(x + 0.5f, y + 0.5f) / u) * u, 0.0f, 1.0f);
        if (cov <= 0.0f) continue;
        Color d = img.get(x0 + x, y0 + y);
        d.a *= 1.0f - cov;
        img.set(x0 + x, y0 + y, d);
      }
  }
};

// ---- Words -----------------------------------------------------------------------------------

// Coverage (0..1) of a line of text; reads 0 outside.
struct TextMask {
  int w = 0, h = 0;
  std::vector<float> v;
  float at(int x, int y) const {
    return (x < 0 || y < 0 || x >= w || y >= h)
               ? 0.0f
               : v[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
  }
};

// One line of text in the font (the file's bytes, see readUiFont), as large as fits maxW x maxH
// pixels. Empty without a font or with bytes that are no font.
TextMask textMask(const std::vector<unsigned char>& font, const std::string& text, int maxW,
                  int maxH);

// The words centred across the painter's cell with their middle at centerY (a fraction of the
// cell's height), filled, over an outline outlinePx pixels wide dropped two pixels down.
void paintWords(Painter& pt, const TextMask& m, Color fill, Color outline, int outlinePx,
                float centerY);

}  // namespace tv
