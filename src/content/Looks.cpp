#include "content/Looks.h"

#include <algorithm>
#include <cmath>

#include "content/Paint.h"
#include "customization/Customization.h"
#include "platform/physics3d.h"
#include "platform/scene.h"

namespace tv {

namespace {

using paint::hex;

struct HairStyle {
  uint32_t color;
  HairShape shape;
};

// Short crop, flat top, mohawk, long hair, afro, bowl cut: each a shape of its own, so that a
// style reads by its outline even at the far end of the pitch.
const HairStyle kHairStyles[] = {
    {0x3a2414, {{1.04f, 0.28f, 1.04f}, 0.4f, 0.0f}},
    {0xe8c25a, {{1.0f, 0.5f, 1.0f}, 0.5f, 0.0f}},
    {0xd8401c, {{0.3f, 0.5f, 1.06f}, 0.55f, 0.0f}},
    {0x141414, {{1.08f, 0.9f, 0.56f}, 0.12f, 0.3f}},
    {0x2a1a10, {{1.3f, 0.62f, 1.3f}, 0.5f, 0.06f}},
    {0xb8642a, {{1.12f, 0.44f, 1.12f}, 0.33f, 0.0f}},
};

// Plain, centre stripe, star, sash, chevron, side bands: drawn over the form, which shows
// between them. The print's colour and its dark edge read on light and dark forms alike.
enum class Print { Plain, CentreStripe, Star, Sash, Chevron, SideBands };
struct PrintStyle {
  Print print;
  uint32_t color;
};
const PrintStyle kPrints[] = {
    {Print::Plain, 0xffffff}, {Print::CentreStripe, 0xffffff}, {Print::Star, 0xf5d01a},
    {Print::Sash, 0x141414},  {Print::Chevron, 0xf5d01a},      {Print::SideBands, 0xffffff},
};

// Black, white, red, gold, green and sky-blue boots.
const uint32_t kBootColors[] = {0x161616, 0xf2f2f2, 0xd42020, 0xe0b030, 0x2cc84a, 0x38a8f0};

Color shade(Color c, float f) { return Color(Vec3(c) * f, c.a); }

bool inStar(float u, float v) {
  const float x = u - 0.5f, y = 0.42f - v;
  const float r = std::hypot(x, y);
  const float a = std::atan2(y, x);
  // A five-pointed star: the radius swings between the points and the notches.
  const float k = std::cos(5.0f * (a - 1.5708f)) * 0.5f + 0.5f;
  return r < 0.1f + 0.12f * k * k;
}

bool inPrint(Print p, float u, float v) {
  switch (p) {
    case Print::Plain:
      return false;
    case Print::CentreStripe:
      return std::abs(u - 0.5f) < 0.11f;
    case Print::Star:
      return inStar(u, v);
    case Print::Sash:
      return std::abs(u - v) < 0.13f;
    case Print::Chevron:
      return std::abs(v - (0.22f + std::abs(u - 0.5f) * 0.8f)) < 0.08f;
    case Print::SideBands:
      return u < 0.14f || u > 0.86f;
  }
  return false;
}

TexturePtr hairTexture(const HairStyle& s, int index) {
  auto t =
      std::make_shared<Texture>("hair" + std::to_string(index), 32, 32, [s, index](Image& img) {
        const Color base = hex(s.color);
        paint::fill(img, [&](float u, float v) {
          // Strands: darker streaks across the top, a little lighter towards the crown.
          const float strand =
              paint::noise(u * 8.0f, v * 2.0f, 8, 11u + static_cast<uint32_t>(index));
          return shade(base, 0.72f + 0.4f * strand - 0.1f * v);
        });
      });
  return t;
}

TexturePtr solidTexture(const std::string& name, Color c) {
  auto t = std::make_shared<Texture>(
      name, 4, 4, [c](Image& img) { paint::fill(img, [&](float, float) { return c; }); });
  return t;
}

TexturePtr printTexture(const PrintStyle& s, int index) {
  auto t = std::make_shared<Texture>("shirtPrint" + std::to_string(index), 64, 64, [s](Image& img) {
    const Color c = hex(s.color);
    const Color edge = c.r + c.g + c.b > 1.5f ? hex(0x141414) : hex(0xf4f4f4);
    const float texel = 1.0f / 64.0f;
    paint::fill(img, [&](float u, float v) {
      if (inPrint(s.print, u, v)) return c;
      // A texel beside the print is its edge: the print stands out on a form of its colour.
      for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy)
          if (inPrint(s.print, u + static_cast<float>(dx) * texel,
                      v + static_cast<float>(dy) * texel))
            return Color(Vec3(edge), 0.9f);
      return Color(1.0f, 1.0f, 1.0f, 0.0f);
    });
  });
  t->repeat = false;
  return t;
}

TexturePtr bootTexture(uint32_t rgb, int index) {
  auto t = std::make_shared<Texture>("boot" + std::to_string(index), 32, 32, [rgb](Image& img) {
    const Color c = hex(rgb);
    const bool light = c.r + c.g + c.b > 1.5f;
    paint::fill(img, [&](float u, float v) {
      // The boot's own outline round every face, and a stripe of the other tone across it.
      if (u < 0.1f || u > 0.9f || v < 0.1f || v > 0.9f) return shade(c, light ? 0.35f : 0.25f);
      if (std::abs(u - v) < 0.09f) return light ? hex(0x1a1a1a) : hex(0xf4f4f4);
      return c;
    });
  });
  t->repeat = false;
  t->smooth = false;
  return t;
}

TexturePtr ringTexture() {
  auto t = std::make_shared<Texture>("sideRing", 64, 64, [](Image& img) {
    paint::fill(img, [](float u, float v) {
      const float r = std::hypot(u - 0.5f, v - 0.5f) * 2.0f;
      const float a = paint::band(r, 0.78f, 0.17f, 2.0f / 64.0f);
      return Color(1.0f, 1.0f, 1.0f, a);
    });
  });
  t->repeat = false;
  return t;
}

// A box turned inside out: drawn only where its far faces show past what it encloses, which
// is a dark rim round it.
MeshPtr hullMesh() {
  static const MeshPtr mesh = [] {
    auto m = std::make_shared<MeshData>();
    m->addBox(Vec3(0.0f), Vec3(1.0f));
    for (size_t i = 0; i + 2 < m->indices.size(); i += 3)
      std::swap(m->indices[i + 1], m->indices[i + 2]);
    for (Vertex& vtx : m->vertices) vtx.normal = -vtx.normal;
    return MeshPtr(m);
  }();
  return mesh;
}

Vec3 partSize(const GameObject& part) {
  if (const auto* box = part.getComponent<BoxCollider>()) return box->size.get();
  if (const auto* r = part.getComponent<MeshRenderer>()) return r->size;
  return Vec3(0.3f);
}

Vec3 partCenter(const GameObject& part) {
  if (const auto* box = part.getComponent<BoxCollider>()) return box->center.get();
  if (const auto* r = part.getComponent<MeshRenderer>()) return r->center;
  return Vec3(0.0f);
}

bool overUi(const GameObject& part) {
  const auto* r = part.getComponent<MeshRenderer>();
  return r && r->overUi;
}

MeshRenderer& lookOn(Scene& scene, GameObject& part, const std::string& childName,
                     const std::string& tagOrName, bool dummy, bool hull) {
  Transform* existing = part.transform().find(childName);
  GameObject& o = existing ? existing->gameObject() : scene.create(childName, &part);
  // A pitch body's look is found by its tag; a preview figure's by its name.
  if (dummy)
    o.setName(tagOrName);
  else
    o.setTag(tagOrName);
  auto* r = o.getComponent<MeshRenderer>();
  if (!r) r = &o.addComponent<MeshRenderer>();
  r->overUi = overUi(part);
  if (hull) {
    r->mesh = MeshKind::Custom;
    r->customMesh = hullMesh();
    r->material.unlit = true;
  }
  return *r;
}

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Red bodies face down the pitch; blue bodies and every preview figure face +z.
float facing(const GameObject& look) { return look.tag().rfind("red", 0) == 0 ? -1.0f : 1.0f; }

}  // namespace

