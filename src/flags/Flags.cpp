#include "flags/Flags.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>

namespace tv {

namespace {

constexpr float kPi = 3.14159265f;
// Designs that place round shapes by fractions of the width are laid out for the atlas cell.
constexpr float kAspect = static_cast<float>(kFlagWidth) / static_cast<float>(kFlagHeight);

Color rgb(unsigned hex) {
  return Color(static_cast<float>((hex >> 16) & 0xff) / 255.0f,
               static_cast<float>((hex >> 8) & 0xff) / 255.0f,
               static_cast<float>(hex & 0xff) / 255.0f, 1.0f);
}

// A part of the flag, in fractions of its width and height from the top left.
struct Box {
  float x0 = 0.0f, y0 = 0.0f, x1 = 1.0f, y1 = 1.0f;
};

enum class Shape { Rect, Polygon, Emblem, Disc, Crescent, Ring, Cross, Saltire, Checker, Taegeuk };

// One shape in one colour, drawn inside its frame (the whole flag or a canton). Positions are
// fractions of the frame; lengths are in frame heights, so round shapes stay round.
struct Layer {
  Shape shape = Shape::Rect;
  Color color{1.0f};
  Box frame;
  Vec2 at{0.0f};             // Rect, Checker: top-left corner; the others: centre
  Vec2 to{0.0f};             // Rect, Checker: bottom-right corner
  std::vector<Vec2> points;  // Polygon: corners in fractions; Emblem: corners around `at`
  float r = 0.0f,
        r2 = 0.0f;         // radii; Cross, Saltire: bar width, Cross: half span (0: edge to edge)
  Vec2 cut{0.0f};          // Crescent, Ring: centre of the cutting / clipping disc, from `at`
  float cutR = 0.0f;       // its radius (Ring: 0 for no clip)
  float angle = 0.0f;      // Taegeuk: the axis between its halves
  Color alt{1.0f};         // Checker, Taegeuk: the second colour
  int cols = 1, rows = 1;  // Checker
  float reach = 0.0f;      // Emblem: its farthest corner, to skip samples quickly
};

// A design, written as a chain of shapes from the bottom up.
struct Flag {
  std::string code;
  std::vector<Layer> layers;
  Box frame;

  explicit Flag(std::string c) : code(std::move(c)) {}

  Flag& add(Layer l) {
    l.frame = frame;
    layers.push_back(std::move(l));
    return *this;
  }
  // Following shapes go inside this part of the flag, until `whole()`.
  Flag& within(Box b) {
    frame = b;
    return *this;
  }
  Flag& whole() { return within(Box{}); }

