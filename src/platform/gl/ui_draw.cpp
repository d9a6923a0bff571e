#include "platform/gl/ui_draw.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <stdexcept>

#include <glm/geometric.hpp>

#include <stb/stb_truetype.h>  // the implementation is compiled with the text renderer

#include "platform/gl/flags.h"
#include "platform/gl/shader.h"
#include "platform/gl/text.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace tv {

namespace {

// ---- Painting the atlas on the CPU ---------------------------------------------------------

using P = glm::vec2;

float sdBox(P p, P c, P half, float r) {
  const P q = glm::abs(p - c) - half + P(r);
  return glm::length(glm::max(q, P(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}
float sdCircle(P p, P c, float r) { return glm::length(p - c) - r; }
float sdSegment(P p, P a, P b, float r) {
  const P pa = p - a, ba = b - a;
  const float h = std::clamp(glm::dot(pa, ba) / std::max(glm::dot(ba, ba), 1e-6f), 0.0f, 1.0f);
  return glm::length(pa - ba * h) - r;
}
float sdRing(P p, P c, float radius, float width) {
  return std::abs(glm::length(p - c) - radius) - width;
}
// A convex polygon, corners in either turning order; exact inside, close enough outside.
float sdConvex(P p, std::initializer_list<P> corners) {
  std::vector<P> v(corners);
  float area = 0.0f;
  for (size_t i = 0; i < v.size(); ++i) {
    const P a = v[i], b = v[(i + 1) % v.size()];
    area += a.x * b.y - b.x * a.y;
  }
  float d = -1e9f;
  for (size_t i = 0; i < v.size(); ++i) {
    const P a = v[i], b = v[(i + 1) % v.size()];
    P n = glm::normalize(P(b.y - a.y, a.x - b.x));
    if (area < 0.0f) n = -n;
    d = std::max(d, glm::dot(p - a, n));
  }
  return d;
}

// One cell of the atlas being painted; shapes are given in the cell's unit square (y down).
struct Painter {
  Image& img;
  int x0, y0, w, h;

  float unit() const { return static_cast<float>(std::min(w, h)); }

  void blend(int x, int y, Color c, float coverage) {
    const float a = c.a * coverage;
    if (a <= 0.0f) return;
    const Color d = img.get(x0 + x, y0 + y);
    const float outA = a + d.a * (1.0f - a);
    const Vec3 rgb = (Vec3(c) * a + Vec3(d) * d.a * (1.0f - a)) / std::max(outA, 1e-6f);
    img.set(x0 + x, y0 + y, Color(rgb, outA));
  }
  // sdf and colour take the pixel centre in cell pixels.
  template <class Sdf, class Col>
  void fillPx(Sdf sdf, Col color) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const P p(x + 0.5f, y + 0.5f);
        const float cov = std::clamp(0.5f - sdf(p), 0.0f, 1.0f);
        if (cov > 0.0f) blend(x, y, color(p), cov);
      }
  }
  // A shape in unit coordinates (0..1 across the shorter side, from the top left).
  template <class Sdf>
  void fill(Sdf sdf, Color c) {
    const float u = unit();
    fillPx([&](P p) { return sdf(p / u) * u; }, [&](P) { return c; });
  }
  template <class Sdf>
  void erase(Sdf sdf) {
    const float u = unit();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const float cov = std::clamp(0.5f - sdf(P(x + 0.5f, y + 0.5f) / u) * u, 0.0f, 1.0f);
        if (cov <= 0.0f) continue;
        Color d = img.get(x0 + x, y0 + y);
        d.a *= 1.0f - cov;
        img.set(x0 + x, y0 + y, d);
      }
  }
};

// Coverage of a line of text, as large as fits maxW x maxH pixels.
struct Mask {
  int w = 0, h = 0;
  std::vector<float> v;
  float at(int x, int y) const {
    return (x < 0 || y < 0 || x >= w || y >= h) ? 0.0f : v[static_cast<size_t>(y * w + x)];
  }
};

Mask textMask(const std::vector<unsigned char>& font, const std::string& text, int maxW, int maxH) {
  Mask m;
  stbtt_fontinfo info;
  if (font.empty() ||
      !stbtt_InitFont(&info, font.data(), stbtt_GetFontOffsetForIndex(font.data(), 0)))
    return m;
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  auto widthAt = [&](float scale) {
    float x = 0.0f;
    for (size_t i = 0; i < text.size(); ++i) {
      int adv = 0, lsb = 0;
      stbtt_GetCodepointHMetrics(&info, text[i], &adv, &lsb);
      x += adv * scale;
      if (i + 1 < text.size())
        x += stbtt_GetCodepointKernAdvance(&info, text[i], text[i + 1]) * scale;
    }
    return x;
  };
  float scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(maxH));
  const float tw = widthAt(scale);
  if (tw > maxW) scale *= maxW / tw;
  m.w = static_cast<int>(std::ceil(widthAt(scale))) + 2;
  m.h = static_cast<int>(std::ceil((ascent - descent) * scale)) + 2;
  m.v.assign(static_cast<size_t>(m.w * m.h), 0.0f);
  const int baseline = static_cast<int>(ascent * scale) + 1;
  float x = 1.0f;
  for (size_t i = 0; i < text.size(); ++i) {
    int x0, y0, x1, y1;
    stbtt_GetCodepointBitmapBox(&info, text[i], scale, scale, &x0, &y0, &x1, &y1);
    const int gw = x1 - x0, gh = y1 - y0;
    if (gw > 0 && gh > 0) {
      std::vector<unsigned char> glyph(static_cast<size_t>(gw * gh));
      stbtt_MakeCodepointBitmap(&info, glyph.data(), gw, gh, gw, scale, scale, text[i]);
      for (int gy = 0; gy < gh; ++gy)
        for (int gx = 0; gx < gw; ++gx) {
          const int px = static_cast<int>(x) + x0 + gx, py = baseline + y0 + gy;
          if (px < 0 || py < 0 || px >= m.w || py >= m.h) continue;
          float& dst = m.v[static_cast<size_t>(py * m.w + px)];
          dst = std::max(dst, glyph[static_cast<size_t>(gy * gw + gx)] / 255.0f);
        }
    }
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&info, text[i], &adv, &lsb);
    x += adv * scale;
    if (i + 1 < text.size())
      x += stbtt_GetCodepointKernAdvance(&info, text[i], text[i + 1]) * scale;
  }
  return m;
}