LookLibrary& buildLookLibrary(Scene& scene, RenderSettings& settings) {
  auto& lib = scene.create("LookLibrary").addComponent<LookLibrary>();
  int i = 0;
  for (const HairStyle& s : kHairStyles) {
    lib.hairs.push_back(hairTexture(s, i));
    lib.hairs_outlines.push_back(
        solidTexture("hairOutline" + std::to_string(i), shade(hex(s.color), 0.3f)));
    lib.hairShapes.push_back(s.shape);
    ++i;
  }
  i = 0;
  for (const PrintStyle& s : kPrints) {
    lib.shirts.push_back(printTexture(s, i));
    lib.shirts_outlines.push_back(
        solidTexture("shirtOutline" + std::to_string(i), shade(hex(s.color), 0.12f)));
    ++i;
  }
  i = 0;
  for (uint32_t c : kBootColors) lib.shoes.push_back(bootTexture(c, i++));
  lib.sideRing = ringTexture();
  for (const auto* list :
       {&lib.hairs, &lib.hairs_outlines, &lib.shirts, &lib.shirts_outlines, &lib.shoes})
    settings.textures.insert(settings.textures.end(), list->begin(), list->end());
  settings.textures.push_back(lib.sideRing);
  return lib;
}

void addLookParts(GameObject& body, const std::string& prefix, bool red, int player, bool dummy) {
  Scene& scene = body.scene();
  const std::string side = red ? "red" : "blue";
  const std::string tag = side + std::to_string(player);
  const std::string dummySide = red ? "Red" : "Blue";
  const std::string dummyCaps = red ? "RED" : "BLUE";
  GameObject* head = nullptr;
  GameObject* spine = nullptr;
  GameObject* feet[2] = {nullptr, nullptr};
  std::vector<Transform*> stack{&body.transform()};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    GameObject& o = t->gameObject();
    const std::string& n = o.name();
    if (n == "Head_jnt") head = &o;
    if (endsWith(n, "Spine_jnt")) spine = &o;
    if (n == prefix + "LowerLeg_Left_jnt") feet[0] = &o;
    if (n == prefix + "LowerLeg_Right_jnt") feet[1] = &o;
    for (Transform* c : t->children()) stack.push_back(c);
  }
  if (head) {
    // Until a look is put on, the hair is the first style's shape.
    const HairShape first = kHairStyles[0].shape;
    const Vec3 h = partSize(*head);
    MeshRenderer& hair = lookOn(scene, *head, "Hair",
                                dummy ? "Dummy" + dummySide + "Hair" : tag + "Hair", dummy, false);
    MeshRenderer& outline =
        lookOn(scene, *head, "HairOutline",
               dummy ? "Dummy" + dummySide + "HairOutline" : tag + "HairOutline", dummy, true);
    hair.size = first.size * h;
    hair.center = Vec3(0.0f, first.up * h.y, 0.0f);
    outline.size = hair.size + Vec3(0.05f);
    outline.center = hair.center;
    outline.material.color = Color(Vec3(0.1f), 1.0f);
  }
  if (spine) {
    const Vec3 size = partSize(*spine);
    const Vec3 centre = partCenter(*spine);
    MeshRenderer& print =
        lookOn(scene, *spine, "ShirtPrint", dummy ? dummyCaps + "CustomizeDummy" : tag + "Shirt",
               dummy, false);
    print.size = size * 1.02f;
    print.center = centre;
    print.material.forceBlend = true;
    print.sortOrder = 1;
    MeshRenderer& outline = lookOn(
        scene, *spine, "ShirtOutline",
        dummy ? dummyCaps + "CustomizeDummyShirtOutline" : tag + "ShirtOutline", dummy, true);
    outline.size = size + Vec3(0.05f);
    outline.center = centre;
  }
  for (int f = 0; f < 2; ++f) {
    if (!feet[f]) continue;
    const Vec3 leg = partSize(*feet[f]);
    const Vec3 centre = partCenter(*feet[f]);
    const std::string n = std::to_string(f + 1);
    std::string bootName = dummy ? dummyCaps + "CustomizeDummyShoes" : tag + "Shoes";
    bootName += n;
    MeshRenderer& boot = lookOn(scene, *feet[f], "Boot", bootName, dummy, false);
    // The boot wraps the foot of the leg and reaches a little forward of it.
    const float forward = dummy ? 1.0f : (red ? -1.0f : 1.0f);
    boot.size = Vec3(leg.x * 1.18f, leg.y * 0.26f, leg.z * 1.5f);
    boot.center = centre + Vec3(0.0f, -leg.y * 0.4f, forward * leg.z * 0.22f);
  }
}