  Flag& rect(float x0, float y0, float x1, float y1, Color c) {
    Layer l;
    l.shape = Shape::Rect, l.color = c, l.at = {x0, y0}, l.to = {x1, y1};
    return add(std::move(l));
  }
  Flag& field(Color c) { return rect(0, 0, 1, 1, c); }
  Flag& bands(bool across, std::initializer_list<Color> colors,
              std::initializer_list<float> weights) {
    std::vector<float> w(weights);
    if (w.size() != colors.size()) w.assign(colors.size(), 1.0f);
    float total = 0.0f;
    for (float v : w) total += v;
    float from = 0.0f;
    size_t i = 0;
    for (const Color& c : colors) {
      const float upto = from + w[i++] / total;
      if (across)
        rect(0, from, 1, upto, c);
      else
        rect(from, 0, upto, 1, c);
      from = upto;
    }
    return *this;
  }
  // Horizontal stripes from the top, vertical ones from the hoist; equal unless weighted.
  Flag& hBands(std::initializer_list<Color> colors, std::initializer_list<float> weights = {}) {
    return bands(true, colors, weights);
  }
  Flag& vBands(std::initializer_list<Color> colors, std::initializer_list<float> weights = {}) {
    return bands(false, colors, weights);
  }
  // Stripes alternating between two colours, starting with the first.
  Flag& stripes(int count, Color a, Color b) {
    for (int i = 0; i < count; ++i)
      rect(0, static_cast<float>(i) / count, 1, static_cast<float>(i + 1) / count, i % 2 ? b : a);
    return *this;
  }
  Flag& polygon(std::initializer_list<Vec2> corners, Color c) {
    Layer l;
    l.shape = Shape::Polygon, l.color = c, l.points = corners;
    return add(std::move(l));
  }
  Flag& hoistTriangle(float depth, Color c) { return polygon({{0, 0}, {depth, 0.5f}, {0, 1}}, c); }
  // A shape of its own proportions around a centre, corners in frame heights.
  Flag& emblem(Vec2 centre, std::vector<Vec2> corners, Color c) {
    Layer l;
    l.shape = Shape::Emblem, l.color = c, l.at = centre;
    for (const Vec2& p : corners) l.reach = std::max(l.reach, glm::length(p));
    l.points = std::move(corners);
    return add(std::move(l));
  }
  // `turn` is the direction of one point (0: towards the fly, -pi/2: up).
  Flag& star(Vec2 centre, float radius, Color c, int points = 5, float inner = 0.382f,
             float turn = -kPi / 2) {
    std::vector<Vec2> corners;
    for (int i = 0; i < points * 2; ++i) {
      const float a = turn + kPi * static_cast<float>(i) / static_cast<float>(points);
      const float rr = i % 2 ? radius * inner : radius;
      corners.emplace_back(std::cos(a) * rr, std::sin(a) * rr);
    }
    return emblem(centre, std::move(corners), c);
  }
  // A straight bar from a to b (frame heights, around the centre), `width` thick.
  Flag& bar(Vec2 centre, Vec2 a, Vec2 b, float width, Color c) {
    const Vec2 d = glm::normalize(b - a);
    const Vec2 n = Vec2(-d.y, d.x) * (width * 0.5f);
    return emblem(centre, {a + n, b + n, b - n, a - n}, c);
  }
  Flag& disc(Vec2 centre, float radius, Color c) {
    Layer l;
    l.shape = Shape::Disc, l.color = c, l.at = centre, l.r = radius;
    return add(std::move(l));
  }
  // A disc with a second disc taken out of it, that one's centre `cut` away.
  Flag& crescent(Vec2 centre, float radius, Vec2 cut, float cutRadius, Color c) {
    Layer l;
    l.shape = Shape::Crescent, l.color = c, l.at = centre, l.r = radius, l.cut = cut,
    l.cutR = cutRadius;
    return add(std::move(l));
  }
  Flag& ring(Vec2 centre, float outer, float inner, Color c, Vec2 clipCentre = {},
             float clipRadius = 0.0f) {
    Layer l;
    l.shape = Shape::Ring, l.color = c, l.at = centre, l.r = outer, l.r2 = inner,
    l.cut = clipCentre, l.cutR = clipRadius;
    return add(std::move(l));
  }
  // An upright cross through `centre`, bars `width` thick; a half span of 0 runs to the edges.
  Flag& cross(Vec2 centre, float width, Color c, float halfSpan = 0.0f) {
    Layer l;
    l.shape = Shape::Cross, l.color = c, l.at = centre, l.r = width, l.r2 = halfSpan;
    return add(std::move(l));
  }
  Flag& nordic(float x, float width, Color c) { return cross({x, 0.5f}, width, c); }
  Flag& saltire(float width, Color c) {
    Layer l;
    l.shape = Shape::Saltire, l.color = c, l.r = width;
    return add(std::move(l));
  }
  Flag& checker(Box b, int cols, int rows, Color first, Color second) {
    Layer l;
    l.shape = Shape::Checker, l.color = first, l.alt = second, l.at = {b.x0, b.y0},
    l.to = {b.x1, b.y1}, l.cols = cols, l.rows = rows;
    return add(std::move(l));
  }
  // The red and blue disc of Korea, split by an S along `angle`.
  Flag& taegeuk(Vec2 centre, float radius, float angle, Color top, Color bottom) {
    Layer l;
    l.shape = Shape::Taegeuk, l.color = top, l.alt = bottom, l.at = centre, l.r = radius,
    l.angle = angle;
    return add(std::move(l));
  }
};

// ---- Shared pieces
// -------------------------------------------------------------------------------

// The Union Jack, filling the current frame.
Flag& unionJack(Flag& f, Color blue) {
  const Color red = rgb(0xC8102E), white = rgb(0xFFFFFF);
  return f.field(blue)
      .saltire(0.2f, white)
      .saltire(0.07f, red)
      .cross({0.5f, 0.5f}, 0.34f, white)
      .cross({0.5f, 0.5f}, 0.2f, red);
}

// A trigram of Korea: three bars (broken where the pattern has a 0), stacked outwards from the
// centre along `direction`, the first bar innermost.
Flag& trigram(Flag& f, float direction, const char* pattern) {
  const Vec2 out(std::cos(direction), std::sin(direction)), side(-out.y, out.x);
  const float length = 0.22f, width = 0.045f, step = 0.08f, gap = 0.045f;
  for (int i = 0; i < 3; ++i) {
    const Vec2 mid = out * (0.39f + step * static_cast<float>(i));
    if (pattern[i] == '1') {
      f.bar({0.5f, 0.5f}, mid - side * (length * 0.5f), mid + side * (length * 0.5f), width,
            rgb(0x000000));
    } else {
      f.bar({0.5f, 0.5f}, mid - side * (length * 0.5f), mid - side * (gap * 0.5f), width,
            rgb(0x000000));
      f.bar({0.5f, 0.5f}, mid + side * (gap * 0.5f), mid + side * (length * 0.5f), width,
            rgb(0x000000));
    }
  }
  return f;
}

// The sun of the River Plate: a disc in a ring of rays.
Flag& sun(Flag& f, Vec2 centre, float radius, Color c) {
  return f.star(centre, radius, c, 16, 0.62f).disc(centre, radius * 0.58f, c);
}

// Points of a maple leaf, 0.84 frame heights tall, around its centre; the right half, top first.
std::vector<Vec2> mapleLeaf() {
  const Vec2 right[] = {{0.000f, -0.420f}, {0.075f, -0.280f}, {0.145f, -0.320f}, {0.110f, -0.080f},
                        {0.235f, -0.215f}, {0.260f, -0.145f}, {0.390f, -0.170f}, {0.345f, -0.040f},
                        {0.385f, -0.010f}, {0.215f, 0.125f},  {0.240f, 0.195f},  {0.025f, 0.170f},
                        {0.025f, 0.400f}};
  std::vector<Vec2> leaf(std::begin(right), std::end(right));
  for (int i = static_cast<int>(std::size(right)) - 1; i > 0; --i)
    leaf.emplace_back(-right[i].x, right[i].y);
  return leaf;
}

// ---- The designs
// -------------------------------------------------------------------------------------

std::vector<Flag> makeDesigns() {
  const Color white = rgb(0xFFFFFF), black = rgb(0x000000);
  std::vector<Flag> all;
  auto flag = [&](const char* code) -> Flag& { return all.emplace_back(code); };

  // The cup opponents.
  flag("TUR")
      .field(rgb(0xE30A17))
      .crescent({0.34f, 0.5f}, 0.25f, {0.0625f, 0.0f}, 0.2f, white)
      .star({0.53f, 0.5f}, 0.125f, white, 5, 0.382f, kPi);
  flag("BRA")
      .field(rgb(0x009C3B))
      .polygon({{0.085f, 0.5f}, {0.5f, 0.12f}, {0.915f, 0.5f}, {0.5f, 0.88f}}, rgb(0xFFDF00))
      .disc({0.5f, 0.5f}, 0.25f, rgb(0x002776))
      // The band across the disc: part of a ring about a centre far below, clipped to the disc.
      .ring({0.5f + 0.3f / kAspect, 1.5f}, 1.03f, 0.98f, white, {-0.3f, -1.0f}, 0.25f);
  flag("GER").hBands({black, rgb(0xDD0000), rgb(0xFFCE00)});
  flag("FRA").vBands({rgb(0x002395), white, rgb(0xED2939)});
  flag("ITA").vBands({rgb(0x009246), white, rgb(0xCE2B37)});
  flag("ESP").hBands({rgb(0xAA151B), rgb(0xF1BF00), rgb(0xAA151B)}, {1, 2, 1});
  flag("ENG").field(white).cross({0.5f, 0.5f}, 0.2f, rgb(0xCE1124));
  {
    Flag& f = flag("ARG").hBands({rgb(0x74ACDF), white, rgb(0x74ACDF)});
    sun(f, {0.5f, 0.5f}, 0.15f, rgb(0xF6B40E));
  }
  flag("NED").hBands({rgb(0xAE1C28), white, rgb(0x21468B)});
  flag("POR")
      .vBands({rgb(0x006600), rgb(0xFF0000)}, {2, 3})
      .ring({0.4f, 0.5f}, 0.24f, 0.18f, rgb(0xFFE900))
      .rect(0.355f, 0.37f, 0.445f, 0.63f, rgb(0xFF0000))
      .rect(0.37f, 0.40f, 0.43f, 0.60f, white);
  flag("BEL").vBands({black, rgb(0xFDDA24), rgb(0xEF3340)});
  flag("JPN").field(white).disc({0.5f, 0.5f}, 0.3f, rgb(0xBC002D));
  {
    Flag& f = flag("KOR").field(white);
    const float diagonal = std::atan2(1.0f, kAspect);
    f.taegeuk({0.5f, 0.5f}, 0.25f, diagonal, rgb(0xCD2E3A), rgb(0x0047A0));
    trigram(f, kPi + diagonal, "111");  // upper left
    trigram(f, diagonal, "000");        // lower right
    trigram(f, -diagonal, "010");       // upper right
    trigram(f, kPi - diagonal, "101");  // lower left
  }
  {
    Flag& f = flag("USA").stripes(13, rgb(0xB22234), white);
    f.within({0.0f, 0.0f, 0.4f, 7.0f / 13.0f}).field(rgb(0x3C3B6E));
    for (int row = 0; row < 5; ++row) {
      const int count = row % 2 ? 5 : 6;
      for (int i = 0; i < count; ++i) {
        const float x = (static_cast<float>(i) + (row % 2 ? 1.0f : 0.5f)) / 6.0f;
        f.star({x, (static_cast<float>(row) + 0.5f) / 5.0f}, 0.085f, white);
      }
    }
    f.whole();
  }
  flag("MEX")
      .vBands({rgb(0x006847), white, rgb(0xCE1126)})
      .crescent({0.5f, 0.5f}, 0.15f, {0.0f, -0.045f}, 0.14f, rgb(0x2E7D32))
      .disc({0.5f, 0.47f}, 0.085f, rgb(0x8B5A2B));
  flag("NGR").vBands({rgb(0x008751), white, rgb(0x008751)});

  // Europe.
  flag("CRO")
      .hBands({rgb(0xFF0000), white, rgb(0x171796)})
      .checker({0.5f - 0.1875f / kAspect, 0.27f, 0.5f + 0.1875f / kAspect, 0.645f}, 5, 5,
               rgb(0xFF0000), white);
  flag("SUI").field(rgb(0xDA291C)).cross({0.5f, 0.5f}, 0.2f, white, 0.31f);
  flag("DEN").field(rgb(0xC8102E)).nordic(0.378f, 0.143f, white);
  flag("SWE").field(rgb(0x006AA7)).nordic(0.375f, 0.2f, rgb(0xFECC00));
  flag("NOR")
      .field(rgb(0xBA0C2F))
      .nordic(0.364f, 0.25f, white)
      .nordic(0.364f, 0.125f, rgb(0x00205B));
  flag("FIN").field(white).nordic(0.361f, 0.273f, rgb(0x003580));
  flag("ISL")
      .field(rgb(0x02529C))
      .nordic(0.36f, 0.222f, white)
      .nordic(0.36f, 0.111f, rgb(0xDC1E35));
  flag("POL").hBands({white, rgb(0xDC143C)});
  flag("UKR").hBands({rgb(0x0057B7), rgb(0xFFD700)});
  flag("AUT").hBands({rgb(0xED2939), white, rgb(0xED2939)});
  flag("CZE").hBands({white, rgb(0xD7141A)}).hoistTriangle(0.5f, rgb(0x11457E));
  flag("IRL").vBands({rgb(0x169B62), white, rgb(0xFF883E)});
  flag("ROU").vBands({rgb(0x002B7F), rgb(0xFCD116), rgb(0xCE1126)});
  flag("HUN").hBands({rgb(0xCD2A3E), white, rgb(0x436F4D)});
  flag("GRE")
      .stripes(9, rgb(0x0D5EAF), white)
      .within({0.0f, 0.0f, (5.0f / 9.0f) / kAspect, 5.0f / 9.0f})
      .field(rgb(0x0D5EAF))
      .cross({0.5f, 0.5f}, 0.2f, white)
      .whole();

  // The Americas.
  {
    Flag& f = flag("URU")
                  .stripes(9, white, rgb(0x0038A8))
                  .within({0.0f, 0.0f, (5.0f / 9.0f) / kAspect, 5.0f / 9.0f})
                  .field(white);
    sun(f, {0.5f, 0.5f}, 0.34f, rgb(0xFCD116)).whole();
  }
  flag("COL").hBands({rgb(0xFCD116), rgb(0x003893), rgb(0xCE1126)}, {2, 1, 1});
  flag("CHI")
      .hBands({white, rgb(0xD52B1E)})
      .within({0.0f, 0.0f, 0.5f / kAspect, 0.5f})
      .field(rgb(0x0039A6))
      .star({0.5f, 0.5f}, 0.3f, white)
      .whole();
  flag("PER").vBands({rgb(0xD91023), white, rgb(0xD91023)});
  flag("CAN")
      .vBands({rgb(0xD80621), white, rgb(0xD80621)}, {1, 2, 1})
      .emblem({0.5f, 0.5f}, mapleLeaf(), rgb(0xD80621));
  flag("JAM")
      .field(rgb(0x009B3A))
      .hoistTriangle(0.5f, black)
      .polygon({{1, 0}, {0.5f, 0.5f}, {1, 1}}, black)
      .saltire(0.15f, rgb(0xFED100));

  // Africa.
  {
    Flag& f = flag("MAR").field(rgb(0xC1272D));
    // Five interlaced lines, each joining every second point of a pentagram.
    for (int i = 0; i < 5; ++i) {
      auto corner = [](int k) {
        const float a = -kPi / 2 + 2.0f * kPi * static_cast<float>(k % 5) / 5.0f;
        return Vec2(std::cos(a), std::sin(a)) * 0.26f;
      };
      f.bar({0.5f, 0.5f}, corner(i), corner(i + 2), 0.05f, rgb(0x006233));
    }
  }
  flag("SEN")
      .vBands({rgb(0x00853F), rgb(0xFDEF42), rgb(0xE31B23)})
      .star({0.5f, 0.5f}, 0.17f, rgb(0x00853F));
  flag("GHA")
      .hBands({rgb(0xCE1126), rgb(0xFCD116), rgb(0x006B3F)})
      .star({0.5f, 0.5f}, 0.17f, black);
  flag("CMR")
      .vBands({rgb(0x007A5E), rgb(0xCE1126), rgb(0xFCD116)})
      .star({0.5f, 0.5f}, 0.15f, rgb(0xFCD116));
  flag("ALG")
      .vBands({rgb(0x006233), white})
      .crescent({0.5f, 0.5f}, 0.25f, {0.065f, 0.0f}, 0.205f, rgb(0xD21034))
      .star({0.5f + 0.1f / kAspect, 0.5f}, 0.12f, rgb(0xD21034), 5, 0.382f, kPi);
  flag("TUN")
      .field(rgb(0xE70013))
      .disc({0.5f, 0.5f}, 0.25f, white)
      .crescent({0.5f - 0.02f / kAspect, 0.5f}, 0.19f, {0.05f, 0.0f}, 0.155f, rgb(0xE70013))
      .star({0.5f + 0.045f / kAspect, 0.5f}, 0.105f, rgb(0xE70013), 5, 0.382f, kPi);
  {
    // The Y: arms from the hoist corners meet at `join` and run on to the fly as one band; inside
    // the arms a gold-edged black triangle. Widths in flag heights: green 1/5, each border 1/15.
    const Vec2 join(0.62f, 0.5f), origin(0.0f);
    const Vec2 up = glm::normalize(join), down = glm::normalize(join - Vec2(0.0f, 1.0f));
    const float slope = join.y / join.x, rise = 1.0f / std::cos(std::atan(slope));
    // The hoist triangle whose sides run `inset` inside the arms' centre lines.
    auto inner = [&](float inset) {
      const float y = inset * rise;
      return std::vector<Vec2>{{0.0f, y}, {(0.5f - y) / slope, 0.5f}, {0.0f, 1.0f - y}};
    };
    Flag& f = flag("RSA").hBands({rgb(0xE03C31), rgb(0x001489)});
    for (const auto& [width, color] :
         {std::pair{1.0f / 3.0f, white}, std::pair{0.2f, rgb(0x007749)}}) {
      f.bar(origin, join - up * 1.2f, join + up * (width * 0.5f), width, color);
      f.bar(origin, join - down * 1.2f, join + down * (width * 0.5f), width, color);
      f.rect(join.x / kAspect, 0.5f - width * 0.5f, 1.0f, 0.5f + width * 0.5f, color);
    }
    f.emblem(origin, inner(0.1f), rgb(0xFFB81C));
    f.emblem(origin, inner(0.1f + 1.0f / 15.0f), black);
  }

  // Asia and Oceania.
  {
    const Color yellow = rgb(0xFFDE00);
    Flag& f = flag("CHN").field(rgb(0xEE1C25));
    const Vec2 big(0.25f, 0.25f);
    f.star({big.x / kAspect, big.y}, 0.15f, yellow);
    for (const Vec2 s :
         {Vec2(0.5f, 0.1f), Vec2(0.6f, 0.2f), Vec2(0.6f, 0.35f), Vec2(0.5f, 0.45f)}) {
      const Vec2 towards = big - s;
      f.star({s.x / kAspect, s.y}, 0.05f, yellow, 5, 0.382f, std::atan2(towards.y, towards.x));
    }
  }
  {
    const Color navy = rgb(0x000080);
    Flag& f = flag("IND").hBands({rgb(0xFF9933), white, rgb(0x138808)});
    f.ring({0.5f, 0.5f}, 0.15f, 0.125f, navy).disc({0.5f, 0.5f}, 0.035f, navy);
    for (int i = 0; i < 12; ++i) {
      const float a = kPi * static_cast<float>(i) / 12.0f;
      const Vec2 d(std::cos(a) * 0.13f, std::sin(a) * 0.13f);
      f.bar({0.5f, 0.5f}, -d, d, 0.012f, navy);
    }
  }
  {
    const Color blue = rgb(0x00008B);
    Flag& f = flag("AUS").field(blue).within({0.0f, 0.0f, 0.5f, 0.5f});
    unionJack(f, blue).whole();
    f.star({0.25f, 0.75f}, 0.15f, white, 7, 0.45f);
    for (const Vec2 s :
         {Vec2(0.75f, 0.83f), Vec2(0.75f, 0.17f), Vec2(0.63f, 0.42f), Vec2(0.87f, 0.36f)})
      f.star(s, 0.075f, white, 7, 0.45f);
    f.star({0.81f, 0.56f}, 0.045f, white);
  }
  {
    const Color blue = rgb(0x012169), red = rgb(0xC8102E);
    Flag& f = flag("NZL").field(blue).within({0.0f, 0.0f, 0.5f, 0.5f});
    unionJack(f, blue).whole();
    for (const Vec2 s :
         {Vec2(0.75f, 0.8f), Vec2(0.75f, 0.22f), Vec2(0.65f, 0.46f), Vec2(0.85f, 0.40f)})
      f.star(s, 0.08f, white).star(s, 0.055f, red);
  }
  return all;
}

const std::vector<Flag>& designs() {
  static const std::vector<Flag> all = makeDesigns();
  return all;
}

const Flag* findDesign(std::string_view code) {
  for (const Flag& f : designs())
    if (f.code == code) return &f;
  return nullptr;
}

// ---- Painting
// ------------------------------------------------------------------------------------------

bool insidePolygon(const std::vector<Vec2>& v, Vec2 p) {
  bool in = false;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
    const Vec2 a = v[i], b = v[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

float distanceToLine(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 d = glm::normalize(b - a);
  const Vec2 q = p - a;
  return std::abs(q.x * d.y - q.y * d.x);
}

// The layer's colour at a point of the flag, in pixels; nothing where the layer does not reach.
std::optional<Color> sample(const Layer& l, Vec2 px, float w, float h) {
  const float fx0 = l.frame.x0 * w, fy0 = l.frame.y0 * h;
  const float fw = (l.frame.x1 - l.frame.x0) * w, fh = (l.frame.y1 - l.frame.y0) * h;
  if (px.x < fx0 || px.y < fy0 || px.x >= fx0 + fw || px.y >= fy0 + fh) return std::nullopt;
  const Vec2 f((px.x - fx0) / fw, (px.y - fy0) / fh);                     // fractions of the frame
  const Vec2 q = (px - Vec2(fx0 + l.at.x * fw, fy0 + l.at.y * fh)) / fh;  // frame heights from `at`
  const auto hit = [&](bool in) { return in ? std::optional<Color>(l.color) : std::nullopt; };
  switch (l.shape) {
    case Shape::Rect:
      return hit(f.x >= l.at.x && f.x < l.to.x && f.y >= l.at.y && f.y < l.to.y);
    case Shape::Polygon:
      return hit(insidePolygon(l.points, f));
    case Shape::Emblem:
      return hit(glm::length(q) <= l.reach && insidePolygon(l.points, q));
    case Shape::Disc:
      return hit(glm::length(q) <= l.r);
    case Shape::Crescent:
      return hit(glm::length(q) <= l.r && glm::length(q - l.cut) > l.cutR);
    case Shape::Ring: {
      const float d = glm::length(q);
      return hit(d <= l.r && d >= l.r2 && (l.cutR <= 0.0f || glm::length(q - l.cut) <= l.cutR));
    }
    case Shape::Cross: {
      const float half = l.r * 0.5f;
      const bool vertical = std::abs(q.x) <= half && (l.r2 <= 0.0f || std::abs(q.y) <= l.r2);
      const bool horizontal = std::abs(q.y) <= half && (l.r2 <= 0.0f || std::abs(q.x) <= l.r2);
      return hit(vertical || horizontal);
    }
    case Shape::Saltire: {
      const Vec2 local = (px - Vec2(fx0, fy0)) / fh;
      const float aspect = fw / fh;
      const float half = l.r * 0.5f;
      return hit(distanceToLine(local, {0, 0}, {aspect, 1}) <= half ||
                 distanceToLine(local, {0, 1}, {aspect, 0}) <= half);
    }
    case Shape::Checker: {
      if (f.x < l.at.x || f.x >= l.to.x || f.y < l.at.y || f.y >= l.to.y) return std::nullopt;
      const int i =
          static_cast<int>((f.x - l.at.x) / (l.to.x - l.at.x) * static_cast<float>(l.cols));
      const int j =
          static_cast<int>((f.y - l.at.y) / (l.to.y - l.at.y) * static_cast<float>(l.rows));
      return (i + j) % 2 ? l.alt : l.color;
    }
    case Shape::Taegeuk: {
      if (glm::length(q) > l.r) return std::nullopt;
      const float c = std::cos(l.angle), s = std::sin(l.angle);
      const Vec2 a(q.x * c + q.y * s, -q.x * s + q.y * c);  // along the axis, across it
      // Each half swells into the other on one side of the axis.
      if (glm::length(a - Vec2(-l.r * 0.5f, 0.0f)) <= l.r * 0.5f) return l.color;
      if (glm::length(a - Vec2(l.r * 0.5f, 0.0f)) <= l.r * 0.5f) return l.alt;
      return a.y < 0.0f ? l.color : l.alt;
    }
  }
  return std::nullopt;
}

Color colourAt(const Flag& flag, Vec2 px, float w, float h) {
  for (auto it = flag.layers.rbegin(); it != flag.layers.rend(); ++it)
    if (const std::optional<Color> c = sample(*it, px, w, h)) return *c;
  return Color(1.0f);
}

}  // namespace

bool hasFlagDesign(std::string_view code) { return findDesign(code) != nullptr; }

bool paintFlag(std::string_view code, Image& image, int x, int y, int w, int h) {
  const Flag* flag = findDesign(code);
  if (!flag || w <= 0 || h <= 0) return false;
  constexpr int kGrid = 4;  // samples per pixel side, for smooth edges on round shapes
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  for (int py = 0; py < h; ++py)
    for (int px = 0; px < w; ++px) {
      if (x + px < 0 || y + py < 0 || x + px >= image.width || y + py >= image.height) continue;
      Vec3 sum(0.0f);
      for (int sy = 0; sy < kGrid; ++sy)
        for (int sx = 0; sx < kGrid; ++sx) {
          const Vec2 p(static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / kGrid,
                       static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / kGrid);
          sum += Vec3(colourAt(*flag, p, fw, fh));
        }
      image.set(x + px, y + py, Color(sum / static_cast<float>(kGrid * kGrid), 1.0f));
    }
  return true;
}

}  // namespace tv