// Words with a dark outline, centred in the painter's cell.
void paintWords(Painter& pt, const Mask& m, Color fill, Color outline, int outlinePx,
                float centerY) {
  if (m.w == 0) return;
  const int ox = (pt.w - m.w) / 2;
  const int oy = static_cast<int>(centerY * pt.h) - m.h / 2;
  const int r = outlinePx;
  for (int y = -r; y < m.h + r; ++y)
    for (int x = -r; x < m.w + r; ++x) {
      float best = 0.0f;
      for (int dy = -r; dy <= r && best < 1.0f; ++dy)
        for (int dx = -r; dx <= r; ++dx)
          if (dx * dx + dy * dy <= r * r) best = std::max(best, m.at(x + dx, y + dy));
      const int px = ox + x, py = oy + y + 2;
      if (px >= 0 && py >= 0 && px < pt.w && py < pt.h) pt.blend(px, py, outline, best);
    }
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x) {
      const int px = ox + x, py = oy + y;
      if (px >= 0 && py >= 0 && px < pt.w && py < pt.h) pt.blend(px, py, fill, m.at(x, y));
    }
}

Color shade(Color c, float k) {
  return Color(glm::clamp(Vec3(c) * k, Vec3(0.0f), Vec3(1.0f)), c.a);
}
Color lighten(Color c, float k) { return Color(glm::mix(Vec3(c), Vec3(1.0f), k), c.a); }

void paintBanner(Painter& pt, Color team, const Mask& words) {
  const float w = static_cast<float>(pt.w), h = static_cast<float>(pt.h);
  const float margin = h * 0.08f, radius = h * 0.22f;
  const P c(w * 0.5f, h * 0.5f), half(w * 0.5f - margin, h * 0.5f - margin);
  pt.fillPx([&](P p) { return sdBox(p, c + P(0, h * 0.03f), half, radius) - margin * 0.6f; },
            [&](P p) {
              const float d = sdBox(p, c + P(0, h * 0.03f), half, radius);
              return Color(0, 0, 0, 0.35f * std::clamp(1.0f - d / (margin * 0.6f), 0.0f, 1.0f));
            });
  pt.fillPx([&](P p) { return sdBox(p, c, half, radius); }, [](P) { return Color(1.0f); });
  const float border = h * 0.05f;
  pt.fillPx([&](P p) { return sdBox(p, c, half - P(border), radius - border); },
            [&](P p) { return glm::mix(lighten(team, 0.25f), shade(team, 0.75f), p.y / h); });
  pt.fillPx(
      [&](P p) {
        return std::max(sdBox(p, c, half - P(border * 2), radius - border * 2), p.y - h * 0.45f);
      },
      [](P) { return Color(1, 1, 1, 0.16f); });
  paintWords(pt, words, Color(1.0f), shade(team, 0.3f), std::max(3, pt.h / 28), 0.52f);
}