void wireLooks(const LookLibrary& looks, Customization& c) {
  c.hairs = looks.hairs;
  c.hairs_outlines = looks.hairs_outlines;
  c.shirts = looks.shirts;
  c.shirts_outlines = looks.shirts_outlines;
  c.shoes = looks.shoes;
  c.dressLook = [&looks](GameObject& target, const TexturePtr& look) {
    auto* r = target.getComponent<MeshRenderer>();
    if (!r) return;
    r->material.texture = look;
    r->material.color = Color(1.0f);
    // A hair style is a shape as well as a texture: the head's size scales it.
    const auto shapeOf = [&](const std::vector<TexturePtr>& list, float grow) {
      const auto it = std::find(list.begin(), list.end(), look);
      if (it == list.end()) return;
      const HairShape& s = looks.hairShapes[static_cast<size_t>(it - list.begin())];
      const GameObject* head = target.parent();
      const Vec3 h = head ? partSize(*head) : Vec3(0.3f);
      r->size = s.size * h + Vec3(grow);
      r->center = Vec3(0.0f, s.up * h.y, -facing(target) * s.back * h.z);
    };
    shapeOf(looks.hairs, 0.0f);
    shapeOf(looks.hairs_outlines, 0.05f);
  };
}

void addSideMarker(GameObject& shadow, const LookLibrary& looks, bool red) {
  GameObject& ring = shadow.scene().create("sideMarker", &shadow);
  ring.transform().setLocalPosition(Vec3(0.0f, 0.005f, 0.0f));
  auto& r = ring.addComponent<MeshRenderer>();
  r.mesh = MeshKind::Plane;
  r.size = Vec3(1.35f, 1.0f, 1.35f);
  r.material.texture = looks.sideRing;
  r.material.color = red ? Color(1.0f, 0.2f, 0.16f, 1.0f) : Color(0.16f, 0.5f, 1.0f, 1.0f);
  r.material.alpha = 0.9f;
  r.material.unlit = true;
  r.material.depthWrite = false;
  r.material.forceBlend = true;
  r.sortOrder = 0;  // over the shadow
}

}  // namespace tv
