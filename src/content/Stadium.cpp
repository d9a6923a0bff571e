/*
 * Paints textures and builds meshes in code, then hangs them on scene objects as renderers,
 * without adding a collider of its own. The texture helpers hand a painter to Texture, the mesh
 * helpers return box geometry, and buildStadium joins the two. It leans on objects already in the
 * scene: the pitch's collider sizes the grass, the two goals become parents of their nets, and
 * solid boxes still without a renderer are painted last. Stands and crowd both take their steps
 * from StadiumLayout, so the figures stand on the concrete. Random looks come from fixed seeds and
 * repeat from one start to the next.
 */
#include "content/Stadium.h"

#include <cmath>
#include <string>

#include "content/Goals.h"
#include "content/Paint.h"
#include "platform/physics3d.h"
#include "platform/random.h"
#include "platform/render.h"
#include "platform/scene.h"

namespace tv {

namespace {

using paint::hex;

// One texel is 1/32 m, about 3 cm, so a 7 cm line covers a little over two texels. A lower value
// thins the lines towards a single texel; a higher one grows the image with its square.
constexpr float kPxPerMetre = 32.0f;

// Works in metres: u and v become x and z measured from the pitch's centre, so line positions
// compare directly with GoalFrame. The outer painter captures the half sizes by value, so it does
// not depend on this call's arguments when it runs.
TexturePtr pitchTexture(float halfWidth, float halfLength) {
  const int w = static_cast<int>(halfWidth * 2 * kPxPerMetre),
            h = static_cast<int>(halfLength * 2 * kPxPerMetre);
  auto t = std::make_shared<Texture>("pitch", w, h, [halfWidth, halfLength](Image& img) {
    const float texel = 1.0f / kPxPerMetre;
    const float lw = 0.035f;  // half a line's width
    const float goalZ = GoalFrame::kLineZ;
    const float touchX = halfWidth - 0.15f;
    paint::fill(img, [&](float u, float v) {
      const float x = (u - 0.5f) * halfWidth * 2, z = (v - 0.5f) * halfLength * 2;
      // Stripes are counted from the edge at negative z, 1.5 m each. With a half length of 10, z =
      // -9 gives 1 / 1.5, stripe 0, the darker green, and z = -8 gives 2 / 1.5, stripe 1, the
      // lighter one.
      const bool stripe = static_cast<int>(std::floor((z + halfLength) / 1.5f)) % 2 == 0;
      const float n =
          paint::noise(u * 40, v * 140, 40, 3) * 0.06f + paint::noise(u * 7, v * 24, 7, 9) * 0.05f;
      Color c = stripe ? hex(0x3d9438) : hex(0x48a542);
      c = Color(Vec3(c) * (0.95f + n), 1.0f);
      float line = 0.0f;
      // Lines combine by maximum, not by sum, so where two of them cross the coverage stays that
      // of the stronger one and the final mix does not overshoot white.
      auto add = [&](float a) { line = std::max(line, a); };
      // The limits include lw, half a line's width, so the outer half of the border lines survives
      // and the corners close.
      const bool inside = std::abs(z) <= goalZ + lw && std::abs(x) <= touchX + lw;
      if (std::abs(z) <= goalZ + lw)
        add(paint::band(std::abs(x), touchX, lw, texel));  // touchlines
      if (std::abs(x) <= touchX + lw)
        add(paint::band(std::abs(z), goalZ, lw, texel));  // goal and out lines
      if (inside) {
        add(paint::band(z, 0.0f, lw, texel));                    // halfway
        add(paint::band(std::hypot(x, z), 1.1f, lw, texel));     // centre circle
        add(paint::band(std::hypot(x, z), 0.0f, 0.08f, texel));  // centre spot
        const float boxDepth = 2.5f, boxHalf = 2.45f;
        // Distance inwards from the nearer goal line. Using |z| mirrors the box, spot and arc to
        // both ends with one set of numbers.
        const float dz = goalZ - std::abs(z);
        if (dz <= boxDepth + lw)
          add(paint::band(std::abs(x), boxHalf, lw, texel));  // penalty box sides
        if (std::abs(x) <= boxHalf + lw)
          add(paint::band(dz, boxDepth, lw, texel));  // penalty box front
        const float spotDz = 1.7f;
        add(paint::band(std::hypot(x, dz - spotDz), 0.0f, 0.07f, texel));  // penalty spot
        // The circle is centred on the spot, 1.7 m out, with radius 1.15 m, so it reaches 2.85 m
        // from the goal line. Cutting it at the box depth of 2.5 m leaves just the 0.35 m cap in
        // front of the box.
        if (dz > boxDepth)
          add(paint::band(std::hypot(x, dz - spotDz), 1.15f, lw, texel));  // the arc
        const float smallDepth = 0.7f;
        if (std::abs(x) <= 2.2f + lw && dz <= smallDepth + lw) {
          add(paint::band(dz, smallDepth, lw, texel));  // goal area
        }
      }
      const Vec3 white(0.95f, 0.97f, 0.95f);
      return Color(glm::mix(Vec3(c), white, line), 1.0f);
    });
  });
  // The image covers the pitch once. With wrapping on, filtering at one edge could blend in texels
  // from the opposite edge.
  t->repeat = false;
  return t;
}

TexturePtr surroundTexture() {
  return std::make_shared<Texture>("surround", 64, 64, [](Image& img) {
    paint::fill(img, [](float u, float v) {
      const float n =
          paint::noise(u * 8, v * 8, 8, 21) * 0.12f + paint::noise(u * 32, v * 32, 32, 5) * 0.06f;
      return Color(Vec3(hex(0x2f7a2e)) * (0.9f + n), 1.0f);
    });
  });
}

TexturePtr boardsTexture() {
  auto t = std::make_shared<Texture>("boards", 256, 32, [](Image& img) {
    const uint32_t panels[4] = {0x1f4fd8, 0xf4f4f4, 0xd42020, 0xf5d01a};
    paint::fill(img, [&](float u, float v) {
      const int i = static_cast<int>(u * 4.0f) % 4;
      Color c = hex(panels[i]);
      // Position within the panel, 0 to 1. The test below cuts it into fourteenths and drops those
      // with remainder 2 by three: between 0.15 and 0.85 the cells 3-4, 6-7 and 9-10 are painted,
      // which gives three dashes. Panel 1 is nearly white, so its dashes are dark instead.
      const float lu = std::fmod(u * 4.0f, 1.0f);
      // A lighter word-like bar across each panel.
      if (v > 0.35f && v < 0.65f && lu > 0.15f && lu < 0.85f &&
          static_cast<int>(lu * 14.0f) % 3 != 2)
        c = i == 1 ? hex(0x14205a) : hex(0xffffff);
      return c;
    });
  });
  return t;
}

// One mesh of the net: a cross through the tile's middle, transparent elsewhere. Repeated side by
// side, the arms meet at the tile edges and form a grid, so the number of repeats sets the mesh
// size.
TexturePtr netTexture() {
  auto t = std::make_shared<Texture>("net", 32, 32, [](Image& img) {
    paint::fill(img, [](float u, float v) {
      const float a =
          std::max(paint::band(u, 0.5f, 0.05f, 1.0f / 32), paint::band(v, 0.5f, 0.05f, 1.0f / 32));
      return Color(1.0f, 1.0f, 1.0f, a * 0.9f);
    });
  });
  return t;
}

// Gives the object a renderer and no collider, so what it makes is seen but not solid. The
// material is taken per object, which lets callers change theirs between calls.
GameObject& visual(Scene& scene, const char* name, GameObject* parent, MeshKind kind, Vec3 localPos,
                   Vec3 size, const Material& m) {
  GameObject& o = scene.create(name, parent);
  o.transform().setLocalPosition(localPos);
  auto& r = o.addComponent<MeshRenderer>();
  r.mesh = kind;
  r.size = size;
  r.material = m;
  return o;
}

Material colour(Color c) {
  Material m;
  m.color = c;
  return m;
}

// The stepped concrete of both stands as one mesh.
MeshPtr standsMesh() {
  auto mesh = std::make_shared<MeshData>();
  using L = StadiumLayout;
  // Each step is a full block from the ground to its top, so no gap shows under it. Step 0 spans x
  // -5.1 to -4.2 with its top at 0.45; step 5 spans -9.6 to -8.7 with its top at 2.7.
  for (int i = 0; i < L::kSteps; ++i) {
    const float x0 = L::kStandFrontX - L::kStepDepth * (i + 1),
                x1 = L::kStandFrontX - L::kStepDepth * i;
    const float top = L::kStepRise * (i + 1);
    const Vec4 c = i % 2 ? Vec4(0.62f, 0.62f, 0.64f, 1) : Vec4(0.7f, 0.7f, 0.72f, 1);
    mesh->addBox(Vec3((x0 + x1) * 0.5f, top * 0.5f, 0.0f), Vec3(x1 - x0, top, 23.0f), c);
  }
  const float back = L::kStandFrontX - L::kStepDepth * L::kSteps;
  mesh->addBox(Vec3(back - 0.2f, 2.6f, 0.0f), Vec3(0.4f, 5.2f, 23.0f),
               Vec4(0.45f, 0.47f, 0.52f, 1));
  // A roof on thin pillars over the back rows.
  mesh->addBox(Vec3(back + 1.6f, 5.3f, 0.0f), Vec3(4.0f, 0.15f, 23.5f),
               Vec4(0.85f, 0.86f, 0.9f, 1));
  // Five pillars, at z = -11, -5.5, 0, 5.5 and 11. The small excess in the limit keeps the last
  // one from being lost to rounding.
  for (float z = -11.0f; z <= 11.01f; z += 5.5f)
    mesh->addBox(Vec3(back + 0.1f, 2.7f, z), Vec3(0.12f, 5.3f, 0.12f), Vec4(0.8f, 0.8f, 0.82f, 1));
  // Ends of the stands, so the steps do not float.
  for (float z : {-11.6f, 11.6f})
    mesh->addBox(Vec3((L::kStandFrontX + back) * 0.5f, 1.4f, z),
                 Vec3(L::kStandFrontX - back, 2.8f, 0.3f), Vec4(0.5f, 0.52f, 0.56f, 1));
  return mesh;
}

// One layer of a stand: rows of block figures on its steps, most in the team's colour.
MeshPtr crowdMesh(int firstStep, int steps, float z0, float z1, Color team, Vec3 origin,
                  uint64_t seed) {
  auto mesh = std::make_shared<MeshData>();
  using L = StadiumLayout;
  // The figures share one random stream, and the number of draws varies with empty seats and shirt
  // choices. Adding, removing or reordering a draw therefore changes the figures after it.
  Random rnd(seed);
  const Color skins[4] = {hex(0xf0c8a0), hex(0xd9a27a), hex(0xa8714a), hex(0x6e4428)};
  const Color others[3] = {hex(0xf4f4f4), hex(0x202020), hex(0xf5d01a)};
  for (int s = firstStep; s < firstStep + steps; ++s) {
    // Middle of step s, with the floor at that step's top; both must follow the formulas in
    // standsMesh or the figures sink or float.
    const float x = L::kStandFrontX - L::kStepDepth * (s + 0.5f);
    const float floor = L::kStepRise * (s + 1);
    // A span of 10.2 m gives 23 seats a row. Bodies are 0.3 m wide and shift by at most 0.06 m, so
    // neighbours keep at least 0.46 - 0.12 - 0.3 = 0.04 m between them.
    for (float z = z0; z <= z1; z += 0.46f) {
      if (rnd.value() < 0.08f) continue;  // an empty seat here and there
      const float jz = rnd.range(-0.06f, 0.06f), jx = rnd.range(-0.08f, 0.08f);
      const float height = rnd.range(0.42f, 0.55f);
      const float pick = rnd.value();
      const Color shirt = pick < 0.7f ? team : others[rnd.rangeExclusive(0, 3)];
      const Vec3 base = Vec3(x + jx, floor, z + jz) - origin;
      mesh->addBox(base + Vec3(0, height * 0.5f, 0), Vec3(0.26f, height, 0.3f),
                   Vec4(Vec3(shirt), 1));
      mesh->addBox(base + Vec3(0, height + 0.11f, 0), Vec3(0.18f, 0.2f, 0.18f),
                   Vec4(Vec3(skins[rnd.rangeExclusive(0, 4)]), 1));
      if (rnd.value() < 0.25f)  // a raised arm
        mesh->addBox(base + Vec3(0, height + 0.18f, 0.17f), Vec3(0.07f, 0.32f, 0.07f),
                     Vec4(Vec3(shirt), 1));
    }
  }
  return mesh;
}

// Places a three-step layer in the world while its local position equals the given rest position,
// so code that moves the layer about that constant finds it where the stands need it.
void crowdLayer(Scene& scene, const char* name, Vec3 rest, int firstStep, float z0, float z1,
                Color team, uint64_t seed) {
  // The layer's world origin; the anchor above it puts the rest position there.
  const Vec3 origin(StadiumLayout::kStandFrontX - StadiumLayout::kStepDepth * (firstStep + 1.5f),
                    0.0f, (z0 + z1) * 0.5f);
  GameObject& anchor = scene.create(std::string(name) + "_stand");
  // For crowd1 the origin is (-8.25, 0, -5.5) and the rest (-7.6, -12.22, 14.9), so the anchor
  // goes to (-0.65, 12.22, -20.4); adding the rest leads back to the origin.
  anchor.transform().setPosition(origin - rest);
  GameObject& layer = scene.create(name, &anchor);
  layer.transform().setLocalPosition(rest);
  auto& r = layer.addComponent<MeshRenderer>();
  r.mesh = MeshKind::Custom;
  r.customMesh = crowdMesh(firstStep, 3, z0, z1, team, origin, seed);
}

// Blocky trees in a loose ring around the ground, so the grass ends somewhere.
MeshPtr treesMesh() {
  auto mesh = std::make_shared<MeshData>();
  Random rnd(77);
  const Color leaves[3] = {hex(0x2e6b2a), hex(0x3a7d30), hex(0x275c25)};
  // One tree about every 4 degrees, with a small random turn.
  for (int i = 0; i < 90; ++i) {
    const float a = static_cast<float>(i) / 90.0f * 2.0f * kPi + rnd.range(-0.02f, 0.02f);
    // An ellipse wider along the pitch; the stands' back keeps the far side clear.
    const float r = rnd.range(0.0f, 6.0f);
    const Vec3 p(std::cos(a) * (24.0f + r), 0.0f, std::sin(a) * (30.0f + r));
    const float h = rnd.range(2.5f, 4.5f), w = rnd.range(1.6f, 2.6f);
    // Trunk, crown and tip overlap: the trunk ends at 0.6 h, the crown spans 0.45 h to 1.05 h and
    // the tip starts at 0.95 h, so no height shows a gap.
    mesh->addBox(p + Vec3(0, h * 0.3f, 0), Vec3(0.35f, h * 0.6f, 0.35f),
                 Vec4(0.4f, 0.27f, 0.16f, 1));
    const Color c = leaves[rnd.rangeExclusive(0, 3)];
    mesh->addBox(p + Vec3(0, h * 0.75f, 0), Vec3(w, h * 0.6f, w), Vec4(Vec3(c), 1));
    mesh->addBox(p + Vec3(0, h * 1.1f, 0), Vec3(w * 0.6f, h * 0.3f, w * 0.6f),
                 Vec4(Vec3(c) * 1.1f, 1));
  }
  return mesh;
}

// Hangs the net behind the mouth as thin boxes, children of the goal. The sign of outward picks
// the side away from the pitch: -1 for the blue goal, 1 for the red.
void goalNets(Scene& scene, GameObject& goal, float outward, const TexturePtr& net) {
  using G = GoalFrame;
  const float halfW = G::kMouthHalfWidth + G::kBarThickness;
  const float h = G::kMouthHeight + G::kBarThickness;
  const float d = G::kDepth;
  Material m;
  m.texture = net;
  m.forceBlend = true;
  m.doubleSided = true;
  // The gaps between strands are still part of the drawn box; writing depth there would hide
  // things drawn later behind the net.
  m.depthWrite = false;
  m.unlit = false;
  // Size of one mesh in metres. The repeats are a piece's size divided by this, so the back, top
  // and sides show meshes of equal size.
  const float cell = 0.2f;
  auto piece = [&](const char* suffix, Vec3 pos, Vec3 size, Vec2 repeats) {
    Material pm = m;
    pm.uvScale = repeats;
    visual(scene, (goal.name() + suffix).c_str(), &goal, MeshKind::Box, pos, size, pm);
  };
  piece("Net_Back", {0, h * 0.5f, outward * d}, {halfW * 2, h, 0.01f},
        {halfW * 2 / cell, h / cell});
  piece("Net_Top", {0, h, outward * d * 0.5f}, {halfW * 2, 0.01f, d}, {halfW * 2 / cell, d / cell});
  for (int side : {-1, 1})
    piece(side < 0 ? "Net_Left" : "Net_Right", {side * halfW, h * 0.5f, outward * d * 0.5f},
          {0.01f, h, d}, {d / cell, h / cell});
  // Back stanchions holding the net up.
  for (int side : {-1, 1})
    visual(scene, (goal.name() + (side < 0 ? "Stanchion_Left" : "Stanchion_Right")).c_str(), &goal,
           MeshKind::Box, {side * halfW, h * 0.5f, outward * d}, {0.05f, h, 0.05f},
           colour(hex(0xdddddd)));
}

// Starts with the object itself and climbs its parents, so parts hanging from a moving body count
// as that body's.
bool underBody(const GameObject& o) {
  for (const GameObject* p = &o; p; p = p->parent())
    if (p->getComponent<Rigidbody>()) return true;
  return false;
}

}  // namespace

// The order matters at the end: the pass that paints bare colliders skips objects with a renderer,
// so the pitch must have its own by then. A missing pitch or goal is skipped.
void buildStadium(Scene& scene, RenderSettings& settings) {
  // Grass and lines on the pitch's top face.
  if (GameObject* pitch = scene.findIncludingInactive("Pitch")) {
    if (auto* box = pitch->getComponent<BoxCollider>()) {
      const Vec3 size = box->size;
      TexturePtr tex = pitchTexture(size.x * 0.5f, size.z * 0.5f);
      settings.textures.push_back(tex);
      auto& r = pitch->addComponent<MeshRenderer>();
      r.mesh = MeshKind::Plane;
      r.size = Vec3(size.x, 1.0f, size.z);
      r.center = box->center.get() + Vec3(0.0f, size.y * 0.5f, 0.0f);
      r.material.texture = tex;
    }
  }
  TexturePtr surround = surroundTexture();
  settings.textures.push_back(surround);
  Material ground;
  ground.texture = surround;
  ground.uvScale = Vec2(24.0f, 28.0f);
  // Lies 2 cm below zero so that it does not share a plane, and flicker, with surfaces drawn at
  // height zero.
  visual(scene, "StadiumGround", nullptr, MeshKind::Plane, {0, -0.02f, 0}, {80.0f, 1.0f, 96.0f},
         ground);

  TexturePtr boards = boardsTexture();
  settings.textures.push_back(boards);
  Material boardMat;
  boardMat.texture = boards;
  boardMat.uvScale = Vec2(5.0f, 1.0f);
  // Five repeats of four panels over 22.6 m make panels of about 1.13 m. The end boards are 6.9 m
  // long, twice 3.45, and so meet the long ones at the corners.
  visual(scene, "BoardsFar", nullptr, MeshKind::Box, {-3.45f, 0.25f, 0}, {0.08f, 0.5f, 22.6f},
         boardMat);
  visual(scene, "BoardsNear", nullptr, MeshKind::Box, {3.45f, 0.25f, 0}, {0.08f, 0.5f, 22.6f},
         boardMat);
  boardMat.uvScale = Vec2(1.0f, 1.0f);
  visual(scene, "BoardsBlueEnd", nullptr, MeshKind::Box, {0, 0.25f, -11.35f}, {6.9f, 0.5f, 0.08f},
         boardMat);
  visual(scene, "BoardsRedEnd", nullptr, MeshKind::Box, {0, 0.25f, 11.35f}, {6.9f, 0.5f, 0.08f},
         boardMat);

  GameObject& trees = scene.create("Trees");
  auto& tr = trees.addComponent<MeshRenderer>();
  tr.mesh = MeshKind::Custom;
  tr.customMesh = treesMesh();

  GameObject& stands = scene.create("Stands");
  auto& sr = stands.addComponent<MeshRenderer>();
  sr.mesh = MeshKind::Custom;
  sr.customMesh = standsMesh();

  using L = StadiumLayout;
  const Color blue = hex(0x1f4fd8), red = hex(0xd42020);
  // The layers named without a suffix fill steps 3 to 5 and the others steps 0 to 2, which
  // together cover kSteps. Blue and red leave a 0.8 m aisle around z = 0.
  crowdLayer(scene, "crowd1", L::kCrowd1Rest, 3, -10.6f, -0.4f, blue, 11);
  crowdLayer(scene, "crowd1_1", L::kCrowd1_1Rest, 0, -10.6f, -0.4f, blue, 12);
  crowdLayer(scene, "crowd2", L::kCrowd2Rest, 3, 0.4f, 10.6f, red, 21);
  crowdLayer(scene, "crowd2_1", L::kCrowd2_1Rest, 0, 0.4f, 10.6f, red, 22);

  TexturePtr net = netTexture();
  settings.textures.push_back(net);
  if (GameObject* g = scene.findIncludingInactive("BlueGoal")) goalNets(scene, *g, -1.0f, net);
  if (GameObject* g = scene.findIncludingInactive("RedGoal")) goalNets(scene, *g, 1.0f, net);

  // Every solid static block without a look (posts, bars) is painted white.
  std::vector<GameObject*> frames;
  // Candidates are gathered first and get their renderers afterwards, so the walk does not alter
  // what it tests. Triggers, invisible walls and parts of moving bodies stay undrawn.
  for (const auto& o : scene.objects()) {
    if (o->getComponent<MeshRenderer>() || o->tag() == "Ground" || o->tag() == "invisibleWall" ||
        underBody(*o))
      continue;
    auto* box = o->getComponent<BoxCollider>();
    if (!box || box->isTrigger) continue;
    frames.push_back(o.get());
  }
  for (GameObject* o : frames) {
    auto* box = o->getComponent<BoxCollider>();
    auto& r = o->addComponent<MeshRenderer>();
    r.size = box->size;
    r.center = box->center;
    r.material.color = hex(0xf6f6f6);
  }
}

}  // namespace tv