void paintCoin(Painter& pt, int frame) {
  const float k = std::max(std::abs(std::cos(frame * 3.14159265f / 8.0f)), 0.12f);
  auto ellipse = [k](P p, float r) {
    const P q = (p - P(0.5f)) / P(k, 1.0f);
    return (glm::length(q) - r) * k;
  };
  pt.fill([&](P p) { return ellipse(p, 0.44f); }, Color(0.62f, 0.42f, 0.05f, 1));
  pt.fill([&](P p) { return ellipse(p, 0.38f); }, Color(1.0f, 0.78f, 0.18f, 1));
  pt.fill([&](P p) { return ellipse(p, 0.27f); }, Color(1.0f, 0.86f, 0.35f, 1));
  if (k > 0.3f)
    pt.fill(
        [&](P p) {
          return sdBox((p - P(0.5f)) / P(k, 1.0f) + P(0.5f), P(0.5f), P(0.05f, 0.16f), 0.03f) * k;
        },
        Color(0.8f, 0.55f, 0.08f, 1));
}

using IconPainter = void (*)(Painter&);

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
    {"iconOff",
     [](Painter& p) {
       p.fill([](P q) { return sdSegment(q, P(0.28f, 0.28f), P(0.72f, 0.72f), 0.075f); },
              Color(1.0f));
       p.fill([](P q) { return sdSegment(q, P(0.72f, 0.28f), P(0.28f, 0.72f), 0.075f); },
              Color(1.0f));
     }},
};

// Packs cells into a square, tallest first, each where it lands highest on what is already
// placed (bottom-left on a skyline); cells keep two pixels apart so filtering never mixes them.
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

const char* kVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec4 aShape;
uniform vec2 uViewport;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
out vec4 vShape;
void main() {
  vUv = aUv;
  vColor = aColor;
  vLocal = aLocal;
  vShape = aShape;
  gl_Position = vec4(aPos.x / uViewport.x * 2.0 - 1.0, 1.0 - aPos.y / uViewport.y * 2.0, 0.0, 1.0);
}
)";

// vShape: half width, half height, corner radius, edge softness; a negative half width samples
// the atlas instead of drawing a rounded rectangle.
const char* kFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec4 vShape;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
  if (vShape.x < 0.0) {
    fragColor = vColor * texture(uAtlas, vUv);
    return;
  }
  float r = min(vShape.z, min(vShape.x, vShape.y));
  vec2 q = abs(vLocal) - vShape.xy + vec2(r);
  float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
  float a = vShape.w > 0.0 ? 1.0 - smoothstep(-vShape.w, vShape.w, d) : clamp(0.5 - d, 0.0, 1.0);
  fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";

constexpr int kFloatsPerVertex = 14;

}  // namespace

