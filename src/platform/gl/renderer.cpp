/*
 * Draws the 3D scene with OpenGL and reads finished pictures back into memory. drawScene() gathers
 * the enabled mesh renderers into items, taking meshes and textures from caches filled on first
 * use, then draws the opaque items, the blended ones and the particles, with the sky before or
 * after the opaque ones. Items marked overUi are only collected there; drawOverUi() draws them
 * later with the light kept from that call, so it must follow while their renderers still exist.
 * state_ remembers what drawItem() last sent and has to be cleared whenever other code has changed
 * the device's state. Everything here needs a current GL context.
 */
#include "platform/gl/renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/gl/shader.h"
#include "platform/gl/texture_upload.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace tv {

namespace {

// Locations 0 to 3 are the ones the mesh upload() sets up, so both must change together. The world
// position is handed on because the fog depends on the distance to the camera.
const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform vec2 uUvScale;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = uNormalMatrix * aNormal;
  vUv = aUv * uUvScale;
  vColor = aColor;
  gl_Position = uViewProj * w;
}
)";

// uSunDir is the way the light travels, hence the minus sign. The sky and ground colours mix by
// the normal's height: straight up gives all sky, sideways half of each, straight down all ground.
// A back face turns its normal round, so both sides of a double-sided mesh are lit properly. Unlit
// items skip the light but not the fog: with uFog 0.01, a point 100 units away keeps about 37% of
// its own colour.
const char* kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform vec4 uColor;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uFogColor;
uniform vec3 uCamPos;
uniform float uFog;
uniform float uUnlit;
out vec4 fragColor;
void main() {
  vec4 base = uColor * vColor * texture(uTex, vUv);
  vec3 c = base.rgb;
  if (uUnlit < 0.5) {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float sun = max(dot(n, -uSunDir), 0.0);
    vec3 hemi = mix(uGround, uSky, n.y * 0.5 + 0.5);
    c = base.rgb * (hemi + uSunColor * sun * 0.8);
  }
  float f = exp(-uFog * length(vWorld - uCamPos));
  fragColor = vec4(mix(uFogColor, c, f), base.a);
}
)";

// At the far plane: drawn after the opaque objects with the depth test, it shades only the pixels
// nothing covers.
const char* kSkyVertex = R"(
layout(location = 0) in vec2 aPos;
out vec2 vNdc;
void main() {
  vNdc = aPos;
  gl_Position = vec4(aPos, 1.0, 1.0);
}
)";

// Takes the pixel's point on the near and on the far plane back into the world; the line between
// them is the view direction. Its y is the sine of the height angle, so the top colour is reached
// at 0.55, about 33 degrees above the horizon.
const char* kSkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uTop;
uniform vec3 uHorizon;
out vec4 fragColor;
void main() {
  vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
  vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
  float up = clamp(dir.y, -1.0, 1.0);
  vec3 c = mix(uHorizon, uTop, smoothstep(0.0, 0.55, up));
  c = mix(c, uHorizon * 0.8, smoothstep(0.0, -0.3, up));
  fragColor = vec4(c, 1.0);
}
)";

const char* kParticleVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Draws a soft round dot without a texture: the middle of the quad has r 0, the colour is full up
// to 0.35 and gone at 1.0, so the corners, at about 1.41, stay clear.
const char* kParticleFragment = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
  float r = length(vUv * 2.0 - 1.0);
  fragColor = vec4(vColor.rgb, vColor.a * (1.0 - smoothstep(0.35, 1.0, r)));
}
)";

// The first active object with settings wins. When there is none, *out is left alone, so the
// caller's defaults stay in force.
GameObject* findSettingsObject(Scene& scene, RenderSettings** out) {
  for (const auto& o : scene.objects()) {
    if (!o->activeInHierarchy() || o->destroyed()) continue;
    if (auto* rs = o->getComponent<RenderSettings>()) {
      *out = rs;
      return o.get();
    }
  }
  return nullptr;
}

}  // namespace

// ---- Render target ----

