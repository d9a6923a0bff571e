/*
 * Turns scene objects into data that can be drawn, without a graphics device. Texture pixels are
 * built on first request through a stored generator and can be dropped and rebuilt, while meshes
 * are built from unit shapes centred on the origin. Textures and meshes draw their ids from one
 * shared counter, so no two constructions get the same number. Particle emitters restart on
 * enable, then age, move, remove and add particles on each update. Drawn poses are resolved by
 * walking up the parents until a root or a body with its own drawn pose is reached.
 */
#include "platform/render.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine.h"
#include "platform/physics3d.h"
#include "platform/scene.h"

namespace tv {

namespace {
std::atomic<uint64_t> nextResourceId{1};
}

// The negated test also sends NaN to 0, so lround only sees values strictly between 0 and 1. For
// example, 0.5 gives 127.5, which rounds to 128.
uint8_t toByte(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 255;
  return static_cast<uint8_t>(std::lround(v * 255.0f));
}

Image::Image(int w, int h, Color fill) : width(std::max(0, w)), height(std::max(0, h)) {
  rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) set(x, y, fill);
}

void Image::set(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  uint8_t* p =
      &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
  p[0] = toByte(c.r);
  p[1] = toByte(c.g);
  p[2] = toByte(c.b);
  p[3] = toByte(c.a);
}

Color Image::get(int x, int y) const {
  // This must precede the clamps: with a width of 0 the upper bound would be -1, below the lower
  // one.
  if (empty()) return Color(0.0f);
  x = std::clamp(x, 0, width - 1);
  y = std::clamp(y, 0, height - 1);
  const uint8_t* p =
      &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
  return Color(p[0], p[1], p[2], p[3]) / 255.0f;
}

Texture::Texture(std::string name, int width, int height, Generator generate)
    : name_(std::move(name)),
      id_(nextResourceId++),
      width_(std::max(1, width)),
      height_(std::max(1, height)),
      generate_(std::move(generate)) {}

// Without a generator the pixels stay white, Image's default fill. The flag is set last, so a
// generator that throws leaves the texture ungenerated and the next request tries again.
void Texture::generate() {
  if (generated_) return;
  image_ = Image(width_, height_);
  if (generate_) generate_(image_);
  // A generator that resized the image by mistake still leaves a texture of the stated size.
  if (image_.width != width_ || image_.height != height_)
    image_ = Image(width_, height_, Color(1, 0, 1, 1));
  generated_ = true;
}

const Image& Texture::image() {
  generate();
  return image_;
}

// The generator is kept for rebuilding. References obtained from image() now see an empty image.
void Texture::releasePixels() {
  image_ = Image();
  generated_ = false;
}

MeshData::MeshData() : id(nextResourceId++) {}

void MeshData::addBox(Vec3 center, Vec3 size, Vec4 color) {
  Mat4 m = glm::translate(Mat4(1.0f), center);
  m = glm::scale(m, size);
  addBox(m, color);
}

void MeshData::addBox(const Mat4& transform, Vec4 color) {
  // The inverse transpose keeps normals perpendicular to their faces under uneven scaling. It
  // needs an invertible transform, so no axis may have size zero.
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
  // Each face: normal, and two axes spanning it so that u x v = normal (counter-clockwise outside).
  static const Vec3 faces[6][3] = {
      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
  };
  for (const auto& f : faces) {
    // Faces share no vertices because their normals differ. A box adds 24 vertices and 36 indices,
    // and base offsets the indices past whatever the mesh already holds.
    const uint32_t base = static_cast<uint32_t>(vertices.size());
    const Vec3 n = f[0], u = f[1], v = f[2];
    const Vec2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const Vec2& c : corners) {
      // On the +x face, corner (0, 0) becomes (0.5, -0.5, 0.5) before the transform.
      const Vec3 local = n * 0.5f + u * (c.x - 0.5f) + v * (c.y - 0.5f);
      Vertex vert;
      vert.position = Vec3(transform * Vec4(local, 1.0f));
      vert.normal = glm::normalize(normalMatrix * n);
      // Corner y grows upwards but image rows run from the top, so v is flipped.
      vert.uv = Vec2(c.x, 1.0f - c.y);
      vert.color = color;
      vertices.push_back(vert);
    }
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
  }
}