SpriteAtlas buildSpriteAtlas() {
  struct Cell {
    std::string name;
    int w, h;
    std::function<void(Painter&)> paint;
  };
  std::vector<Cell> cells;
  const std::vector<unsigned char> font = readUiFont();
  if (font.empty()) logLine("ui: no font found (fonts-dejavu-core); banners carry no words");
  const Color blue(0.12f, 0.42f, 0.92f, 1.0f), red(0.88f, 0.16f, 0.14f, 1.0f);
  const Mask goal = textMask(font, "GOAL!", 430, 150);
  const Mask out = textMask(font, "OUT!", 400, 116);
  cells.push_back({"blueGoal", 512, 200, [&](Painter& p) { paintBanner(p, blue, goal); }});
  cells.push_back({"redGoal", 512, 200, [&](Painter& p) { paintBanner(p, red, goal); }});
  cells.push_back({"blueAut", 512, 164, [&](Painter& p) { paintBanner(p, blue, out); }});
  cells.push_back({"redAut", 512, 164, [&](Painter& p) { paintBanner(p, red, out); }});
  for (int i = 0; i < 8; ++i)
    cells.push_back({"gold" + std::to_string(i + 1), 64, 64, [i](Painter& p) { paintCoin(p, i); }});
  for (const auto& [name, paint] : kIcons) cells.push_back({name, 96, 96, paint});
  for (const std::string& code : flagCountryCodes()) {
    if (!hasFlagDesign(code)) {
      logLine("ui: no flag design for \"" + code + "\"");
      continue;
    }
    cells.push_back({code, kFlagWidth, kFlagHeight,
                     [code](Painter& p) { paintFlag(code, p.img, p.x0, p.y0, p.w, p.h); }});
  }

  // The smallest power-of-two square that holds every cell.
  std::vector<size_t> order(cells.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return cells[a].h > cells[b].h; });
  std::vector<glm::ivec2> places(cells.size());
  const auto layOut = [&](int size) {
    Skyline sky(size);
    for (size_t i : order) {
      const std::optional<glm::ivec2> at = sky.place(cells[i].w, cells[i].h);
      if (!at) return false;
      places[i] = *at;
    }
    return true;
  };
  int size = 512;
  while (!layOut(size)) size *= 2;

  SpriteAtlas atlas;
  atlas.image = Image(size, size, Color(1.0f, 1.0f, 1.0f, 0.0f));
  const float s = static_cast<float>(size);
  for (size_t i = 0; i < cells.size(); ++i) {
    const Cell& c = cells[i];
    const glm::ivec2 at = places[i];
    atlas.cells[c.name] = glm::vec4(at.x / s, at.y / s, (at.x + c.w) / s, (at.y + c.h) / s);
    Painter p{atlas.image, at.x, at.y, c.w, c.h};
    c.paint(p);
  }
  return atlas;
}

glm::vec2 CanvasFit::toPixel(Vec2 canvas) const {
  return origin +
         glm::vec2(canvas.x + kCanvasWidth * 0.5f, kCanvasHeight * 0.5f - canvas.y) * scale;
}

CanvasFit fitCanvas(glm::ivec2 windowPixels) {
  CanvasFit f;
  f.scale = canvasScale(Vec2(windowPixels));
  f.origin = (glm::vec2(windowPixels) - glm::vec2(kCanvasWidth, kCanvasHeight) * f.scale) * 0.5f;
  return f;
}

UiRenderer::UiRenderer(bool gles) {
  program_ = buildShaderProgram(gles, kVertex, kFragment, "ui");
  viewportLoc_ = glGetUniformLocation(program_, "uViewport");
  atlasLoc_ = glGetUniformLocation(program_, "uAtlas");
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const GLsizei stride = kFloatsPerVertex * sizeof(float);
  const int sizes[5] = {2, 2, 4, 2, 4};
  size_t offset = 0;
  for (int i = 0; i < 5; ++i) {
    glEnableVertexAttribArray(static_cast<GLuint>(i));
    glVertexAttribPointer(static_cast<GLuint>(i), sizes[i], GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offset * sizeof(float)));
    offset += static_cast<size_t>(sizes[i]);
  }
  glBindVertexArray(0);

  atlas_ = buildSpriteAtlas();
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, atlas_.image.width, atlas_.image.height, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, atlas_.image.rgba.data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  text_ = std::make_unique<TextRenderer>(gles);
}

