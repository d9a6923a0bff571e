#pragma once
// What the window draws, as plain scene data: textures made by code, materials, meshes, the mesh
// renderer of an object, cameras, the scene's light and sky, and particle emitters. Nothing here
// touches the graphics device; headless runs keep these and draw nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/random.h"
#include "platform/ui.h"

namespace tv {

// Straight (not premultiplied) RGBA, rows from the top.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  Image() = default;
  Image(int w, int h, Color fill = Color(1.0f));
  bool empty() const { return width <= 0 || height <= 0; }
  void set(int x, int y, Color c);
  Color get(int x, int y) const;  // clamped to the edges
};

uint8_t toByte(float v);

// A texture whose pixels a function makes, the first time someone needs them; the loading
// scene makes them ahead, a step at a time.
class Texture {
 public:
  using Generator = std::function<void(Image&)>;
  Texture(std::string name, int width, int height, Generator generate);

  const std::string& name() const { return name_; }
  uint64_t id() const { return id_; }
  int width() const { return width_; }
  int height() const { return height_; }
  bool generated() const { return generated_; }
  // Makes the pixels now if they are not there yet.
  void generate();
  const Image& image();
  // Frees the pixels once the device holds them; image() makes them again if asked.
  void releasePixels();

  bool repeat = true;  // wrap the coordinates instead of clamping them
  bool smooth = true;  // linear filtering with mipmaps; off: nearest texel

 private:
  std::string name_;
  uint64_t id_;
  int width_, height_;
  Generator generate_;
  Image image_;
  bool generated_ = false;
};
using TexturePtr = std::shared_ptr<Texture>;

struct Material {
  Color color{1.0f, 1.0f, 1.0f, 1.0f};  // multiplies the texture
  TexturePtr texture;                   // none: plain colour
  float alpha = 1.0f;        // below 1 the object is drawn blended, after the opaque ones
  bool unlit = false;        // ignores the sun: lines, sky, blobs
  bool doubleSided = false;  // nets and flat cards
  bool depthWrite = true;
  Vec2 uvScale{1.0f, 1.0f};  // repeats of the texture across the mesh
  bool transparent() const { return alpha < 0.999f || color.a < 0.999f || forceBlend; }
  bool forceBlend = false;  // a texture with holes (nets, blobs)
};

struct Vertex {
  Vec3 position{0.0f};
  Vec3 normal{0.0f, 1.0f, 0.0f};
  Vec2 uv{0.0f};
  Vec4 color{1.0f};
};

// Triangles, counter-clockwise seen from outside.
struct MeshData {
  MeshData();
  uint64_t id;
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;

  // Appends a box of that size around the centre, each face with the full texture.
  void addBox(Vec3 center, Vec3 size, Vec4 color = Vec4(1.0f));
  void addBox(const Mat4& transform, Vec4 color = Vec4(1.0f));
};
using MeshPtr = std::shared_ptr<const MeshData>;

// Unit meshes the renderer scales by MeshRenderer::size: a 1 x 1 x 1 box, a sphere of diameter 1,
// a 1 x 1 plane facing up, a cylinder of diameter 1 and height 1 standing on y.
enum class MeshKind { Box, Sphere, Plane, Cylinder, Custom };
MeshData makeUnitMesh(MeshKind kind);

class MeshRenderer : public ComponentT<MeshRenderer> {
 public:
  MeshKind mesh = MeshKind::Box;
  Vec3 size{1.0f};    // scales the unit mesh (custom meshes too)
  Vec3 center{0.0f};  // in the object's frame, as a collider's centre
  Material material;
  MeshPtr customMesh;   // MeshKind::Custom
  int sortOrder = 0;    // among blended objects, lower first
  bool overUi = false;  // drawn after the canvas, over its panels, through the same camera
};

// The view a match camera gives; the renderer draws through the active one with the highest depth.
class Camera : public ComponentT<Camera> {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 400.0f;
  int depth = 0;
  Color background{0.0f, 0.0f, 0.0f, 1.0f};
  bool drawSky = true;
};

// The scene's light and sky, on one object of the scene.
class RenderSettings : public ComponentT<RenderSettings> {
 public:
  Vec3 sunDirection{-0.35f, -0.85f, 0.4f};  // the way the light travels
  Color sunColor{1.0f, 0.96f, 0.88f, 1.0f};
  Color skyLight{0.55f, 0.62f, 0.75f, 1.0f};     // from above
  Color groundLight{0.32f, 0.34f, 0.26f, 1.0f};  // bounced from below
  Color skyTop{0.28f, 0.5f, 0.85f, 1.0f};
  Color skyHorizon{0.78f, 0.87f, 0.96f, 1.0f};
  Color fogColor{0.78f, 0.87f, 0.96f, 1.0f};
  float fogDensity = 0.002f;
  // Every texture the scene's looks use, so the loader can make and upload them ahead.
  std::vector<TexturePtr> textures;
};

// CPU particles drawn as camera-facing soft squares: a burst when the object comes on, a steady
// stream while `rate` is above 0, and the object removed once a burst-only emitter has finished.
class ParticleEmitter : public ComponentT<ParticleEmitter> {
 public:
  int burst = 0;                // particles at once when enabled
  float rate = 0.0f;            // per second while enabled
  float lifetime = 1.0f;        // seconds of a particle
  float lifetimeJitter = 0.3f;  // share of the lifetime drawn at random
  Vec3 emitBox{0.0f};           // half extents of the box they start in, around the object
  Vec3 velocity{0.0f};          // start velocity
  Vec3 velocityJitter{0.0f};    // +- per axis
  Vec3 gravity{0.0f};
  float drag = 0.0f;
  float startSize = 0.2f, endSize = 0.4f;
  Color startColor{1.0f}, endColor{1.0f, 1.0f, 1.0f, 0.0f};
  bool worldSpace = true;        // particles stay where they were born when the object moves
  bool destroyWhenDone = false;  // a one-off effect removes its object after the last particle
  bool streaks = false;          // drawn stretched along their motion (rain)
  int maxParticles = 2000;

  struct Particle {
    Vec3 position{0.0f};
    Vec3 velocity{0.0f};
    float age = 0.0f;
    float life = 1.0f;
  };
  const std::vector<Particle>& particles() const { return particles_; }

  void onEnable() override;
  void update() override;

 private:
  void emit(int count);
  std::vector<Particle> particles_;
  float carry_ = 0.0f;
  bool emittedAny_ = false;
  Random random_{0x5eedULL};
};

// World matrix of an object as drawn: bodies that interpolate are placed between their last two
// physics poses, everything below them follows.
Mat4 renderMatrix(const GameObject& object, float alpha);

}  // namespace tv
