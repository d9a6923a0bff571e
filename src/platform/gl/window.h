#pragma once
// The game's window: an SDL2 window with an OpenGL context (3.3 core on desktops, ES 3.0 where
// that is what the device has), key events fed to the engine's input, fullscreen on F11 and
// Alt+Enter. Offscreen windows (SDL's offscreen driver) serve screenshots, tests and benchmarks.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace tv {

class Input;

// A finger, or the mouse's left button, in drawable pixels (origin top left).
struct PointerEvent {
  enum class Kind { Down, Up } kind = Kind::Down;
  int64_t source = 0;  // the mouse is 1; each finger has its own id
  glm::vec2 pixel{0.0f};
};

// A face button of a game controller; pad 0 is the first one connected, 1 the second.
struct PadEvent {
  int pad = 0;
  int which = 0;  // 0: A or X, 1: B or Y
  bool down = true;
};

// What the window saw since the last poll besides keys.
struct WindowEvents {
  std::vector<PointerEvent> pointers;
  std::vector<PadEvent> pads;
  std::string typed;  // text typed, UTF-8
  int backspaces = 0;
  bool focusLost = false;
};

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
  // Shows the frame drawn; waits first for the one before it, so at most one frame is queued.
  void swap();
  // Ends a frame drawn offscreen, which is never shown: the same wait as swap().
  void finishFrame();
  // Hands key events to the input (a controller's Start and Back are the back key); false once
  // the window has been asked to close.
  bool pollEvents(Input& input);
  // Touches, clicks, controller buttons and typed text since the last call.
  WindowEvents takeEvents();
  void toggleFullscreen();
  bool fullscreen() const { return fullscreen_; }
  // Keeps the desktop's screen saver off while `on`; the window lets it back when it closes.
  void keepScreenAwake(bool on);
  // Whether the desktop may blank the screen now.
  static bool screenSaverAllowed();

 private:
  Window() = default;
  void* window_ = nullptr;     // SDL_Window
  void* context_ = nullptr;    // SDL_GLContext
  void* frameDone_ = nullptr;  // GLsync: the last swapped frame is finished
  static constexpr uint64_t kFrameWaitNs = 1'000'000'000;  // a lost device never hangs the game
  bool gles_ = false;
  bool offscreen_ = false;
  bool fullscreen_ = false;
  bool keptAwake_ = false;
  WindowEvents events_;
  std::vector<int> pads_;  // instance ids of the open controllers, in the order they came
};

}  // namespace tv
