#pragma once
// Draws a scene through its active camera: sky, lit meshes (opaque, then blended ones back to
// front) and particles; the UI is drawn over it by UiRenderer. Needs a current GL context (3.3 core
// or ES 3.0); the shaders are the same for both but for their first line.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/math.h"
#include "platform/render.h"

namespace tv {

class Scene;
class GameObject;

// An offscreen colour + depth target, for screenshots, tests and benchmarks.
class RenderTarget {
 public:
  RenderTarget(int width, int height);
  ~RenderTarget();
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;
  void bind();
  // Back to drawing on the window.
  static void bindScreen();
  int width() const { return width_; }
  int height() const { return height_; }
  // The pixels, rows from the top.
  Image read() const;

 private:
  int width_, height_;
  unsigned fbo_ = 0, color_ = 0, depth_ = 0;
};

// Reads the bound framebuffer's pixels, rows from the top.
Image readPixels(int width, int height);

struct FrameStats {
  int drawCalls = 0;
  int particles = 0;
};

class Renderer {
 public:
  // Throws std::runtime_error when a shader does not build.
  explicit Renderer(bool gles);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Draws into the bound framebuffer of that size; alpha blends the last two physics poses.
  void drawScene(Scene& scene, float alpha, glm::ivec2 size);
  // After the canvas: the objects drawScene set aside (MeshRenderer::overUi), over everything.
  void drawOverUi(glm::ivec2 size);

  // Makes the texture's pixels (if needed) and puts them on the device.
  void upload(Texture& texture);
  bool uploaded(const Texture& texture) const;

  // The camera the scene is drawn through, and the matrices it gives at that size.
  static GameObject* activeCamera(Scene& scene);
  static Mat4 viewMatrix(const GameObject& camera);
  static Mat4 projectionMatrix(const GameObject& camera, glm::ivec2 size);

  const FrameStats& stats() const { return stats_; }

  // Draws the way the renderer first did: the sky over the whole screen first, then the opaque
  // objects in the scene's order. The same picture, slower; tests compare the two.
  bool referenceOrder = false;

 private:
  struct GpuMesh {
    unsigned vao = 0, vbo = 0, ibo = 0;
    int count = 0;
    Vec3 lo{0.0f}, hi{0.0f};  // bounds of the vertices
  };
  struct GpuTexture {
    unsigned id = 0;
    std::weak_ptr<Texture> source;
  };
  struct Item;

  unsigned buildProgram(const char* vertex, const char* fragment);
  GpuMesh upload(const MeshData& mesh);
  const GpuMesh& meshFor(const MeshRenderer& r);
  unsigned textureFor(const TexturePtr& texture);
  void drawItem(const Item& item);
  struct LitSetting {
    Mat4 viewProj{1.0f};
    Vec3 camPos{0.0f};
    Vec3 sunDirection{0.0f, -1.0f, 0.0f};
    Color sunColor, skyLight, groundLight, fogColor;
    float fogDensity = 0.0f;
  };
  void useLit(const LitSetting& l);
  // behind: at the far plane with the depth test, after the opaque objects.
  void drawSky(const Mat4& viewProj, const RenderSettings& rs, bool behind);
  void drawParticles(Scene& scene, const Mat4& view, const Mat4& viewProj);

  struct LitUniforms {
    int model, viewProj, normalMatrix, uvScale, tex, color, sunDir, sunColor, sky, ground, fogColor,
        camPos, fog, unlit;
  };

  struct SkyUniforms {
    int invViewProj, top, horizon;
  };
  // What the last item drawn left on the device; -1 and ~0u: unknown.
  struct DrawState {
    int cull = -1, depthWrite = -1, unlit = -1;
    Vec2 uvScale{-1.0f};
    Vec4 color{-1.0f};
    unsigned texture = ~0u, vao = ~0u;
  };

  bool gles_;
  LitUniforms litU_{};
  SkyUniforms skyU_{};
  int particleViewProj_ = -1;
  DrawState state_;
  std::vector<Item> opaque_, blended_, overUi_;
  LitSetting overUiLight_;  // the light and view of the last drawScene
  unsigned lit_ = 0, sky_ = 0, particle_ = 0;
  unsigned skyVao_ = 0;
  unsigned particleVao_ = 0, particleVbo_ = 0;
  GpuMesh builtin_[4];
  std::unordered_map<uint64_t, GpuMesh> custom_;
  std::unordered_map<uint64_t, GpuTexture> textures_;
  unsigned white_ = 0;
  FrameStats stats_;
  std::vector<float> particleScratch_;
};

}  // namespace tv
