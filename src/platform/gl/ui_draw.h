#pragma once
// Draws the UI widgets over the 3D picture: the 1280 x 720 canvas fitted whole into the window,
// panels, labels, sprites by name from the atlas it is given, buttons, toggles and text fields, in
// the toolkit's drawing order.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/render.h"
#include "platform/sprite_atlas.h"
#include "platform/ui.h"

namespace tv {

class Scene;
class TextRenderer;

// Where the canvas lands in a window of that many pixels: its scale and its top-left pixel.
struct CanvasFit {
  float scale = 0.0f;
  glm::vec2 origin{0.0f};  // window pixel of the canvas's top-left corner
  glm::vec2 toPixel(Vec2 canvas) const;
};
CanvasFit fitCanvas(glm::ivec2 windowPixels);

struct UiStats {
  int widgets = 0;
  int drawCalls = 0;
};

class UiRenderer {
 public:
  // Needs a current GL context; throws std::runtime_error when its shader does not build. Sprite
  // widgets name cells of the atlas; a name it lacks draws nothing and is logged once.
  UiRenderer(bool gles, SpriteAtlas atlas);
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  // Draws the scene's widgets into the bound framebuffer of that size, over what is there.
  // The focused text field shows a caret.
  void draw(const Scene& scene, glm::ivec2 size, const TextInput* focused = nullptr);

  // The cells by name; the pixels are on the device only (the image is empty once uploaded).
  const SpriteAtlas& atlas() const { return atlas_; }
  const UiStats& stats() const { return stats_; }

 private:
  struct Quad;
  void drawWidget(const Widget& w, const CanvasFit& fit, const TextInput* focused);
  void drawLabel(const Label& l, const CanvasFit& fit);
  void drawText(const std::vector<ColoredRun>& runs, Vec2 center, float boxWidth, int fontSize,
                TextAlignment align, float alpha, bool shadow, const CanvasFit& fit);
  void rect(glm::vec2 center, glm::vec2 size, float radius, Color top, Color bottom,
            float softness = 0.0f);
  void sprite(std::string_view name, glm::vec2 center, glm::vec2 size, Color tint);
  void flush();

  unsigned program_ = 0, vao_ = 0, vbo_ = 0, texture_ = 0;
  int viewportLoc_ = -1, atlasLoc_ = -1;
  glm::ivec2 viewport_{0};
  std::vector<float> batch_;
  SpriteAtlas atlas_;
  std::unique_ptr<TextRenderer> text_;
  UiStats stats_;
  std::map<std::string, bool, std::less<>> warned_;
  WidgetDrawOrder drawOrder_;
};

}  // namespace tv