MeshData makeUnitMesh(MeshKind kind) {
  MeshData m;
  switch (kind) {
    case MeshKind::Box:
    case MeshKind::Custom:
      m.addBox(Vec3(0.0f), Vec3(1.0f));
      break;
    case MeshKind::Plane: {
      const Vec3 p[4] = {{-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {-0.5f, 0, -0.5f}};
      const Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
      for (int i = 0; i < 4; ++i) m.vertices.push_back({p[i], {0, 1, 0}, uv[i], Vec4(1.0f)});
      m.indices = {0, 1, 2, 0, 2, 3};
      break;
    }
    case MeshKind::Sphere: {
      const int rings = 24, segments = 40;
      for (int r = 0; r <= rings; ++r) {
        const float v = static_cast<float>(r) / rings;
        const float theta = v * kPi;
        // The last column repeats the first one's positions with u = 1; sharing them would squeeze
        // the whole texture backwards into the final segment.
        for (int s = 0; s <= segments; ++s) {
          const float u = static_cast<float>(s) / segments;
          const float phi = u * 2.0f * kPi;
          const Vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta),
                       -std::sin(theta) * std::sin(phi));
          m.vertices.push_back({n * 0.5f, n, {u, v}, Vec4(1.0f)});
        }
      }
      for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
          // A row holds 41 vertices, so ring 1, segment 2 gives a = 43 and b = 84, the vertex one
          // ring below.
          const uint32_t a = static_cast<uint32_t>(r * (segments + 1) + s);
          const uint32_t b = a + static_cast<uint32_t>(segments + 1);
          for (uint32_t i : {a, b, a + 1, a + 1, b, b + 1}) m.indices.push_back(i);
        }
      break;
    }
    case MeshKind::Cylinder: {
      const int segments = 24;
      for (int s = 0; s <= segments; ++s) {
        const float u = static_cast<float>(s) / segments;
        const float phi = u * 2.0f * kPi;
        const Vec3 n(std::cos(phi), 0.0f, -std::sin(phi));
        // Vertices go in bottom, top pairs, so bottoms have even indices and the next pair starts
        // at a + 2.
        m.vertices.push_back({n * 0.5f + Vec3(0, -0.5f, 0), n, {u, 1}, Vec4(1.0f)});
        m.vertices.push_back({n * 0.5f + Vec3(0, 0.5f, 0), n, {u, 0}, Vec4(1.0f)});
      }
      for (int s = 0; s < segments; ++s) {
        const uint32_t a = static_cast<uint32_t>(s * 2);
        for (uint32_t i : {a, a + 2, a + 1, a + 1, a + 2, a + 3}) m.indices.push_back(i);
      }
      for (int cap = 0; cap < 2; ++cap) {
        const float y = cap ? 0.5f : -0.5f;
        const Vec3 n(0, cap ? 1.0f : -1.0f, 0);
        // Caps need their own vertices, since their normals point along y. The sides use 50, so
        // the centres land at 50 and 76.
        const uint32_t centre = static_cast<uint32_t>(m.vertices.size());
        m.vertices.push_back({Vec3(0, y, 0), n, {0.5f, 0.5f}, Vec4(1.0f)});
        for (int s = 0; s <= segments; ++s) {
          const float phi = static_cast<float>(s) / segments * 2.0f * kPi;
          const Vec3 p(std::cos(phi) * 0.5f, y, -std::sin(phi) * 0.5f);
          m.vertices.push_back({p, n, {0.5f + p.x, 0.5f + p.z}, Vec4(1.0f)});
        }
        for (int s = 0; s < segments; ++s) {
          const uint32_t a = centre + 1 + static_cast<uint32_t>(s);
          if (cap) {
            for (uint32_t i : {centre, a, a + 1}) m.indices.push_back(i);
          } else {
            // The bottom is seen from below, so its order is reversed to stay counter-clockwise
            // from outside.
            for (uint32_t i : {centre, a + 1, a}) m.indices.push_back(i);
          }
        }
      }
      break;
    }
  }
  return m;
}

