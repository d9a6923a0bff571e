/*
 * Fills the bound 2D texture from an RGBA image, with the smaller levels computed on the CPU.
 * uploadRgba sends level 0, then passes each level through halfSize to get the next until one
 * pixel is left. The level count is worked out before the levels exist, so levelCount and halfSize
 * must round sides the same way.
 */
#include "platform/gl/texture_upload.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

namespace tv {

Image halfSize(const Image& in) {
  Image out;
  out.width = std::max(1, in.width / 2);
  out.height = std::max(1, in.height / 2);
  out.rgba.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4);
  // Where each output texel's centre falls among the input's: its two neighbours and the blend.
  struct Tap {
    int a, b;
    float t;
  };
  // Maps output texel centres back to the input. From 4 to 2, i = 0 gives s = 0.5, so texels 0 and
  // 1 are averaged; from 5 to 2 it gives s = 0.75, so texel 1 weighs three quarters.
  auto taps = [](int src, int dst) {
    std::vector<Tap> v(static_cast<size_t>(dst));
    for (int i = 0; i < dst; ++i) {
      const float s =
          (static_cast<float>(i) + 0.5f) * static_cast<float>(src) / static_cast<float>(dst) - 0.5f;
      const float f = std::floor(s);
      // With a side of one pixel both neighbours clamp to texel 0, and the pass copies that side
      // unchanged.
      const int a = std::clamp(static_cast<int>(f), 0, src - 1);
      v[static_cast<size_t>(i)] = {a, std::min(a + 1, src - 1), s - f};
    }
    return v;
  };
  const std::vector<Tap> xs = taps(in.width, out.width), ys = taps(in.height, out.height);
  const auto at = [&](int x, int y, int c) {
    return static_cast<float>(
        in.rgba[(static_cast<size_t>(y) * static_cast<size_t>(in.width) + static_cast<size_t>(x)) *
                    4 +
                static_cast<size_t>(c)]);
  };
  uint8_t* o = out.rgba.data();
  for (const Tap& y : ys)
    for (const Tap& x : xs)
      for (int c = 0; c < 4; ++c) {
        const float top = at(x.a, y.a, c) + (at(x.b, y.a, c) - at(x.a, y.a, c)) * x.t;
        const float bottom = at(x.a, y.b, c) + (at(x.b, y.b, c) - at(x.a, y.b, c)) * x.t;
        *o++ =
            static_cast<uint8_t>(std::lround(std::clamp(top + (bottom - top) * y.t, 0.0f, 255.0f)));
      }
  return out;
}

namespace {

// Immutable storage for every level at once (GL 4.2, ARB_texture_storage, GLES 3.0).
bool hasTextureStorage() {
  static const bool has = epoxy_is_desktop_gl() ? (epoxy_gl_version() >= 42 ||
                                                   epoxy_has_gl_extension("GL_ARB_texture_storage"))
                                                : epoxy_gl_version() >= 30;
  return has;
}

// Counts level 0 too: 8 x 2 goes through 4 x 1 and 2 x 1 to 1 x 1, which makes 4.
int levelCount(int width, int height) {
  int n = 1;
  while (width > 1 || height > 1) {
    width = std::max(1, width / 2);
    height = std::max(1, height / 2);
    ++n;
  }
  return n;
}

}  // namespace

void uploadRgba(const Image& image, bool mipmaps) {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Levels given one by one make a software driver keep the first level's own storage beside
  // the whole chain it builds at the second: storage for every level at once holds each once.
  const bool storage = hasTextureStorage();
  if (storage) {
    // This storage is immutable: a texture object can be given it once, and its levels are then
    // filled with glTexSubImage2D.
    glTexStorage2D(GL_TEXTURE_2D, mipmaps ? levelCount(image.width, image.height) : 1, GL_RGBA8,
                   image.width, image.height);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE,
                    image.rgba.data());
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image.rgba.data());
  }
  if (mipmaps) {
    Image level;
    const Image* above = &image;
    for (int i = 1; above->width > 1 || above->height > 1; ++i) {
      // halfSize returns a new image before the assignment, so `level` can be source and target at
      // once.
      level = halfSize(*above);
      if (storage)
        glTexSubImage2D(GL_TEXTURE_2D, i, 0, 0, level.width, level.height, GL_RGBA,
                        GL_UNSIGNED_BYTE, level.rgba.data());
      else
        glTexImage2D(GL_TEXTURE_2D, i, GL_RGBA8, level.width, level.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, level.rgba.data());
      above = &level;
    }
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

}  // namespace tv