RenderTarget::RenderTarget(int width, int height)
    : width_(std::max(1, width)), height_(std::max(1, height)) {
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glGenRenderbuffers(1, &color_);
  glBindRenderbuffer(GL_RENDERBUFFER, color_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width_, height_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  // Asked while the target is still bound, since the check is about the bound framebuffer; after
  // the next line it would describe the screen.
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE)
    throw std::runtime_error("offscreen render target is not complete");
}

RenderTarget::~RenderTarget() {
  glDeleteFramebuffers(1, &fbo_);
  glDeleteRenderbuffers(1, &color_);
  glDeleteRenderbuffers(1, &depth_);
}

void RenderTarget::bind() { glBindFramebuffer(GL_FRAMEBUFFER, fbo_); }

void RenderTarget::bindScreen() { glBindFramebuffer(GL_FRAMEBUFFER, 0); }

// Leaves this target bound, so whoever draws to the screen next has to call bindScreen() first.
Image RenderTarget::read() const {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  return readPixels(width_, height_);
}

// Reads whichever framebuffer is bound. GL delivers the bottom row first and the image wants the
// top row first, so the rows are copied in reverse: with height 3, row 0 of the image comes from
// row 2 of the buffer.
Image readPixels(int width, int height) {
  Image img(width, height);
  std::vector<uint8_t> rows(img.rgba.size());
  // Rows must follow one another without padding, as the stride of width * 4 below counts on it.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  {
    DriverCall driver;
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  }
  const size_t stride = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y)
    std::copy_n(&rows[static_cast<size_t>(height - 1 - y) * stride], stride,
                &img.rgba[static_cast<size_t>(y) * stride]);
  for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;  // the screen is opaque
  return img;
}

// ---- Renderer ----

struct Renderer::Item {
  // Borrowed from the scene, like the mesh below from the renderer's own caches: an item owns
  // nothing and must not outlive either.
  const MeshRenderer* renderer;
  Mat4 model;
  float distance;  // opaque: to the farthest corner of its bounds; blended: to its origin
  unsigned texture;
  const GpuMesh* mesh;
};

Renderer::Renderer(bool gles) : gles_(gles) {
  lit_ = buildShaderProgram(gles, kLitVertex, kLitFragment, "lit");
  sky_ = buildShaderProgram(gles, kSkyVertex, kSkyFragment, "sky");
  particle_ = buildShaderProgram(gles, kParticleVertex, kParticleFragment, "particle");
  // The names fill the fields of litU_ by position, so their order must match the order in which
  // the struct declares them.
  litU_ = {glGetUniformLocation(lit_, "uModel"),        glGetUniformLocation(lit_, "uViewProj"),
           glGetUniformLocation(lit_, "uNormalMatrix"), glGetUniformLocation(lit_, "uUvScale"),
           glGetUniformLocation(lit_, "uTex"),          glGetUniformLocation(lit_, "uColor"),
           glGetUniformLocation(lit_, "uSunDir"),       glGetUniformLocation(lit_, "uSunColor"),
           glGetUniformLocation(lit_, "uSky"),          glGetUniformLocation(lit_, "uGround"),
           glGetUniformLocation(lit_, "uFogColor"),     glGetUniformLocation(lit_, "uCamPos"),
           glGetUniformLocation(lit_, "uFog"),          glGetUniformLocation(lit_, "uUnlit")};

  skyU_ = {glGetUniformLocation(sky_, "uInvViewProj"), glGetUniformLocation(sky_, "uTop"),
           glGetUniformLocation(sky_, "uHorizon")};
  particleViewProj_ = glGetUniformLocation(particle_, "uViewProj");

  // This order fixes the indices meshFor() returns: 0 box, 1 sphere, 2 plane, 3 cylinder.
  const MeshKind kinds[4] = {MeshKind::Box, MeshKind::Sphere, MeshKind::Plane, MeshKind::Cylinder};
  for (int i = 0; i < 4; ++i) builtin_[i] = upload(makeUnitMesh(kinds[i]));

  // One triangle that covers the screen.
  const float tri[6] = {-1.0f, -1.0f, 3.0f, -1.0f, -1.0f, 3.0f};
  // The long edge runs from (3, -1) to (-1, 3) and passes exactly through the corner (1, 1), so
  // the whole square from -1 to 1 is covered.
  GLuint vbo = 0;
  glGenVertexArrays(1, &skyVao_);
  glBindVertexArray(skyVao_);
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof tri, tri, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);

  glGenVertexArrays(1, &particleVao_);
  glBindVertexArray(particleVao_);
  glGenBuffers(1, &particleVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  // Nine floats a vertex: three of position, two of uv and four of colour, starting at bytes 0, 12
  // and 20. drawParticles() writes them in this order and divides by the same nine.
  const GLsizei stride = 9 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, bufferOffset(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, bufferOffset(5 * sizeof(float)));
  glBindVertexArray(0);

  // Stands in for a missing texture: the shader multiplies by it, and white leaves the colour as
  // it is, so plain materials need no shader of their own.
  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

Renderer::~Renderer() {
  auto drop = [](GpuMesh& m) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  };
  for (GpuMesh& m : builtin_) drop(m);
  for (auto& [id, m] : custom_) drop(m);
  for (auto& [id, t] : textures_) glDeleteTextures(1, &t.id);
  glDeleteTextures(1, &white_);
  glDeleteProgram(lit_);
  glDeleteProgram(sky_);
  glDeleteProgram(particle_);
}

