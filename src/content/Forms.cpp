/*
 * Picks a team form's pattern and colours from an index, paints them as a shirt texture and puts
 * the form on a block body. The painter made in makeFormTexture() asks usesSecondary() which of
 * the two colours a point takes. wearForm() puts that texture on the torso only and colours the
 * other parts straight from the style, so the style and shirt passed to it must belong to the same
 * form or sleeves and socks will not match.
 */
#include "content/Forms.h"

#include <algorithm>
#include <cmath>

#include "content/Paint.h"
#include "platform/physics3d.h"
#include "platform/scene.h"

namespace tv {

namespace {

using paint::hex;

const uint32_t kPalette[14] = {0x1f4fd8, 0xd42020, 0xf4f4f4, 0x1a1a1a, 0xf5d01a,
                               0x1e9a3a, 0xf07818, 0x7a2fb0, 0x5ab4f0, 0x7a1428,
                               0x14205a, 0xf07aa8, 0xc8a03c, 0x138a8a};
const FormPattern kPatterns[8] = {
    FormPattern::Stripes,  FormPattern::Hoops,   FormPattern::Halves,     FormPattern::Sash,
    FormPattern::Quarters, FormPattern::Chevron, FormPattern::Pinstripes, FormPattern::ChestBand};

// Takes u and v as fractions of the shirt's width and height. Stripes and hoops are cut by
// truncation: u = 0.3 gives 1.5, cut to 1, which is odd and so secondary; u = 0.5 gives 2,
// primary. An odd number of bands keeps both outer ones primary.
bool usesSecondary(FormPattern p, float u, float v) {
  switch (p) {
    case FormPattern::Plain:
      return v < 0.1f;  // collar
    case FormPattern::Stripes:
      return static_cast<int>(u * 5.0f) % 2 == 1;
    case FormPattern::Hoops:
      return static_cast<int>(v * 5.0f) % 2 == 1;
    case FormPattern::Halves:
      return u >= 0.5f;
    case FormPattern::Sash:
      return std::abs(u - v) < 0.17f;
    case FormPattern::Quarters:
      return (u < 0.5f) != (v < 0.5f);
    case FormPattern::Chevron:
      // The band's middle line falls from v = 0.25 at the centre to 0.7 at either side.
      return std::abs(v - (0.25f + std::abs(u - 0.5f) * 0.9f)) < 0.1f;
    case FormPattern::Pinstripes:
      return std::fmod(u * 8.0f, 1.0f) < 0.18f;
    case FormPattern::ChestBand:
      return v > 0.32f && v < 0.56f;
  }
  return false;
}

}  // namespace

FormStyle formStyle(int index) {
  // % keeps the sign, so a negative index needs the added count: -1 stays -1, then becomes 39.
  index = ((index % kFormCount) + kFormCount) % kFormCount;
  FormStyle s;
  if (index == 0) {
    s.pattern = FormPattern::Plain;
    s.primary = hex(0x1f4fd8);
    s.secondary = hex(0xf4f4f4);
    s.shorts = hex(0xf4f4f4);
    s.socks = hex(0x1f4fd8);
    return s;
  }
  s.pattern = kPatterns[index % 8];
  const int a = (index * 3) % 14;
  int b = (index * 5 + 4) % 14;
  // The two walks over the palette can meet: index 5 gives a = 15 % 14 = 1 and b = 29 % 14 = 1.
  // Moving half the palette on, to 8, always parts them.
  if (b == a) b = (b + 7) % 14;
  s.primary = hex(kPalette[a]);
  s.secondary = hex(kPalette[b]);
  s.shorts = index % 3 == 0 ? s.primary : s.secondary;
  s.socks = s.primary;
  return s;
}

FormStyle redDefaultFormStyle() {
  FormStyle s;
  s.pattern = FormPattern::Plain;
  s.primary = hex(0xd42020);
  s.secondary = hex(0xf4f4f4);
  s.shorts = hex(0xf4f4f4);
  s.socks = hex(0xd42020);
  return s;
}

TexturePtr makeFormTexture(const FormStyle& style, const std::string& name) {
  // The style is captured by value because the painting can run long after this call, when the
  // loader generates the texture.
  auto t = std::make_shared<Texture>(name, 64, 64, [style](Image& img) {
    paint::fill(img, [&](float u, float v) {
      Color c = usesSecondary(style.pattern, u, v) ? style.secondary : style.primary;
      // A little cloth shading: darker towards the seams.
      const float seam = 1.0f - 0.12f * std::pow(std::abs(u - 0.5f) * 2.0f, 3.0f);
      return Color(Vec3(c) * seam, 1.0f);
    });
  });
  t->repeat = false;
  return t;
}

namespace {

// A renderer that is already there keeps its size and centre; only a new one copies them from the
// box collider.
MeshRenderer& look(GameObject& part, const Material& m) {
  auto* r = part.getComponent<MeshRenderer>();
  if (!r) {
    r = &part.addComponent<MeshRenderer>();
    if (auto* box = part.getComponent<BoxCollider>()) {
      r->size = box->size;
      r->center = box->center;
    }
  }
  r->material = m;
  return *r;
}

Material plain(Color c) {
  Material m;
  m.color = c;
  return m;
}

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// Only direct children are dressed, and they are told apart by name, so a renamed joint keeps its
// old look. Hair and eyes are made only where none are found, so a repeat call adds no objects.
void wearForm(GameObject& body, const FormStyle& style, const TexturePtr& shirt,
              bool facesPositiveZ) {
  const Color skin = hex(0xe8b48c);
  Material shirtMat;
  shirtMat.texture = shirt;
  look(body, plain(style.shorts));  // the root is the pelvis
  for (Transform* child : body.transform().children()) {
    GameObject& part = child->gameObject();
    const std::string& n = part.name();
    // A pitch body's parts have colliders; a preview figure's are drawn blocks only.
    if (!part.getComponent<BoxCollider>() && !part.getComponent<MeshRenderer>()) continue;
    if (endsWith(n, "Spine_jnt"))
      look(part, shirtMat);
    else if (n.find("Arm_") != std::string::npos)
      look(part, plain(style.primary));
    else if (n.find("UpperLeg_") != std::string::npos)
      look(part, plain(skin));
    else if (n.find("LowerLeg_") != std::string::npos)
      look(part, plain(style.socks));
    else if (n == "Head_jnt") {
      look(part, plain(skin));
      const auto* headBox = part.getComponent<BoxCollider>();
      // look() has just made sure of a renderer, so the fallback is never null.
      const Vec3 head = headBox ? headBox->size.get() : part.getComponent<MeshRenderer>()->size;
      Scene& scene = body.scene();
      // Hair a look has put on stays as it is: the form dresses the rest of the body.
      const auto& kids = part.transform().children();
      const bool haired = std::any_of(kids.begin(), kids.end(), [](const Transform* k) {
        const std::string& kn = k->gameObject().name();
        return kn.size() >= 4 && kn.compare(kn.size() - 4, 4, "Hair") == 0;
      });
      if (!haired) {
        GameObject& hair = scene.create("Hair", &part);
        auto& hr = hair.addComponent<MeshRenderer>();
        // For a head 0.5 high the hair is 0.14 high around 0.2, from 0.13 to 0.27, just over the
        // head's top at 0.25.
        hr.size = Vec3(head.x * 1.04f, head.y * 0.28f, head.z * 1.04f);
        hr.center = Vec3(0.0f, head.y * 0.4f, 0.0f);
        hr.material = plain(hex(0x3a2414));
        if (const auto* headLook = part.getComponent<MeshRenderer>()) hr.overUi = headLook->overUi;
      }
      if (!part.transform().find("EyeLeft")) {
        const float front = (facesPositiveZ ? 1.0f : -1.0f) * head.z * 0.5f;
        for (int side : {-1, 1}) {
          GameObject& eye = scene.create(side < 0 ? "EyeLeft" : "EyeRight", &part);
          auto& er = eye.addComponent<MeshRenderer>();
          er.size = Vec3(0.05f, 0.06f, 0.02f);
          er.center = Vec3(side * head.x * 0.22f, head.y * 0.06f, front);
          er.material = plain(hex(0x101010));
        }
      }
    }
  }
}

}  // namespace tv
