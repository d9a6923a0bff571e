#pragma once
// Text on the screen from a TrueType font (DejaVu Sans Bold), baked once into a glyph atlas.
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/ui.h"

namespace tv {

class TextRenderer {
 public:
  // Without the font file the renderer draws nothing and says so in the log.
  explicit TextRenderer(bool gles);
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  bool ready() const { return atlas_ != 0; }
  // Width in pixels of the text at that pixel height.
  float measure(const std::string& text, float pixelHeight) const;
  // Draws the coloured runs with their baseline centre (or left or right end) at the pixel
  // position (origin top left) in a viewport of that size.
  void draw(const std::vector<ColoredRun>& runs, glm::vec2 anchor, float pixelHeight,
            TextAlignment align, float alpha, glm::ivec2 viewport);

 private:
  static constexpr int kAtlasSize = 1024;
  static constexpr float kBakePixels = 72.0f;
  static constexpr int kFirstChar = 32, kCharCount = 95;
  struct Glyph {
    float x0, y0, x1, y1, xoff, yoff, xadvance;
  };
  std::vector<Glyph> glyphs_;
  unsigned atlas_ = 0, program_ = 0, vao_ = 0, vbo_ = 0;
  std::vector<float> scratch_;
};

}  // namespace tv
