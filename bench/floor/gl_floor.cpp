// What the GL driver alone costs in memory: the game's own window and context, one small texture
// and one textured quad drawn for a few seconds, nothing of the game loaded. Its peak resident
// set is the floor under every figure of the game's own (on a software rasteriser the driver's
// code, its compiler and the frame buffers all live in the process).
//
//   trelvado_gl_floor [SECONDS]   (default 10; SDL_VIDEODRIVER=offscreen needs no display)
//
// Prints the peak and the present resident set, split as the kernel counts it.
#include <epoxy/gl.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gl/shader.h"
#include "platform/gl/window.h"
#include "platform/input.h"

namespace {

constexpr const char* kVertex = R"(
layout(location = 0) in vec2 corner;
out vec2 uv;
void main() {
  uv = corner * 0.5 + 0.5;
  gl_Position = vec4(corner, 0.5, 1.0);
}
)";

constexpr const char* kFragment = R"(
in vec2 uv;
uniform sampler2D picture;
out vec4 colour;
void main() { colour = texture(picture, uv) * vec4(uv, 1.0, 1.0); }
)";

// The lines of /proc/self/status that say how much of the process is resident.
void printMemory() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    for (const char* key : {"VmHWM:", "VmRSS:", "RssAnon:", "RssFile:"})
      if (line.rfind(key, 0) == 0) std::printf("%s\n", line.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  if (!(seconds > 0.0)) {
    std::fprintf(stderr, "usage: trelvado_gl_floor [SECONDS]\n");
    return 2;
  }
  // Opened as the game opens its window for a match; SDL_VIDEODRIVER picks the driver for both.
  tv::WindowOptions options;
  options.title = "GL floor";
  std::string error;
  auto window = tv::Window::open(options, &error);
  if (!window) {
    std::fprintf(stderr, "no window: %s\n", error.c_str());
    return 1;
  }
  const unsigned program =
      tv::buildShaderProgram(window->isGles(), kVertex, kFragment, "floor quad");

  const std::array<float, 8> corners{-1, -1, 1, -1, -1, 1, 1, 1};
  GLuint vao = 0, vbo = 0, texture = 0;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);

  constexpr int kSide = 256;
  std::vector<unsigned char> pixels(static_cast<size_t>(kSide) * kSide * 4);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 7);
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               pixels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glEnable(GL_DEPTH_TEST);

  tv::Input input;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  long frames = 0;
  while (std::chrono::steady_clock::now() < end && window->pollEvents(input)) {
    const glm::ivec2 size = window->drawableSize();
    glViewport(0, 0, size.x, size.y);
    glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(program);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    window->swap();
    ++frames;
  }
  std::printf("frames: %ld at %dx%d\n", frames, options.width, options.height);
  printMemory();
  glDeleteTextures(1, &texture);
  glDeleteBuffers(1, &vbo);
  glDeleteVertexArrays(1, &vao);
  glDeleteProgram(program);
  return 0;
}