UiRenderer::~UiRenderer() {
  text_.reset();
  if (texture_) glDeleteTextures(1, &texture_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (program_) glDeleteProgram(program_);
}

void UiRenderer::rect(glm::vec2 center, glm::vec2 size, float radius, Color top, Color bottom,
                      float softness) {
  if (top.a <= 0.0f && bottom.a <= 0.0f) return;
  // Grow the quad by the soft edge so the fade has room.
  const glm::vec2 half = size * 0.5f, pad(softness * 2.0f + 1.0f);
  const glm::vec2 lo = center - half - pad, hi = center + half + pad;
  auto vertex = [&](float x, float y) {
    const float t = std::clamp((y - (center.y - half.y)) / std::max(size.y, 1e-3f), 0.0f, 1.0f);
    const Color c = glm::mix(top, bottom, t);
    batch_.insert(batch_.end(), {x, y, 0.0f, 0.0f, c.r, c.g, c.b, c.a, x - center.x, y - center.y,
                                 half.x, half.y, radius, softness});
  };
  vertex(lo.x, lo.y), vertex(hi.x, lo.y), vertex(hi.x, hi.y);
  vertex(lo.x, lo.y), vertex(hi.x, hi.y), vertex(lo.x, hi.y);
}

void UiRenderer::sprite(std::string_view name, glm::vec2 center, glm::vec2 size, Color tint) {
  auto it = atlas_.cells.find(name);
  if (it == atlas_.cells.end()) {
    if (!name.empty() && !warned_.count(name)) {
      warned_.emplace(std::string(name), true);
      logLine("ui: no sprite \"" + std::string(name) + "\"");
    }
    return;
  }
  const glm::vec4 uv = it->second;
  const glm::vec2 lo = center - size * 0.5f, hi = center + size * 0.5f;
  auto vertex = [&](float x, float y, float u, float v) {
    batch_.insert(batch_.end(), {x, y, u, v, tint.r, tint.g, tint.b, tint.a, 0.0f, 0.0f, -1.0f,
                                 0.0f, 0.0f, 0.0f});
  };
  vertex(lo.x, lo.y, uv.x, uv.y), vertex(hi.x, lo.y, uv.z, uv.y), vertex(hi.x, hi.y, uv.z, uv.w);
  vertex(lo.x, lo.y, uv.x, uv.y), vertex(hi.x, hi.y, uv.z, uv.w), vertex(lo.x, hi.y, uv.x, uv.w);
}

void UiRenderer::flush() {
  if (batch_.empty()) return;
  glUseProgram(program_);
  glUniform2f(viewportLoc_, static_cast<float>(viewport_.x), static_cast<float>(viewport_.y));
  glUniform1i(atlasLoc_, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch_.size() * sizeof(float)),
               batch_.data(), GL_STREAM_DRAW);
  {
    DriverCall driver;
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch_.size() / kFloatsPerVertex));
  }
  glBindVertexArray(0);
  batch_.clear();
  ++stats_.drawCalls;
}

void UiRenderer::drawText(const std::vector<ColoredRun>& runs, Vec2 center, float boxWidth,
                          int fontSize, TextAlignment align, float alpha, bool shadow,
                          const CanvasFit& fit) {
  if (!text_->ready() || fontSize <= 0 || alpha <= 0.001f) return;
  const float size = static_cast<float>(fontSize);
  const auto measure = [&](std::string_view s) { return text_->measure(std::string(s), size); };
  const std::vector<TextLine> lines = layoutText(runs, boxWidth, measure);
  const float lineHeight = size * 1.18f;
  const float top = center.y + lineHeight * static_cast<float>(lines.size() - 1) * 0.5f;
  const float left = boxWidth > 0.0f ? center.x - boxWidth * 0.5f : center.x;
  flush();
  const float px = size * fit.scale;
  const float drop = std::max(1.5f, size * 0.06f);
  for (size_t i = 0; i < lines.size(); ++i) {
    const TextLine& line = lines[i];
    if (line.runs.empty()) continue;
    const float x = alignLine(align, left, boxWidth, line.width);
    const Vec2 at(x, top - lineHeight * static_cast<float>(i));
    if (shadow) {
      std::vector<ColoredRun> dark = line.runs;
      for (ColoredRun& r : dark) r.color = Color(0.0f, 0.0f, 0.0f, r.color.a * 0.6f);
      text_->draw(dark, fit.toPixel(at + Vec2(drop * 0.6f, -drop)), px, TextAlignment::Left, alpha,
                  viewport_);
      ++stats_.drawCalls;
    }
    text_->draw(line.runs, fit.toPixel(at), px, TextAlignment::Left, alpha, viewport_);
    ++stats_.drawCalls;
  }
}

void UiRenderer::drawLabel(const Label& l, const CanvasFit& fit) {
  if (l.text.empty()) return;
  const Transform& t = l.gameObject().transform();
  const Vec3 s = t.lossyScale();
  if (std::abs(s.x) < 1e-3f || std::abs(s.y) < 1e-3f) return;
  const Vec3 p = t.position();
  // Scale grows the letters: the text is laid out at its own size and drawn that much larger.
  const int size = static_cast<int>(std::lround(static_cast<float>(l.fontSize) * std::abs(s.y)));
  drawText(l.runs(), Vec2(p.x, p.y), l.size.x * std::abs(s.x), size, l.alignment, l.finalAlpha(),
           l.shadow, fit);
}

