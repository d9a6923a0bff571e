#pragma once
// The pieces every screen of the game is built from: panels, plates, labels, sprites and buttons
// on the canvas, in the game's colours.
#include <algorithm>
#include <string>

#include "platform/scene.h"
#include "platform/ui.h"

namespace tv::uiparts {

inline const Color kBlue{0.16f, 0.46f, 0.96f, 1.0f};
inline const Color kRed{0.92f, 0.22f, 0.18f, 1.0f};
inline const Color kBlueText{0.62f, 0.8f, 1.0f, 1.0f};
inline const Color kRedText{1.0f, 0.66f, 0.6f, 1.0f};
inline const Color kDark{0.08f, 0.1f, 0.15f, 0.78f};
inline const Color kGreen{0.16f, 0.66f, 0.32f, 1.0f};
inline const Color kOrange{0.95f, 0.55f, 0.12f, 1.0f};
inline const Color kSlate{0.3f, 0.38f, 0.5f, 1.0f};

// An alpha of 0 builds the panel already faded out; the object itself stays active until the
// caller switches it off.
inline GameObject& panel(Scene& scene, const std::string& name, GameObject* parent,
                         Vec3 pos = Vec3(0.0f), float alpha = 1.0f) {
  GameObject& o = scene.create(name, parent);
  o.transform().setLocalPosition(pos);
  o.addComponent<Panel>().alpha = alpha;
  return o;
}

// A drawn rectangle behind a panel's other children: the dimming of a dialog, a plate.
inline GameObject& backdrop(Scene& scene, const std::string& name, GameObject* parent, Vec3 pos,
                            Vec2 size, Color color, float radius = 0.0f) {
  GameObject& o = scene.create(name, parent);
  o.transform().setLocalPosition(pos);
  auto& p = o.addComponent<Panel>();
  p.size = size;
  p.color = color;
  p.cornerRadius = radius;
  return o;
}

// A label; width > 0 wraps its text at that many canvas units.
inline Label& textLabel(Scene& scene, const std::string& name, GameObject* parent, Vec3 pos,
                        const std::string& text, int fontSize = 32, Color color = Color(1.0f),
                        float width = 0.0f) {
  // Returns the component rather than its object, so a caller can still set what has no parameter
  // here, such as the alignment.
  GameObject& o = scene.create(name, parent);
  o.transform().setLocalPosition(pos);
  auto& l = o.addComponent<Label>();
  l.text = text;
  l.fontSize = fontSize;
  l.color = color;
  l.size = {width, 0.0f};
  return l;
}

inline GameObject& label(Scene& scene, const std::string& name, GameObject* parent, Vec3 pos,
                         const std::string& text, int fontSize = 32, Color color = Color(1.0f),
                         float width = 0.0f) {
  return textLabel(scene, name, parent, pos, text, fontSize, color, width).gameObject();
}

inline GameObject& sprite(Scene& scene, const std::string& name, GameObject* parent, Vec3 pos,
                          Vec2 size, const char* spriteName) {
  GameObject& o = scene.create(name, parent);
  o.transform().setLocalPosition(pos);
  auto& s = o.addComponent<Sprite>();
  s.spriteName = spriteName;
  s.size = size;
  return o;
}

// A full-screen dimming under a dialog or a screen that also takes every touch its own buttons do
// not: nothing beneath it is pressed.
inline GameObject& touchDim(Scene& scene, const std::string& name, GameObject* parent, Vec2 size,
                            Color color);

// The optional part of a button. A null text or icon means that child is not created at all, and
// the font size then goes unused.
struct Look {
  Color color = kSlate;
  const char* text = nullptr;
  int fontSize = 34;
  const char* icon = nullptr;
};

inline GameObject& button(Scene& scene, const std::string& name, GameObject* parent, Vec3 pos,
                          Vec2 size, const char* target, const std::string& operation,
                          const Look& look = {}) {
  GameObject& o = scene.create(name, parent);
  o.transform().setLocalPosition(pos);
  auto& b = o.addComponent<Button>();
  b.size = size;
  b.targetObject = target;
  b.operation = operation;
  b.color = look.color;
  // Rounding follows the shorter side: a 300 x 84 button gets 84 * 0.28 = 23.52. A very large
  // button needs its radius set again afterwards.
  b.cornerRadius = std::min(size.x, size.y) * 0.28f;
  if (look.icon) {
    // The icon is a square of about two thirds of the shorter side, so 84 x 84 gives 55.44.
    const float side = std::min(size.x, size.y) * 0.66f;
    sprite(scene, name + "Icon", &o, Vec3(0.0f), {side, side}, look.icon);
  }
  if (look.text) label(scene, name + "Text", &o, Vec3(0.0f), look.text, look.fontSize);
  return o;
}

inline GameObject& touchDim(Scene& scene, const std::string& name, GameObject* parent, Vec2 size,
                            Color color) {
  GameObject& d = button(scene, name, parent, Vec3(0.0f), size, "", "", {color});
  d.getComponent<Button>()->cornerRadius = 0.0f;
  return d;
}

}  // namespace tv::uiparts
