#pragma once
// The game's window: an SDL2 window with an OpenGL context (3.3 core on desktops, ES 3.0 where
// that is what the device has), key events fed to the engine's input, fullscreen on F11 and
// Alt+Enter. Offscreen windows (SDL's offscreen driver) serve screenshots, tests and benchmarks.
#include <memory>
#include <string>

#include <glm/vec2.hpp>

namespace tv {

class Input;

struct WindowOptions {
  std::string title = "Trelvado";
  int width = 1280;
  int height = 720;
  bool offscreen = false;  // no display needed: SDL's offscreen driver on EGL
  bool vsync = true;
  bool resizable = true;
};

class Window {
 public:
  // Null, with the reason in *error, when no window or GL context can be had.
  static std::unique_ptr<Window> open(const WindowOptions& options, std::string* error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Pixels of the drawable surface (more than the window's size on high-DPI screens).
  glm::ivec2 drawableSize() const;
  bool isGles() const { return gles_; }
  bool offscreen() const { return offscreen_; }
  void swap();
  // Hands key events to the input; false once the window has been asked to close.
  bool pollEvents(Input& input);
  void toggleFullscreen();
  bool fullscreen() const { return fullscreen_; }

 private:
  Window() = default;
  void* window_ = nullptr;   // SDL_Window
  void* context_ = nullptr;  // SDL_GLContext
  bool gles_ = false;
  bool offscreen_ = false;
  bool fullscreen_ = false;
};

}  // namespace tv
