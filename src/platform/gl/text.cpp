/*
 * Draws single lines of coloured text from one font atlas, baked at a fixed size when the object
 * is built and scaled to the height asked for. The constructor copies the glyph boxes to the CPU
 * and the coverage bitmap to a texture. Each draw measures the whole line to align it, lays out a
 * quad per byte in a reused scratch array, and sends them all in one call. Without a font no
 * glyphs are stored, and text measures zero wide.
 */
#include "platform/gl/text.h"

#include <epoxy/gl.h>

#include <stb/stb_truetype.h>

#include "platform/font.h"
#include "platform/gl/shader.h"
#include "platform/log.h"

namespace tv {

namespace {

// Positions come in pixels with y down, while clip space runs from -1 to 1 with y up, hence the
// flip. In an 800 by 600 viewport, (200, 150) becomes (-0.5, 0.5).
const char* kVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uViewport;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPos.x / uViewport.x * 2.0 - 1.0, 1.0 - aPos.y / uViewport.y * 2.0, 0.0, 1.0);
}
)";

// The atlas holds coverage, not colour, so it scales alpha alone. Glyph edges are smooth only with
// blending on, which draw leaves to its caller.
const char* kFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
  fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r);
}
)";

}  // namespace

TextRenderer::TextRenderer(bool gles) {
  const std::vector<unsigned char> font = readUiFont();
  if (font.empty()) {
    logLine("text: no font found (fonts-dejavu-core); labels are not drawn");
    return;
  }
  std::vector<unsigned char> pixels(static_cast<size_t>(kAtlasSize) * kAtlasSize);
  std::vector<stbtt_bakedchar> baked(kCharCount);
  const int rows = stbtt_BakeFontBitmap(font.data(), 0, kBakePixels, pixels.data(), kAtlasSize,
                                        kAtlasSize, kFirstChar, kCharCount, baked.data());
  if (rows == 0) {
    logLine("text: the font file cannot be read; labels are not drawn");
    return;
  }
  for (const stbtt_bakedchar& b : baked)
    glyphs_.push_back({static_cast<float>(b.x0), static_cast<float>(b.y0), static_cast<float>(b.x1),
                       static_cast<float>(b.y1), b.xoff, b.yoff, b.xadvance});
  // Built before the other GL objects: if this throws, the destructor does not run, and there is
  // nothing yet for it to free.
  program_ = buildShaderProgram(gles, kVertex, kFragment, "text");
  glGenTextures(1, &atlas_);
  glBindTexture(GL_TEXTURE_2D, atlas_);
  // Rows are tightly packed single bytes; the default alignment of 4 would expect padding whenever
  // the width is not a multiple of 4. The default is put back after the upload for other textures.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // A one-channel atlas read through .r works the same on GL 3.3 and ES 3.0.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
               pixels.data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // Only level 0 exists, and GL's default minifying filter needs mipmaps, without which the
  // texture would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Eight floats per vertex: x, y, u, v, r, g, b, a. The attributes start at bytes 0, 8 and 16 of
  // 32, and draw must fill scratch_ in the same order.
  const GLsizei stride = 8 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, bufferOffset(2 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, bufferOffset(4 * sizeof(float)));
  glBindVertexArray(0);
}

// Ids still zero mean the constructor stopped early. The GL context must be current here.
TextRenderer::~TextRenderer() {
  if (atlas_) glDeleteTextures(1, &atlas_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (program_) glDeleteProgram(program_);
}

float TextRenderer::measure(const std::string& text, float pixelHeight) const {
  if (glyphs_.empty()) return 0.0f;
  float w = 0.0f;
  // Unsigned, so that bytes above 127 do not turn negative. Substitution goes byte by byte and
  // must match the one in draw, or aligned text would shift.
  for (unsigned char c : text) {
    if (c < kFirstChar || c >= kFirstChar + kCharCount) c = '?';
    w += glyphs_[c - kFirstChar].xadvance;
  }
  return w * pixelHeight / kBakePixels;
}

void TextRenderer::draw(const std::vector<ColoredRun>& runs, glm::vec2 anchor, float pixelHeight,
                        TextAlignment align, float alpha, glm::ivec2 viewport) {
  if (!ready() || pixelHeight <= 0.0f) return;
  std::string all;
  for (const ColoredRun& r : runs) all += r.text;
  const float width = measure(all, pixelHeight);
  const float scale = pixelHeight / kBakePixels;
  // x is the left edge of the line: with the anchor at 300 and a width of 80, it is 300 for left,
  // 260 for centre and 220 for right.
  float x = anchor.x - (align == TextAlignment::Center  ? width * 0.5f
                        : align == TextAlignment::Right ? width
                                                        : 0.0f);
  // The anchor is the middle of the line: shift the baseline down by a third of the height.
  const float baseline = anchor.y + pixelHeight * 0.35f;
  scratch_.clear();
  for (const ColoredRun& r : runs) {
    const Color c = r.color;
    for (unsigned char ch : r.text) {
      if (ch < kFirstChar || ch >= kFirstChar + kCharCount) ch = '?';
      const Glyph& g = glyphs_[ch - kFirstChar];
      // The glyph offsets are relative to the pen and the baseline, in baked pixels with y down,
      // so they scale like the box itself.
      const float x0 = x + g.xoff * scale, y0 = baseline + g.yoff * scale;
      const float x1 = x0 + (g.x1 - g.x0) * scale, y1 = y0 + (g.y1 - g.y0) * scale;
      const float u0 = g.x0 / kAtlasSize, v0 = g.y0 / kAtlasSize, u1 = g.x1 / kAtlasSize,
                  v1 = g.y1 / kAtlasSize;
      // Two triangles sharing the diagonal from top left to bottom right.
      const float quad[6][4] = {{x0, y0, u0, v0}, {x1, y0, u1, v0}, {x1, y1, u1, v1},
                                {x0, y0, u0, v0}, {x1, y1, u1, v1}, {x0, y1, u0, v1}};
      for (const auto& q : quad) {
        scratch_.insert(scratch_.end(), {q[0], q[1], q[2], q[3], c.r, c.g, c.b, c.a * alpha});
      }
      x += g.xadvance * scale;
    }
  }
  if (scratch_.empty()) return;
  glUseProgram(program_);
  glUniform2f(glGetUniformLocation(program_, "uViewport"), static_cast<float>(viewport.x),
              static_cast<float>(viewport.y));
  glUniform1i(glGetUniformLocation(program_, "uAtlas"), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, atlas_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Gives the buffer new storage on each call, so text drawn earlier keeps its own data.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch_.size() * sizeof(float)),
               scratch_.data(), GL_STREAM_DRAW);
  {
    DriverCall driver;
    // Each byte of text adds 6 vertices of 8 floats, so 10 bytes give 480 floats and 60 vertices.
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(scratch_.size() / 8));
  }
  glBindVertexArray(0);
}

}  // namespace tv
