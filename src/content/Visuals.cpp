/*
 * Dresses a scene whose objects already exist: addVisuals hangs meshes, materials and painted
 * textures on the bodies, the ball and their shadows, then adds the emitters for smoke, pick-ups,
 * rain and snow. The RenderSettings component is made first, because the stadium and the look
 * library are handed it and the textures made here are appended to its list. The form catalogue
 * must be filled before the bodies are dressed from its first entry. One blob texture serves the
 * shadows of the bodies and the ball.
 */
#include "content/Visuals.h"

#include <array>
#include <cmath>

#include "content/Forms.h"
#include "content/GameScene.h"
#include "content/Looks.h"
#include "content/Paint.h"
#include "content/Stadium.h"
#include "platform/engine.h"
#include "platform/physics3d.h"
#include "platform/render.h"
#include "platform/scene.h"

namespace tv {

namespace {

using paint::hex;

// The classic ball: twelve black pentagons among twenty white hexagons, from the face centres of
// a truncated icosahedron (the icosahedron's vertices and the dodecahedron's).
TexturePtr ballTexture() {
  auto t = std::make_shared<Texture>("ball", 256, 128, [](Image& img) {
    const float g = (1.0f + std::sqrt(5.0f)) * 0.5f;
    std::vector<Vec3> pent, hexa;
    for (float a : {-1.0f, 1.0f})
      for (float b : {-1.0f, 1.0f}) {
        pent.push_back(glm::normalize(Vec3(0, a, b * g)));
        pent.push_back(glm::normalize(Vec3(a, b * g, 0)));
        pent.push_back(glm::normalize(Vec3(a * g, 0, b)));
        hexa.push_back(glm::normalize(Vec3(0, a / g, b * g)));
        hexa.push_back(glm::normalize(Vec3(a / g, b * g, 0)));
        hexa.push_back(glm::normalize(Vec3(a * g, 0, b / g)));
        for (float c : {-1.0f, 1.0f}) hexa.push_back(glm::normalize(Vec3(a, b, c)));
      }
    paint::fill(img, [&](float u, float v) {
      // Turns the texel into a direction on the unit sphere: v runs from the +y pole to the -y
      // pole, u once around. For example, u = 0.25, v = 0.5 gives (0, 0, -1).
      const float theta = v * kPi, phi = u * 2.0f * kPi;
      const Vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta),
                   -std::sin(theta) * std::sin(phi));
      // Scores are cosines between unit vectors, so the nearest centre has the highest. The lowest
      // possible is -1.012, with the pentagon weight, so starting at -2 lets the first centre
      // always win.
      float best = -2, second = -2;
      bool bestPent = false;
      auto consider = [&](const Vec3& c, bool isPent) {
        // Pentagons are the smaller faces: weigh them down so they come out their true size.
        const float d = glm::dot(n, c) - (isPent ? 0.012f : 0.0f);
        if (d > best) {
          second = best;
          best = d;
          bestPent = isPent;
        } else if (d > second) {
          second = d;
        }
      };
      for (const Vec3& c : pent) consider(c, true);
      for (const Vec3& c : hexa) consider(c, false);
      // Near a border the two best scores almost tie: 0.950 against 0.940 differs by 0.010 and is
      // painted as seam, while 0.950 against 0.930 takes the colour of the winning face.
      if (best - second < 0.012f) return hex(0x3a3a3a);  // seams
      return bestPent ? hex(0x151515) : hex(0xf8f8f8);
    });
  });
  return t;
}

// A round soft blob: dark in the middle, gone at the rim.
TexturePtr blobTexture() {
  auto t = std::make_shared<Texture>("shadowBlob", 64, 64, [](Image& img) {
    paint::fill(img, [](float u, float v) {
      const float r = std::hypot(u - 0.5f, v - 0.5f) * 2.0f;
      // The corners lie beyond r = 1, so the clamp keeps them fully transparent. The curve on the
      // next line flattens at both ends: r = 0.5 gives 0.5, r = 0.75 about 0.16.
      const float a = std::clamp(1.0f - r, 0.0f, 1.0f);
      return Color(1.0f, 1.0f, 1.0f, a * a * (3.0f - 2.0f * a));
    });
  });
  t->repeat = false;
  return t;
}

void shadowLook(GameObject& o, const TexturePtr& blob, float diameter) {
  // Reuses a renderer the object already has, so its settings are overwritten instead of a second
  // one being added.
  auto& r = o.getComponent<MeshRenderer>() ? *o.getComponent<MeshRenderer>()
                                           : o.addComponent<MeshRenderer>();
  r.mesh = MeshKind::Plane;
  r.size = Vec3(diameter, 1.0f, diameter);
  r.material.texture = blob;
  // The blob itself is white and carries its shape in alpha; the black comes from this tint.
  r.material.color = Color(0.0f, 0.0f, 0.0f, 1.0f);
  r.material.alpha = 0.5f;
  r.material.unlit = true;
  r.material.depthWrite = false;
  r.material.forceBlend = true;
  r.sortOrder = -1;  // under everything else that is blended
}

