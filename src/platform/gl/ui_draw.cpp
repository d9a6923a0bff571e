/*
 * Draws a scene's widgets as triangles in window pixels. draw sets the GL state and hands the
 * widgets in drawing order to drawWidget, which turns them into rect and sprite calls that append
 * vertices to batch_. One shader serves both shapes, so flush can send a long run of them in one
 * draw call. Text goes out through TextRenderer at once, so drawText flushes the batch first to
 * keep the order. Canvas coordinates have their origin in the centre with y up, pixels theirs at
 * the top left with y down; CanvasFit converts between them.
 */
#include "platform/gl/ui_draw.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include <glm/geometric.hpp>

#include "platform/gl/shader.h"
#include "platform/gl/text.h"
#include "platform/gl/texture_upload.h"
#include "platform/log.h"
#include "platform/paint2d.h"
#include "platform/scene.h"

namespace tv {

namespace {

// Positions arrive in pixels and leave in clip space with y turned over: in a 1280 x 720 viewport
// pixel (0, 0) becomes (-1, 1) and (1280, 720) becomes (1, -1).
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

// The sum of the attribute sizes 2 + 2 + 4 + 2 + 4. The shader's inputs, the constructor's size
// table and the lists appended in rect and sprite must change together with it.
constexpr int kFloatsPerVertex = 14;

}  // namespace

// Shifts the centred origin to the top-left corner and flips y before scaling, so canvas (0, 0)
// lands half a scaled canvas right of and below `origin`.
glm::vec2 CanvasFit::toPixel(Vec2 canvas) const {
  return origin +
         glm::vec2(canvas.x + kCanvasWidth * 0.5f, kCanvasHeight * 0.5f - canvas.y) * scale;
}

CanvasFit fitCanvas(glm::ivec2 windowPixels) {
  CanvasFit f;
  f.scale = canvasScale(Vec2(windowPixels));
  // Splits the space left over evenly between both sides: a 1280 x 800 window at scale 1 puts the
  // origin at (0, 40).
  f.origin = (glm::vec2(windowPixels) - glm::vec2(kCanvasWidth, kCanvasHeight) * f.scale) * 0.5f;
  return f;
}

UiRenderer::UiRenderer(bool gles, SpriteAtlas atlas) : atlas_(std::move(atlas)) {
  // Built before the other GL objects, because the destructor does not run when a constructor
  // throws.
  program_ = buildShaderProgram(gles, kVertex, kFragment, "ui");
  viewportLoc_ = glGetUniformLocation(program_, "uViewport");
  atlasLoc_ = glGetUniformLocation(program_, "uAtlas");
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  // glVertexAttribPointer records the buffer bound at the time of the call, so vbo_ has to be
  // bound before the loop.
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const GLsizei stride = kFloatsPerVertex * sizeof(float);
  // In the order of the shader's locations; the running offsets come out as 0, 2, 4, 8 and 10
  // floats.
  const int sizes[5] = {2, 2, 4, 2, 4};
  size_t offset = 0;
  for (int i = 0; i < 5; ++i) {
    glEnableVertexAttribArray(static_cast<GLuint>(i));
    glVertexAttribPointer(static_cast<GLuint>(i), sizes[i], GL_FLOAT, GL_FALSE, stride,
                          bufferOffset(offset * sizeof(float)));
    offset += static_cast<size_t>(sizes[i]);
  }
  glBindVertexArray(0);

  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  uploadRgba(atlas_.image, true);
  atlas_.image = Image();  // the device has the pixels now; the cells are all drawing needs
  // This filter reads the smaller levels, so the upload above must have made the full chain.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  text_ = std::make_unique<TextRenderer>(gles);
}

// Needs the GL context to be current still, so the renderer has to go before the window that owns
// it.
UiRenderer::~UiRenderer() {
  text_.reset();
  if (texture_) glDeleteTextures(1, &texture_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (program_) glDeleteProgram(program_);
}

// Takes window pixels and appends two triangles. `top` and `bottom` are the ends of a vertical
// gradient, and a softness of 0 gives an edge about one pixel wide.
void UiRenderer::rect(glm::vec2 center, glm::vec2 size, float radius, Color top, Color bottom,
                      float softness) {
  if (top.a <= 0.0f && bottom.a <= 0.0f) return;
  // Grow the quad by the soft edge so the fade has room.
  const glm::vec2 half = size * 0.5f, pad(softness * 2.0f + 1.0f);
  // The extra pixel also leaves room for the antialiased edge when softness is 0; a softness of 5
  // widens the quad by 11 pixels on each side.
  const glm::vec2 lo = center - half - pad, hi = center + half + pad;
  auto vertex = [&](float x, float y) {
    // The gradient runs over the rectangle itself, and the clamp keeps the end colours in the
    // padding. The lower bound on the height avoids a division by zero.
    const float t = std::clamp((y - (center.y - half.y)) / std::max(size.y, 1e-3f), 0.0f, 1.0f);
    const Color c = glm::mix(top, bottom, t);
    // The corner's offset from the centre is interpolated across the quad and gives the shader its
    // distance to the edge; the last four values are the same at all six vertices.
    batch_.insert(batch_.end(), {x, y, 0.0f, 0.0f, c.r, c.g, c.b, c.a, x - center.x, y - center.y,
                                 half.x, half.y, radius, softness});
  };
  vertex(lo.x, lo.y), vertex(hi.x, lo.y), vertex(hi.x, hi.y);
  vertex(lo.x, lo.y), vertex(hi.x, hi.y), vertex(lo.x, hi.y);
}

void UiRenderer::sprite(std::string_view name, glm::vec2 center, glm::vec2 size, Color tint) {
  auto it = atlas_.cells.find(name);
  if (it == atlas_.cells.end()) {
    // An empty name is skipped silently. Others go into warned_, since this runs again with each
    // frame and would flood the log.
    if (!name.empty() && !warned_.count(name)) {
      warned_.emplace(std::string(name), true);
      logLine("ui: no sprite \"" + std::string(name) + "\"");
    }
    return;
  }
  // The cell holds left, top, right and bottom as x, y, z and w.
  const glm::vec4 uv = it->second;
  const glm::vec2 lo = center - size * 0.5f, hi = center + size * 0.5f;
  auto vertex = [&](float x, float y, float u, float v) {
    // The -1 in the half-width place sends the fragment shader down its atlas branch; the local
    // position and the other shape values go unused there.
    batch_.insert(batch_.end(), {x, y, u, v, tint.r, tint.g, tint.b, tint.a, 0.0f, 0.0f, -1.0f,
                                 0.0f, 0.0f, 0.0f});
  };
  vertex(lo.x, lo.y, uv.x, uv.y), vertex(hi.x, lo.y, uv.z, uv.y), vertex(hi.x, hi.y, uv.z, uv.w);
  vertex(lo.x, lo.y, uv.x, uv.y), vertex(hi.x, hi.y, uv.z, uv.w), vertex(lo.x, hi.y, uv.x, uv.w);
}

// Returns early on an empty batch, so callers may flush freely without adding to the draw call
// count.
void UiRenderer::flush() {
  if (batch_.empty()) return;
  // Program, texture and buffers are bound afresh each time, so a flush does not depend on what
  // text drawing left bound.
  glUseProgram(program_);
  glUniform2f(viewportLoc_, static_cast<float>(viewport_.x), static_cast<float>(viewport_.y));
  glUniform1i(atlasLoc_, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Replaces the buffer's whole store, so the driver need not wait for an earlier draw that still
  // reads the old one.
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

// Center, box width and font size are in canvas units; the fit is applied just before each line is
// drawn.
void UiRenderer::drawText(const std::vector<ColoredRun>& runs, Vec2 center, float boxWidth,
                          int fontSize, TextAlignment align, float alpha, bool shadow,
                          const CanvasFit& fit) {
  if (!text_->ready() || fontSize <= 0 || alpha <= 0.001f) return;
  const float size = static_cast<float>(fontSize);
  const auto measure = [&](std::string_view s) { return text_->measure(std::string(s), size); };
  const std::vector<TextLine> lines = layoutText(runs, boxWidth, measure);
  const float lineHeight = size * 1.18f;
  // Centres the block of lines on center.y. Three lines at size 20 are 23.6 apart and sit at
  // +23.6, 0 and -23.6 from it.
  const float top = center.y + lineHeight * static_cast<float>(lines.size() - 1) * 0.5f;
  // Without a box width, center.x itself is the reference for alignment, which the text field uses
  // as its left edge.
  const float left = boxWidth > 0.0f ? center.x - boxWidth * 0.5f : center.x;
  // The quads batched so far lie beneath this text; left in the batch they would be drawn later
  // and cover it.
  flush();
  const float px = size * fit.scale;
  const float drop = std::max(1.5f, size * 0.06f);
  for (size_t i = 0; i < lines.size(); ++i) {
    const TextLine& line = lines[i];
    // A blank line draws nothing but keeps its height, as positions come from the line's index.
    if (line.runs.empty()) continue;
    // Alignment is settled here, hence the Left passed to both draw calls below.
    const float x = alignLine(align, left, boxWidth, line.width);
    const Vec2 at(x, top - lineHeight * static_cast<float>(i));
    if (shadow) {
      std::vector<ColoredRun> dark = line.runs;
      for (ColoredRun& r : dark) r.color = Color(0.0f, 0.0f, 0.0f, r.color.a * 0.6f);
      // Drawn before the text so that it lies beneath. Canvas y points up, so -drop moves it down:
      // size 50 gives 1.8 right and 3 down.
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
  // Text scaled to almost nothing is skipped; the absolute values below mean a negative scale does
  // not mirror it.
  if (std::abs(s.x) < 1e-3f || std::abs(s.y) < 1e-3f) return;
  const Vec2 p = canvasPosition(l);
  // Scale grows the letters: the text is laid out at its own size and drawn that much larger.
  const int size = static_cast<int>(std::lround(static_cast<float>(l.fontSize) * std::abs(s.y)));
  drawText(l.runs(), Vec2(p.x, p.y), l.size.x * std::abs(s.x), size, l.alignment, l.finalAlpha(),
           l.shadow, fit);
}

// Tries the widget types in turn, and the first cast that succeeds decides the drawing; a widget
// of another type is counted but draws nothing.
void UiRenderer::drawWidget(const Widget& w, const CanvasFit& fit, const TextInput* focused) {
  const float a = w.finalAlpha();
  if (a <= 0.001f) return;
  // Labels leave before the size test below, since a label with a box width of 0 can still show
  // text.
  if (const auto* l = dynamic_cast<const Label*>(&w)) {
    drawLabel(*l, fit);
    ++stats_.widgets;
    return;
  }
  const CanvasRect r = canvasRect(w);
  if (r.size.x <= 0.01f || r.size.y <= 0.01f) return;
  const glm::vec2 c = fit.toPixel(r.center);
  // From here `c` and `size` are in pixels while `r` stays in canvas units; fixed measures such as
  // borders are multiplied by `k`.
  const glm::vec2 size = glm::vec2(r.size.x, r.size.y) * fit.scale;
  const float k = fit.scale;
  Color col = w.color;
  col.a *= a;
  ++stats_.widgets;
  if (const auto* s = dynamic_cast<const Sprite*>(&w)) {
    sprite(s->spriteName, c, size, col);
  } else if (const auto* b = dynamic_cast<const Button*>(&w)) {
    // Three layers from back to front: soft shadow, dark rim, lighter face. Pressing moves the
    // button down 3 units and pulls the shadow in from 6 to 2, so it seems to sink.
    const bool down = b->isPressed();
    const float radius = b->cornerRadius * k;
    const glm::vec2 off(0.0f, down ? 3.0f * k : 0.0f);
    const float lift = down ? 2.0f : 6.0f;
    rect(c + glm::vec2(0, lift * k), size, radius, Color(0, 0, 0, 0.32f * col.a),
         Color(0, 0, 0, 0.32f * col.a), 5.0f * k);
    const Color body = down ? shade(col, 0.78f) : col;
    rect(c + off, size, radius, shade(body, 0.62f), shade(body, 0.5f));
    const glm::vec2 inset(5.0f * k);
    // The face is 2.5 units smaller on each side and its radius shrinks by as much, which keeps
    // the corners parallel. Raised by 1.5, it leaves a rim of 1 above and 4 below.
    rect(c + off - glm::vec2(0, 1.5f * k), size - inset, std::max(radius - 2.5f * k, 0.0f),
         lighten(body, 0.22f), body);
  } else if (const auto* t = dynamic_cast<const Toggle*>(&w)) {
    const float radius = size.y * 0.5f;
    const Color track =
        t->value ? Color(0.2f, 0.75f, 0.35f, col.a) : Color(0.45f, 0.47f, 0.5f, col.a);
    rect(c, size, radius, shade(track, 0.8f), track);
    const float knob = size.y * 0.8f;
    // Keeps the knob's centre half a height from the track's end: on an 80 x 40 toggle it sits 20
    // right of the centre when on, 20 left when off.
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
    // Laid over the frame colour and 6 units smaller in both directions, which leaves a border of
    // 3.
    rect(c, size - glm::vec2(6.0f * k), 8.0f * k, Color(1, 1, 1, col.a),
         Color(0.92f, 0.93f, 0.95f, col.a));
    const int fontSize = static_cast<int>(r.size.y * 0.5f);
    std::string shown = in->text;
    if (hasFocus) shown += "|";
    // Uses `r` and not `size`, because drawText applies the fit itself. The widget's alpha goes in
    // separately, so the run's colour stays opaque.
    drawText({{shown, Color(0.1f, 0.1f, 0.12f, 1.0f)}},
             Vec2(r.center.x - r.size.x * 0.5f + 14.0f, r.center.y), 0.0f, fontSize,
             TextAlignment::Left, a, false, fit);
  } else if (const auto* p = dynamic_cast<const Panel*>(&w)) {
    const float radius = p->cornerRadius * k;
    rect(c, size, radius, col, col);
  }
}

void UiRenderer::draw(const Scene& scene, glm::ivec2 size, const TextInput* focused) {
  // Cleared before the size check, so a window without area reports zeros and not the previous
  // frame's counts.
  stats_ = {};
  if (size.x <= 0 || size.y <= 0) return;
  viewport_ = size;
  const CanvasFit fit = fitCanvas(size);
  glViewport(0, 0, size.x, size.y);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that an opaque target stays opaque: half-transparent over 1 gives
  // 0.5 + 0.5 = 1, where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  for (const Widget* w : drawOrder_.of(scene)) drawWidget(*w, fit, focused);
  // Sends the quads added after the last text.
  flush();
  glDisable(GL_BLEND);
  // With depth writes off, a later depth clear would have no effect. Depth testing and culling
  // stay disabled, so a pass that needs them must enable them.
  glDepthMask(GL_TRUE);
}

}  // namespace tv