// ---- Particles ----

void ParticleEmitter::onEnable() {
  particles_.clear();
  carry_ = 0.0f;
  emittedAny_ = false;
  // Seeding from the object id makes each enable start from the same draws.
  random_.seed(gameObject().id() * 7919u + 17u);
  emit(burst);
}

void ParticleEmitter::emit(int count) {
  const Vec3 origin = worldSpace ? transform().position() : Vec3(0.0f);
  // Particles beyond maxParticles are dropped, not postponed.
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
    Particle p;
    p.position =
        origin + Vec3(random_.range(-emitBox.x, emitBox.x), random_.range(-emitBox.y, emitBox.y),
                      random_.range(-emitBox.z, emitBox.z));
    p.velocity = velocity + Vec3(random_.range(-velocityJitter.x, velocityJitter.x),
                                 random_.range(-velocityJitter.y, velocityJitter.y),
                                 random_.range(-velocityJitter.z, velocityJitter.z));
    // A lifetime of 1 with jitter 0.3 gives 0.7 to 1 second. The floor keeps life positive for a
    // zero lifetime or a jitter above 1.
    p.life = std::max(0.01f, lifetime * (1.0f - lifetimeJitter * random_.value()));
    particles_.push_back(p);
    emittedAny_ = true;
  }
}

void ParticleEmitter::update() {
  const float dt = engine().clock().deltaTime();
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity += gravity * dt;
    // Drag 5 with a 0.3 second step would give a factor of -0.5 and reverse the motion; the clamp
    // stops the particle instead.
    if (drag > 0.0f) p.velocity *= std::max(0.0f, 1.0f - drag * dt);
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
  if (rate > 0.0f) {
    // Fractions carry over between frames: 1.5 particles per frame emits 1, then 2. Emitting after
    // the ageing loop leaves new particles at age 0 until the next update.
    carry_ += rate * dt;
    const int n = static_cast<int>(carry_);
    carry_ -= static_cast<float>(n);
    emit(n);
  }
  // Requiring an earlier emission keeps an emitter that has not yet produced anything from
  // removing its object.
  if (destroyWhenDone && rate <= 0.0f && emittedAny_ && particles_.empty())
    scene().destroy(gameObject());
}

// ---- Drawn poses ----

Mat4 renderMatrix(const GameObject& object, float alpha) {
  const Transform& t = object.transform();
  Mat4 m(1.0f);
  const auto* rb = object.getComponent<Rigidbody>();
  // An explicit shown pose wins over interpolation. Both are world poses, so they skip the parent
  // chain and take the world scale.
  if (rb && rb->showPose) {
    m = glm::translate(Mat4(1.0f), rb->shownPosition) * glm::mat4_cast(rb->shownRotation);
    return glm::scale(m, t.lossyScale());
  }
  if (rb && rb->interpolate && rb->inWorld()) {
    m = glm::translate(Mat4(1.0f), rb->renderPosition(alpha)) *
        glm::mat4_cast(rb->renderRotation(alpha));
    m = glm::scale(m, t.lossyScale());
    return m;
  }
  Mat4 local = glm::translate(Mat4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation());
  local = glm::scale(local, t.localScale());
  // Passing the same alpha upwards keeps children attached to an interpolated parent's drawn pose.
  if (const Transform* parent = t.parent())
    return renderMatrix(parent->gameObject(), alpha) * local;
  return local;
}

}  // namespace tv
