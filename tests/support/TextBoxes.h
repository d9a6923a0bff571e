#pragma once
// Where a label's text lies on the canvas, laid out as the window lays it out, with letters a
// little wider than the game's font draws them: boxes found apart here are apart on screen.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/scene.h"
#include "platform/ui.h"

namespace tv::testing {

inline CanvasRect textBox(const Label& l) {
  const float size =
      static_cast<float>(l.fontSize) * std::abs(l.gameObject().transform().lossyScale().y);
  const auto measure = [size](std::string_view s) {
    float w = 0.0f;
    for (char ch : s) w += (ch == ' ' ? 0.36f : 0.74f) * size;
    return w;
  };
  const float boxWidth = l.size.x * std::abs(l.gameObject().transform().lossyScale().x);
  const std::vector<TextLine> lines = layoutText(l.runs(), boxWidth, measure);
  const Vec2 p = canvasPosition(l);
  const float left = boxWidth > 0.0f ? p.x - boxWidth * 0.5f : p.x;
  float x0 = 1e9f, x1 = -1e9f;
  for (const TextLine& line : lines) {
    const float x = alignLine(l.alignment, left, boxWidth, line.width);
    x0 = std::min(x0, x);
    x1 = std::max(x1, x + line.width);
  }
  const float height = size * 1.18f * static_cast<float>(std::max<size_t>(lines.size(), 1));
  return {{(x0 + x1) * 0.5f, p.y}, {std::max(0.0f, x1 - x0), height * 0.9f}};
}

inline bool apart(const CanvasRect& a, const CanvasRect& b) {
  return std::abs(a.center.x - b.center.x) >= (a.size.x + b.size.x) * 0.5f ||
         std::abs(a.center.y - b.center.y) >= (a.size.y + b.size.y) * 0.5f;
}

inline bool inside(const CanvasRect& inner, const CanvasRect& outer) {
  return std::abs(inner.center.x - outer.center.x) + inner.size.x * 0.5f <=
             outer.size.x * 0.5f + 0.5f &&
         std::abs(inner.center.y - outer.center.y) + inner.size.y * 0.5f <=
             outer.size.y * 0.5f + 0.5f;
}

// The labels with text that show on screen under an object.
inline std::vector<Label*> shownLabels(const GameObject& root) {
  std::vector<Label*> out;
  for (Label* l : root.getComponentsInChildren<Label>())
    if (l->gameObject().activeInHierarchy() && l->finalAlpha() > 0.05f && !l->plainText().empty())
      out.push_back(l);
  return out;
}

inline bool isUnder(const GameObject& o, const GameObject& ancestor) {
  for (const Transform* t = &o.transform(); t; t = t->parent())
    if (&t->gameObject() == &ancestor) return true;
  return false;
}

}  // namespace tv::testing
