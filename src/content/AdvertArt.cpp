#include "content/AdvertArt.h"

#include <algorithm>
#include <cmath>

#include "content/Paint.h"
#include "platform/paint2d.h"

namespace tv {

namespace {

using P = Vec2;

// A ridge line across the picture: its height in pixels at x, from layered waves.
float ridge(float x, float base, float amp, float freq, float phase) {
  return base - amp * (0.6f * std::sin(x * freq + phase) + 0.3f * std::sin(x * freq * 2.3f + 1.7f) +
                       0.1f * std::sin(x * freq * 5.1f + phase * 2.0f));
}

void paintSky(Painter& pt) {
  const float w = static_cast<float>(pt.w), h = static_cast<float>(pt.h);
  const Color top = paint::hex(0x3a5fc8), horizon = paint::hex(0xffb36b);
  pt.fillPx([](P) { return -1.0f; },
            [&](P p) { return glm::mix(top, horizon, std::pow(p.y / h, 1.4f)); });
  const P sun(w * 0.72f, h * 0.42f);
  pt.fillPx([&](P p) { return sdCircle(p, sun, h * 0.36f); },
            [&](P p) {
              const float k = 1.0f - glm::length(p - sun) / (h * 0.36f);
              return Color(1.0f, 0.9f, 0.6f, 0.35f * k * k);
            });
  pt.fillPx([&](P p) { return sdCircle(p, sun, h * 0.13f); },
            [](P) { return paint::hex(0xfff1c4); });
  // Far mountains, then nearer hills, each darker and bluer than the sky behind.
  pt.fillPx([&](P p) { return ridge(p.x, h * 0.6f, h * 0.14f, 0.021f, 0.4f) - p.y; },
            [](P) { return paint::hex(0x7a5f9a); });
  pt.fillPx([&](P p) { return ridge(p.x, h * 0.78f, h * 0.08f, 0.033f, 2.1f) - p.y; },
            [](P) { return paint::hex(0x4d3f78); });
}

// A cliff whose gorge side is at the right of the cell; mirrored paints the other bank.
void paintCliff(Painter& pt, bool mirrored) {
  const float w = static_cast<float>(pt.w), h = static_cast<float>(pt.h);
  auto local = [&](P p) { return mirrored ? P(w - p.x, p.y) : p; };
  // The gorge-side face steps in as it goes down, with a few ledges.
  auto face = [&](float y) {
    return w * 0.97f - y * 0.12f - 6.0f * std::floor(y / (h * 0.22f)) + 3.0f * std::sin(y * 0.21f);
  };
  const float grass = h * 0.09f;
  pt.fillPx([&](P p) { return local(p).x - face(local(p).y); },
            [&](P p) {
              const P q = local(p);
              const float strata = 0.5f + 0.5f * std::sin(q.y * 0.18f + q.x * 0.03f);
              const Color rock = glm::mix(paint::hex(0x6b4a36), paint::hex(0x8a634a), strata);
              return shade(rock, 1.0f - 0.35f * q.y / h);
            });
  pt.fillPx([&](P p) { return std::max(local(p).x - face(0.0f) - 2.0f, local(p).y - grass); },
            [](P) { return paint::hex(0x4fae4a); });
  pt.fillPx(
      [&](P p) {
        return std::max(local(p).x - face(0.0f) - 2.0f, std::abs(local(p).y - grass) - 1.5f);
      },
      [](P) { return paint::hex(0x2f7a36); });
}

void paintPlank(Painter& pt) {
  const float w = static_cast<float>(pt.w), h = static_cast<float>(pt.h);
  const P c(w * 0.5f, h * 0.5f);
  pt.fillPx([&](P p) { return sdBox(p, c, P(w * 0.48f, h * 0.42f), 3.0f); },
            [](P) { return paint::hex(0x5a3516); });
  pt.fillPx([&](P p) { return sdBox(p, c, P(w * 0.44f, h * 0.3f), 2.0f); },
            [&](P p) {
              const float grain = 0.5f + 0.5f * std::sin(p.y * 1.9f + std::sin(p.x * 0.15f) * 2.0f);
              return glm::mix(paint::hex(0xa8713c), paint::hex(0xc58b4f), grain);
            });
  for (float x : {w * 0.14f, w * 0.86f})
    pt.fillPx([&](P p) { return sdCircle(p, P(x, h * 0.5f), 2.2f); },
              [](P) { return paint::hex(0x3b2a20); });
}

// A block-bodied knight, as blocky as the footballers: helmet with a plume, blue tunic, red cape.
void paintHero(Painter& pt) {
  auto box = [&](float cx, float cy, float hx, float hy, uint32_t rgb, float r = 0.01f) {
    pt.fill([=](P q) { return sdBox(q, P(cx, cy), P(hx, hy), r); }, paint::hex(rgb));
  };
  // The cell is 70 x 96: unit coordinates run 0..1 across and 0..1.37 down.
  box(0.5f, 1.3f, 0.3f, 0.03f, 0x000000, 0.03f);  // shadow under the feet
  box(0.36f, 1.18f, 0.08f, 0.12f, 0x2d2f3a);      // legs
  box(0.64f, 1.18f, 0.08f, 0.12f, 0x2d2f3a);
  box(0.32f, 0.8f, 0.2f, 0.3f, 0xc8322c);  // cape behind
  box(0.5f, 0.86f, 0.24f, 0.24f, 0x2f6fd6, 0.03f);
  box(0.5f, 0.92f, 0.26f, 0.04f, 0x6b4a1e);  // belt
  box(0.5f, 0.46f, 0.2f, 0.18f, 0xf1c9a0, 0.03f);
  box(0.5f, 0.36f, 0.23f, 0.12f, 0xb9c2cc, 0.04f);  // helmet
  box(0.5f, 0.5f, 0.2f, 0.025f, 0x49505a);          // visor slit
  box(0.5f, 0.16f, 0.05f, 0.1f, 0xe84a3a, 0.04f);   // plume
  box(0.86f, 0.84f, 0.04f, 0.24f, 0x8a5a2b);        // a plank carried on the shoulder
}

// The store icon: the knight's helmeted head against the sunset.
void paintIcon(Painter& pt) {
  const float w = static_cast<float>(pt.w);
  pt.fillPx([&](P p) { return sdBox(p, P(w * 0.5f), P(w * 0.46f), w * 0.18f); },
            [&](P p) { return glm::mix(paint::hex(0x3a5fc8), paint::hex(0xffb36b), p.y / w); });
  auto box = [&](float cx, float cy, float hx, float hy, uint32_t rgb, float r) {
    pt.fill([=](P q) { return sdBox(q, P(cx, cy), P(hx, hy), r); }, paint::hex(rgb));
  };
  box(0.5f, 0.2f, 0.06f, 0.12f, 0xe84a3a, 0.05f);  // plume
  box(0.5f, 0.56f, 0.27f, 0.3f, 0xb9c2cc, 0.06f);  // helmet
  box(0.5f, 0.62f, 0.2f, 0.16f, 0xf1c9a0, 0.04f);  // face in its opening
  box(0.5f, 0.5f, 0.27f, 0.05f, 0x49505a, 0.02f);  // visor
  box(0.41f, 0.64f, 0.03f, 0.03f, 0x2d2f3a, 0.01f);
  box(0.59f, 0.64f, 0.03f, 0.03f, 0x2d2f3a, 0.01f);
}

void paintVideoIcon(Painter& pt) {
  pt.fill([](P q) { return sdBox(q, P(0.5f), P(0.36f, 0.27f), 0.07f); }, Color(1.0f));
  pt.erase([](P q) { return sdBox(q, P(0.5f), P(0.3f, 0.21f), 0.04f); });
  pt.fill(
      [](P q) {
        return sdConvex(q, {P(0.42f, 0.36f), P(0.66f, 0.5f), P(0.42f, 0.64f)});
      },
      Color(1.0f));
}

}  // namespace

std::vector<SpriteCell> advertSprites() {
  return {
      {"brindorSky", 400, 180, paintSky},
      {"brindorCliffLeft", 240, 210, [](Painter& p) { paintCliff(p, false); }},
      {"brindorCliffRight", 240, 210, [](Painter& p) { paintCliff(p, true); }},
      {"brindorPlank", 86, 30, paintPlank},
      {"brindorHero", 70, 96, paintHero},
      {"brindorIcon", 128, 128, paintIcon},
      {"iconVideo", 96, 96, paintVideoIcon},
  };
}

}  // namespace tv