Renderer::GpuMesh Renderer::upload(const MeshData& mesh) {
  GpuMesh g;
  glGenVertexArrays(1, &g.vao);
  glBindVertexArray(g.vao);
  glGenBuffers(1, &g.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(Vertex)),
               mesh.vertices.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &g.ibo);
  // The vertex array records this binding, so it must be bound at this point; drawItem() then
  // binds only the array and gets its indices too.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)), mesh.indices.data(),
               GL_STATIC_DRAW);
  const GLsizei stride = sizeof(Vertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, bufferOffset(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, bufferOffset(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, bufferOffset(offsetof(Vertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, bufferOffset(offsetof(Vertex, color)));
  glBindVertexArray(0);
  g.count = static_cast<int>(mesh.indices.size());
  // The bounds let farthestDistance() sort the opaque items. They start from the first vertex,
  // which an empty mesh does not have.
  if (!mesh.vertices.empty()) {
    g.lo = g.hi = mesh.vertices.front().position;
    for (const Vertex& v : mesh.vertices) {
      g.lo = glm::min(g.lo, v.position);
      g.hi = glm::max(g.hi, v.position);
    }
  }
  return g;
}

// A custom mesh is uploaded once and then found by its id, so later changes to its data under the
// same id are not drawn. A renderer marked Custom without a mesh falls through to the box.
const Renderer::GpuMesh& Renderer::meshFor(const MeshRenderer& r) {
  if (r.mesh == MeshKind::Custom && r.customMesh) {
    auto it = custom_.find(r.customMesh->id);
    if (it == custom_.end()) it = custom_.emplace(r.customMesh->id, upload(*r.customMesh)).first;
    return it->second;
  }
  switch (r.mesh) {
    case MeshKind::Sphere:
      return builtin_[1];
    case MeshKind::Plane:
      return builtin_[2];
    case MeshKind::Cylinder:
      return builtin_[3];
    default:
      return builtin_[0];
  }
}

void Renderer::upload(Texture& texture) {
  auto it = textures_.find(texture.id());
  // A known id returns at once. The pixels were released after the first upload, and changes made
  // to smooth or repeat since then have no effect.
  if (it != textures_.end()) return;
  const Image& img = texture.image();
  GpuTexture g;
  glGenTextures(1, &g.id);
  glBindTexture(GL_TEXTURE_2D, g.id);
  uploadRgba(img, texture.smooth);
  texture.releasePixels();  // the device has them; a texture drawn again never reads them
  const GLint wrap = texture.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  // The smooth filter reads mipmap levels, so it goes with the same flag that uploadRgba() was
  // given above.
  if (texture.smooth) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  } else {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  textures_.emplace(texture.id(), g);
}

bool Renderer::uploaded(const Texture& texture) const { return textures_.count(texture.id()) != 0; }

unsigned Renderer::textureFor(const TexturePtr& texture) {
  if (!texture) return white_;
  upload(*texture);
  return textures_.at(texture->id()).id;
}

// The enabled camera with the highest depth wins, and of equal ones the first in the scene.
// Testing for no best yet lets a camera with a negative depth be chosen too. Null when there is
// none.
GameObject* Renderer::activeCamera(Scene& scene) {
  GameObject* best = nullptr;
  int bestDepth = 0;
  for (const auto& o : scene.objects()) {
    if (!o->activeInHierarchy() || o->destroyed()) continue;
    const auto* cam = o->getComponent<Camera>();
    if (!cam || !cam->enabled()) continue;
    if (!best || cam->depth > bestDepth) {
      best = o.get();
      bestDepth = cam->depth;
    }
  }
  return best;
}

// Built from position and rotation alone, so the camera object's scale has no effect. The last
// scale negates one axis and so reverses the winding of every triangle, which useLit() allows for
// in its front-face setting.
Mat4 Renderer::viewMatrix(const GameObject& camera) {
  const Transform& t = camera.transform();
  const Mat4 world = glm::translate(Mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
  // The game's cameras look along their +z with +x to the right of the picture; GL looks down -z.
  return glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(world);
}

// The field of view is vertical and in degrees; the width follows from the aspect ratio. An object
// without a camera gets 60 degrees and clips at 0.3 and 400, and a height of zero gives aspect 1
// instead of a division by zero.
Mat4 Renderer::projectionMatrix(const GameObject& camera, glm::ivec2 size) {
  const auto* cam = camera.getComponent<Camera>();
  const float fov = cam ? cam->fieldOfView : 60.0f;
  const float nearClip = cam ? cam->nearClip : 0.3f;
  const float farClip = cam ? cam->farClip : 400.0f;
  const float aspect = size.y > 0 ? static_cast<float>(size.x) / static_cast<float>(size.y) : 1.0f;
  return glm::perspective(fov * kDeg2Rad, aspect, nearClip, farClip);
}

namespace {

// How far the farthest corner of the item's bounds (a box in the mesh's frame, taken as the world
// box around it) is from the eye. Sorting by it draws small near things first and puts the wide
// ground, which lies under everything, after what stands on it; on the match view, sorting by the
// nearest corner or by the centre drew the opaque objects about a fifth slower.
float farthestDistance(const Mat4& model, Vec3 lo, Vec3 hi, Vec3 eye) {
  const Vec3 centre = Vec3(model * Vec4((lo + hi) * 0.5f, 1.0f));
  const glm::mat3 axes(model);
  const Vec3 half = (hi - lo) * 0.5f;
  // The world box around the turned box.
  const Vec3 extent =
      glm::abs(axes[0]) * half.x + glm::abs(axes[1]) * half.y + glm::abs(axes[2]) * half.z;
  // Adding the extent to the unsigned offset picks the far side on each axis. A box of half size 1
  // whose centre lies 10 along x has its far corner at (11, 1, 1), about 11.09 away.
  return glm::length(glm::abs(eye - centre) + extent);
}

}  // namespace

void Renderer::drawScene(Scene& scene, float alpha, glm::ivec2 size) {
  stats_ = {};
  // Emptied before the early return below, so a frame without a camera leaves drawOverUi() nothing
  // old to draw.
  overUi_.clear();
  glViewport(0, 0, size.x, size.y);
  RenderSettings defaults;
  RenderSettings* rs = &defaults;
  findSettingsObject(scene, &rs);

  GameObject* camObj = activeCamera(scene);
  const Camera* cam = camObj ? camObj->getComponent<Camera>() : nullptr;
  const Color bg = cam ? cam->background : rs->fogColor;
  glClearColor(bg.r, bg.g, bg.b, 1.0f);
  // glClear obeys the depth mask: if it were still off from an earlier pass, the old depths would
  // survive.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Comes after the clear, so the background shows even without a camera. Past this line cam is
  // not null, because activeCamera() only returns objects that have one.
  if (!camObj || size.x <= 0 || size.y <= 0) return;

  const Mat4 view = viewMatrix(*camObj);
  const Mat4 viewProj = projectionMatrix(*camObj, size) * view;
  const Vec3 camPos = camObj->transform().position();
  state_ = {};
  // With referenceOrder the sky is painted first, under everything, and the opaque items keep the
  // scene's order instead of being sorted.
  if (cam->drawSky && referenceOrder) drawSky(viewProj, *rs, false);

  opaque_.clear();
  blended_.clear();
  for (const auto& o : scene.objects()) {
    if (!o->activeInHierarchy() || o->destroyed()) continue;
    bool any = false;
    Mat4 world(1.0f);
    for (const auto& c : o->components()) {
      const auto* r = dynamic_cast<const MeshRenderer*>(c.get());
      if (!r || !r->enabled()) continue;
      // Worked out once per object, and only when it has an enabled mesh renderer; its other
      // renderers reuse it.
      if (!any) world = renderMatrix(*o, alpha);
      any = true;
      // A vertex is scaled by size first, then moved by center, then placed by the object's
      // matrix, so size does not stretch the offset.
      Mat4 model = glm::translate(world, r->center);
      model = glm::scale(model, r->size);
      const GpuMesh& mesh = meshFor(*r);
      // meshFor() and textureFor() may upload and so bind other objects without telling state_.
      // Both are therefore called while gathering, not between two draws.
      Item item{r, model, 0.0f, textureFor(r->material.texture), &mesh};
      if (r->overUi) {
        item.distance = glm::length(Vec3(model[3]) - camPos);
        overUi_.push_back(item);
      } else if (r->material.transparent()) {
        item.distance = glm::length(Vec3(model[3]) - camPos);
        blended_.push_back(item);
      } else {
        item.distance = farthestDistance(model, mesh.lo, mesh.hi, camPos);
        opaque_.push_back(item);
      }
    }
  }

  overUiLight_ = {viewProj,     camPos,          rs->sunDirection, rs->sunColor,
                  rs->skyLight, rs->groundLight, rs->fogColor,     rs->fogDensity};
  useLit(overUiLight_);

  // Front to back: what is hidden fails the depth test before it is shaded. Equal distances keep
  // the scene's order.
  if (!referenceOrder)
    std::stable_sort(opaque_.begin(), opaque_.end(),
                     [](const Item& a, const Item& b) { return a.distance < b.distance; });
  for (const Item& it : opaque_) drawItem(it);

  // The sky behind everything opaque, before what is blended over it.
  if (cam->drawSky && !referenceOrder) {
    drawSky(viewProj, *rs, true);
    // drawSky() left its own program and vertex array bound and changed the depth mask and
    // culling. The uniforms from useLit() stay with the lit program, so binding it again and
    // clearing state_ is enough.
    glUseProgram(lit_);
    state_ = {};
  }

  // A lower sortOrder is drawn first whatever the distance. Within one order the farthest comes
  // first, so that nearer surfaces blend over it.
  std::stable_sort(blended_.begin(), blended_.end(), [](const Item& a, const Item& b) {
    if (a.renderer->sortOrder != b.renderer->sortOrder)
      return a.renderer->sortOrder < b.renderer->sortOrder;
    return a.distance > b.distance;
  });
  glEnable(GL_BLEND);
  // Alpha has its own factors so that an opaque picture stays opaque: source 0.5 over 1.0 gives
  // 0.5 + 1.0 * 0.5 = 1.0.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  for (const Item& it : blended_) drawItem(it);

  drawParticles(scene, view, viewProj);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

// Sets the state and uniforms that all lit items share; what differs between items is left to
// drawItem(). It does not touch state_, so callers clear that themselves.
void Renderer::useLit(const LitSetting& l) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // the view mirrors x (see viewMatrix), so outward faces turn clockwise
  glDisable(GL_BLEND);
  glUseProgram(lit_);
  const LitSetting& rs = l;
  glUniformMatrix4fv(litU_.viewProj, 1, GL_FALSE, glm::value_ptr(l.viewProj));
  // The direction must not be zero, since a zero vector cannot be normalized.
  const Vec3 sun = glm::normalize(rs.sunDirection);
  glUniform3fv(litU_.sunDir, 1, glm::value_ptr(sun));
  glUniform3f(litU_.sunColor, rs.sunColor.r, rs.sunColor.g, rs.sunColor.b);
  glUniform3f(litU_.sky, rs.skyLight.r, rs.skyLight.g, rs.skyLight.b);
  glUniform3f(litU_.ground, rs.groundLight.r, rs.groundLight.g, rs.groundLight.b);
  glUniform3f(litU_.fogColor, rs.fogColor.r, rs.fogColor.g, rs.fogColor.b);
  glUniform3fv(litU_.camPos, 1, glm::value_ptr(l.camPos));
  glUniform1f(litU_.fog, rs.fogDensity);
  glUniform1i(litU_.tex, 0);
  glActiveTexture(GL_TEXTURE0);
}

void Renderer::drawOverUi(glm::ivec2 size) {
  // Returns before the depth clear, so the depths of the scene stay when there is nothing to draw
  // over the canvas.
  if (overUi_.empty()) return;
  glViewport(0, 0, size.x, size.y);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);  // over the canvas, in front of the whole 3D picture
  state_ = {};
  useLit(overUiLight_);
  std::stable_sort(overUi_.begin(), overUi_.end(),
                   [](const Item& a, const Item& b) { return a.distance < b.distance; });
  for (const Item& it : overUi_) drawItem(it);
  glBindVertexArray(0);
}

void Renderer::drawItem(const Item& item) {
  const MeshRenderer& r = *item.renderer;
  const Material& m = r.material;
  // Only what differs from the item before is sent to the device.
  DrawState& s = state_;
  const int cull = m.doubleSided ? 0 : 1;
  if (cull != s.cull) {
    if (cull)
      glEnable(GL_CULL_FACE);
    else
      glDisable(GL_CULL_FACE);
    s.cull = cull;
  }
  // Opaque items write depth in any case. Transparent ones do so only if the material asks, as
  // they would otherwise hide blended things drawn after them that lie behind.
  const int depthWrite = m.transparent() && !m.depthWrite ? 0 : 1;
  if (depthWrite != s.depthWrite) {
    glDepthMask(depthWrite ? GL_TRUE : GL_FALSE);
    s.depthWrite = depthWrite;
  }
  glUniformMatrix4fv(litU_.model, 1, GL_FALSE, glm::value_ptr(item.model));
  // The inverse transpose keeps normals upright on unevenly scaled meshes: under a scale of (2, 1,
  // 1) the normal (1, 1, 0) becomes (0.5, 1, 0), still at right angles to the stretched surface. A
  // size of zero on any axis has no inverse.
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(item.model)));
  glUniformMatrix3fv(litU_.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
  if (m.uvScale != s.uvScale) {
    glUniform2f(litU_.uvScale, m.uvScale.x, m.uvScale.y);
    s.uvScale = m.uvScale;
  }
  const Vec4 color(m.color.r, m.color.g, m.color.b, m.color.a * m.alpha);
  if (color != s.color) {
    glUniform4f(litU_.color, color.r, color.g, color.b, color.a);
    s.color = color;
  }
  const int unlit = m.unlit ? 1 : 0;
  if (unlit != s.unlit) {
    glUniform1f(litU_.unlit, static_cast<float>(unlit));
    s.unlit = unlit;
  }
  if (item.texture != s.texture) {
    glBindTexture(GL_TEXTURE_2D, item.texture);
    s.texture = item.texture;
  }
  if (item.mesh->vao != s.vao) {
    glBindVertexArray(item.mesh->vao);
    s.vao = item.mesh->vao;
  }
  {
    DriverCall driver;
    glDrawElements(GL_TRIANGLES, item.mesh->count, GL_UNSIGNED_INT, nullptr);
  }
  ++stats_.drawCalls;
}

void Renderer::drawSky(const Mat4& viewProj, const RenderSettings& rs, bool behind) {
  if (behind) {
    glEnable(GL_DEPTH_TEST);
    // The sky lies at depth 1.0, the value the clear leaves, so it needs less-or-equal; a strict
    // less would reject it everywhere.
    glDepthFunc(GL_LEQUAL);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glUseProgram(sky_);
  const Mat4 inv = glm::inverse(viewProj);
  glUniformMatrix4fv(skyU_.invViewProj, 1, GL_FALSE, glm::value_ptr(inv));
  glUniform3f(skyU_.top, rs.skyTop.r, rs.skyTop.g, rs.skyTop.b);
  glUniform3f(skyU_.horizon, rs.skyHorizon.r, rs.skyHorizon.g, rs.skyHorizon.b);
  glBindVertexArray(skyVao_);
  {
    DriverCall driver;
    glDrawArrays(GL_TRIANGLES, 0, 3);
  }
  ++stats_.drawCalls;
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
}

// Builds the quads of all emitters in world space on the CPU and draws them in one call. They are
// not sorted, so they blend in the order of the scene and of each emitter's list.
void Renderer::drawParticles(Scene& scene, const Mat4& view, const Mat4& viewProj) {
  particleScratch_.clear();
  // The camera's right and up in the world, from the rows of the view matrix.
  const Vec3 right(view[0][0], view[1][0], view[2][0]);
  const Vec3 up(view[0][1], view[1][1], view[2][1]);
  for (const auto& o : scene.objects()) {
    if (!o->activeInHierarchy() || o->destroyed()) continue;
    const auto* e = o->getComponent<ParticleEmitter>();
    if (!e || !e->enabled() || e->particles().empty()) continue;
    // Particles not in world space follow the emitter's position only; its rotation and scale are
    // not applied.
    const Vec3 offset = e->worldSpace ? Vec3(0.0f) : o->transform().position();
    for (const ParticleEmitter::Particle& p : e->particles()) {
      const float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
      // Halved because ax and ay reach from the centre to the edges: a size of 2 gives s = 1 and a
      // quad 2 wide.
      const float s = glm::mix(e->startSize, e->endSize, t) * 0.5f;
      const Color c = glm::mix(e->startColor, e->endColor, t);
      const Vec3 centre = p.position + offset;
      Vec3 ax = right * s, ay = up * s;
      // A streak lies along its velocity and turns its width towards the eye, whose position is
      // the last column of the inverse view. With s = 0.5 it is 8 long and 0.5 wide. A particle
      // that hardly moves has no usable direction and keeps the square facing the camera.
      if (e->streaks && glm::length(p.velocity) > 1e-3f) {
        ay = glm::normalize(p.velocity) * s * 8.0f;
        ax = glm::normalize(glm::cross(ay, centre - Vec3(glm::inverse(view)[3]))) * s * 0.5f;
      }
      const Vec3 corners[4] = {centre - ax - ay, centre + ax - ay, centre + ax + ay,
                               centre - ax + ay};
      const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      // Two triangles share the diagonal from corner 0 to corner 2, which makes six vertices, or
      // 54 floats, for each particle.
      for (int i : {0, 1, 2, 0, 2, 3}) {
        particleScratch_.insert(particleScratch_.end(), {corners[i].x, corners[i].y, corners[i].z,
                                                         uvs[i][0], uvs[i][1], c.r, c.g, c.b, c.a});
      }
      ++stats_.particles;
    }
  }
  if (particleScratch_.empty()) return;
  glEnable(GL_DEPTH_TEST);
  // Depth is tested but not written: solid things hide particles, while particles do not cut holes
  // in one another.
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(particle_);
  glUniformMatrix4fv(particleViewProj_, 1, GL_FALSE, glm::value_ptr(viewProj));
  glBindVertexArray(particleVao_);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  // The whole buffer is replaced on each call, so its size follows the number of live particles.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleScratch_.size() * sizeof(float)),
               particleScratch_.data(), GL_STREAM_DRAW);
  {
    DriverCall driver;
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(particleScratch_.size() / 9));
  }
  ++stats_.drawCalls;
}

}  // namespace tv