void UiRenderer::drawWidget(const Widget& w, const CanvasFit& fit, const TextInput* focused) {
  const float a = w.finalAlpha();
  if (a <= 0.001f) return;
  if (const auto* l = dynamic_cast<const Label*>(&w)) {
    drawLabel(*l, fit);
    ++stats_.widgets;
    return;
  }
  const CanvasRect r = canvasRect(w);
  if (r.size.x <= 0.01f || r.size.y <= 0.01f) return;
  const glm::vec2 c = fit.toPixel(r.center);
  const glm::vec2 size = glm::vec2(r.size.x, r.size.y) * fit.scale;
  const float k = fit.scale;
  Color col = w.color;
  col.a *= a;
  ++stats_.widgets;
  if (const auto* s = dynamic_cast<const Sprite*>(&w)) {
    sprite(s->spriteName, c, size, col);
  } else if (const auto* b = dynamic_cast<const Button*>(&w)) {
    const bool down = b->isPressed();
    const float radius = b->cornerRadius * k;
    const glm::vec2 off(0.0f, down ? 3.0f * k : 0.0f);
    const float lift = down ? 2.0f : 6.0f;
    rect(c + glm::vec2(0, lift * k), size, radius, Color(0, 0, 0, 0.32f * col.a),
         Color(0, 0, 0, 0.32f * col.a), 5.0f * k);
    const Color body = down ? shade(col, 0.78f) : col;
    rect(c + off, size, radius, shade(body, 0.62f), shade(body, 0.5f));
    const glm::vec2 inset(5.0f * k);
    rect(c + off - glm::vec2(0, 1.5f * k), size - inset, std::max(radius - 2.5f * k, 0.0f),
         lighten(body, 0.22f), body);
  } else if (const auto* t = dynamic_cast<const Toggle*>(&w)) {
    const float radius = size.y * 0.5f;
    const Color track =
        t->value ? Color(0.2f, 0.75f, 0.35f, col.a) : Color(0.45f, 0.47f, 0.5f, col.a);
    rect(c, size, radius, shade(track, 0.8f), track);
    const float knob = size.y * 0.8f;
    const float x =
        t->value ? c.x + size.x * 0.5f - size.y * 0.5f : c.x - size.x * 0.5f + size.y * 0.5f;
    rect(glm::vec2(x, c.y + 2.0f * k), glm::vec2(knob), knob * 0.5f, Color(0, 0, 0, 0.3f * col.a),
         Color(0, 0, 0, 0.3f * col.a), 2.0f * k);
    rect(glm::vec2(x, c.y), glm::vec2(knob), knob * 0.5f, Color(1, 1, 1, col.a),
         Color(0.9f, 0.9f, 0.92f, col.a));
  } else if (const auto* in = dynamic_cast<const TextInput*>(&w)) {
    const bool hasFocus = in == focused;
    rect(c, size, 10.0f * k,
         hasFocus ? Color(1.0f, 0.8f, 0.2f, col.a) : Color(0.2f, 0.22f, 0.26f, col.a),
         hasFocus ? Color(1.0f, 0.8f, 0.2f, col.a) : Color(0.2f, 0.22f, 0.26f, col.a));
    rect(c, size - glm::vec2(6.0f * k), 8.0f * k, Color(1, 1, 1, col.a),
         Color(0.92f, 0.93f, 0.95f, col.a));
    const int fontSize = static_cast<int>(r.size.y * 0.5f);
    std::string shown = in->text;
    if (hasFocus) shown += "|";
    drawText({{shown, Color(0.1f, 0.1f, 0.12f, 1.0f)}},
             Vec2(r.center.x - r.size.x * 0.5f + 14.0f, r.center.y), 0.0f, fontSize,
             TextAlignment::Left, a, false, fit);
  } else if (const auto* p = dynamic_cast<const Panel*>(&w)) {
    const float radius = p->cornerRadius * k;
    rect(c, size, radius, col, col);
  }
}

void UiRenderer::draw(const Scene& scene, glm::ivec2 size, const TextInput* focused) {
  stats_ = {};
  if (size.x <= 0 || size.y <= 0) return;
  viewport_ = size;
  const CanvasFit fit = fitCanvas(size);
  glViewport(0, 0, size.x, size.y);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  for (const Widget* w : widgetsInDrawOrder(scene)) drawWidget(*w, fit, focused);
  flush();
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

}  // namespace tv
