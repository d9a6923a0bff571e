/*
 * Paints code-made textures texel by texel, with tiling noise and soft-edged bands as ingredients;
 * no state is kept, so equal inputs give equal results.
 */
#include "content/Paint.h"

#include <algorithm>
#include <cmath>

namespace tv::paint {

Color hex(uint32_t rgb, float alpha) {
  return Color(((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f,
               alpha);
}

void fill(Image& img, const std::function<Color(float, float)>& fn) {
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      img.set(x, y,
              fn((static_cast<float>(x) + 0.5f) / img.width,
                 (static_cast<float>(y) + 0.5f) / img.height));
}

namespace {
float hash(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  // Keeps 16 bits and divides by their maximum, so both 0 and 1 can occur.
  return static_cast<float>((h ^ (h >> 16)) & 0xffffu) / 65535.0f;
}
}  // namespace

float noise(float x, float y, int period, uint32_t seed) {
  const int p = std::max(1, period);
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - x0, fy = y - y0;
  // The double remainder wraps negative cells too: with p = 4, cell -1 becomes 3, which makes the
  // edges meet.
  auto at = [&](int i, int j) { return hash(((i % p) + p) % p, ((j % p) + p) % p, seed); };
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
  const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
  return a + (b - a) * sy;
}

float band(float value, float centre, float halfWidth, float texel) {
  const float d = std::abs(value - centre) - halfWidth;
  // Exactly on the edge d is 0 and the result 0.5; half a texel inside gives 1, half outside 0.
  // The minimum avoids dividing by zero.
  return std::clamp(0.5f - d / std::max(texel, 1e-6f), 0.0f, 1.0f);
}

}  // namespace tv::paint