void particleLooks(Scene& scene) {
  // The puff where a kick lands: grey dust that spreads and fades.
  GameObject* smoke = scene.findIncludingInactive("hitSmoke");
  if (!smoke) {
    smoke = &scene.create("hitSmoke");
    smoke->setActive(false);
  }
  // An emitter already on the object keeps its own settings.
  if (!smoke->getComponent<ParticleEmitter>()) {
    auto& e = smoke->addComponent<ParticleEmitter>();
    e.burst = 16;
    e.lifetime = 0.6f;
    e.velocityJitter = Vec3(1.4f, 1.2f, 1.4f);
    e.velocity = Vec3(0.0f, 0.6f, 0.0f);
    e.drag = 3.0f;
    e.startSize = 0.22f;
    e.endSize = 0.75f;
    e.startColor = Color(0.92f, 0.92f, 0.9f, 0.85f);
    e.endColor = Color(0.8f, 0.8f, 0.78f, 0.0f);
  }
  // The burst of a pick-up taken.
  GameObject& taken = scene.create("takenObj");
  taken.setActive(false);
  auto& b = taken.addComponent<ParticleEmitter>();
  b.burst = 36;
  b.lifetime = 0.55f;
  b.velocityJitter = Vec3(3.5f, 3.5f, 3.5f);
  b.drag = 2.0f;
  b.startSize = 0.16f;
  b.endSize = 0.05f;
  b.startColor = Color(1.0f, 0.95f, 0.5f, 1.0f);
  b.endColor = Color(1.0f, 0.6f, 0.1f, 0.0f);
  b.destroyWhenDone = true;
}

void weather(Scene& scene) {
  GameObject& rain = scene.create("rainObj");
  rain.transform().setPosition({0.0f, 9.0f, 0.0f});
  auto& r = rain.addComponent<ParticleEmitter>();
  r.rate = 900.0f;
  // Lifetime is tied to height and speed: 13 a second for 0.75 s is a fall of 9.75 from a height
  // of 9, just past the ground. Change one and the drops vanish in the air or run on below the
  // pitch.
  r.lifetime = 0.75f;
  r.lifetimeJitter = 0.1f;
  r.emitBox = Vec3(9.0f, 0.5f, 13.0f);
  r.velocity = Vec3(0.6f, -13.0f, 0.0f);
  r.startSize = r.endSize = 0.1f;
  r.startColor = r.endColor = Color(0.85f, 0.9f, 1.0f, 0.6f);
  r.streaks = true;
  rain.setActive(false);

  GameObject& snow = scene.create("snowObj");
  snow.transform().setPosition({0.0f, 8.0f, 0.0f});
  auto& s = snow.addComponent<ParticleEmitter>();
  s.rate = 220.0f;
  // The same balance for slow flakes: 1.15 a second for 7 s falls 8.05 from a height of 8. About
  // 220 x 7 = 1540 flakes are alive at once.
  s.lifetime = 7.0f;
  s.emitBox = Vec3(9.0f, 0.5f, 13.0f);
  s.velocity = Vec3(0.0f, -1.15f, 0.0f);
  s.velocityJitter = Vec3(0.35f, 0.15f, 0.35f);
  s.startSize = s.endSize = 0.09f;
  s.startColor = s.endColor = Color(1.0f, 1.0f, 1.0f, 0.9f);
  snow.setActive(false);
}

}  // namespace

void addVisuals(Engine& engine, GameScene& built) {
  Scene& scene = engine.scene();
  GameObject& settingsObj = scene.create("RenderSettings");
  auto& settings = settingsObj.addComponent<RenderSettings>();

  buildStadium(scene, settings);

  // The forms: the catalogue, the red default, and the four bodies in their first forms.
  GameObject& library = scene.create("FormLibrary");
  auto& forms = library.addComponent<FormTextures>();
  // A style and its texture share the index i in two parallel lists, so both must grow together.
  for (int i = 0; i < kFormCount; ++i) {
    forms.styles.push_back(formStyle(i));
    forms.Blue_formalar.push_back(
        makeFormTexture(forms.styles.back(), "forma" + std::to_string(i)));
    settings.textures.push_back(forms.Blue_formalar.back());
  }
  forms.redStyle = redDefaultFormStyle();
  forms.Red_forma1 = makeFormTexture(forms.redStyle, "Red_forma1");
  settings.textures.push_back(forms.Red_forma1);

  TexturePtr blob = blobTexture();
  settings.textures.push_back(blob);
  const LookLibrary& looks = buildLookLibrary(scene, settings);
  // Slots 0 and 1 are blue, 2 and 3 red; i % 2 + 1 numbers the bodies 1 and 2 within each side. An
  // empty slot is skipped.
  for (int i = 0; i < 4; ++i) {
    GameObject* body = built.players[i];
    if (!body) continue;
    const bool blue = i < 2;
    wearForm(*body, blue ? forms.styles[0] : forms.redStyle,
             blue ? forms.Blue_formalar[0] : forms.Red_forma1, blue);
    addLookParts(*body, body->name(), !blue, i % 2 + 1, false);
    if (Transform* shadow = body->transform().find("playerShadow_")) {
      shadowLook(shadow->gameObject(), blob, 0.95f);
      addSideMarker(shadow->gameObject(), looks, !blue);
    }
  }

  if (GameObject* ball = built.ball) {
    TexturePtr tex = ballTexture();
    settings.textures.push_back(tex);
    // Used when the ball has no sphere collider; otherwise the drawn size follows the collider, so
    // the picture matches what is hit.
    float radius = 0.25f;
    if (auto* s = ball->getComponent<SphereCollider>()) radius = s->radius;
    if (Transform* mesh = ball->transform().find("SoccerBallMesh")) {
      auto& r = mesh->gameObject().addComponent<MeshRenderer>();
      r.mesh = MeshKind::Sphere;
      r.size = Vec3(radius * 2.0f);
      r.material.texture = tex;
    }
  }
  if (GameObject* shadow = scene.findIncludingInactive("SoccerBallShadow"))
    shadowLook(*shadow, blob, 0.6f);

  particleLooks(scene);
  weather(scene);
}

}  // namespace tv
