/*
 * Opens an SDL window with a GL context, paces its frames and turns SDL's events into the game's
 * input. Window::open either returns a window with its context current or cleans up and returns
 * null. pollEvents sends keys straight to Input and gathers pointers, typed text, pad buttons and
 * loss of focus in events_, which takeEvents hands over and empties. swap presents a frame and
 * then lets finishFrame hold the caller back while the device is a frame behind. Positions leave
 * here in drawable pixels, the unit the renderers use.
 */
#include "platform/gl/window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>

#include "platform/input.h"
#include "platform/log.h"

namespace tv {

namespace {

// Returns false and leaves `out` untouched for a key the game does not use. Keycodes follow the
// keyboard layout, so letters match what is printed on the keys and not their place.
bool mapKey(SDL_Keycode code, Key* out) {
  switch (code) {
    case SDLK_ESCAPE:
    // Android's back button arrives as this key.
    case SDLK_AC_BACK:
      *out = Key::Escape;
      return true;
    case SDLK_SPACE:
      *out = Key::Space;
      return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      *out = Key::Return;
      return true;
    case SDLK_y:
      *out = Key::Y;
      return true;
    case SDLK_q:
      *out = Key::Q;
      return true;
    case SDLK_w:
      *out = Key::W;
      return true;
    case SDLK_a:
      *out = Key::A;
      return true;
    case SDLK_d:
      *out = Key::D;
      return true;
    case SDLK_j:
      *out = Key::J;
      return true;
    case SDLK_l:
      *out = Key::L;
      return true;
    case SDLK_s:
      *out = Key::S;
      return true;
    case SDLK_k:
      *out = Key::K;
      return true;
    case SDLK_UP:
      *out = Key::Up;
      return true;
    case SDLK_DOWN:
      *out = Key::Down;
      return true;
    case SDLK_LEFT:
      *out = Key::Left;
      return true;
    case SDLK_RIGHT:
      *out = Key::Right;
      return true;
    case SDLK_1:
    case SDLK_KP_1:
      *out = Key::Num1;
      return true;
    case SDLK_2:
    case SDLK_KP_2:
      *out = Key::Num2;
      return true;
    case SDLK_3:
    case SDLK_KP_3:
      *out = Key::Num3;
      return true;
    case SDLK_4:
    case SDLK_KP_4:
      *out = Key::Num4;
      return true;
    case SDLK_5:
    case SDLK_KP_5:
      *out = Key::Num5;
      return true;
    case SDLK_m:
      *out = Key::M;
      return true;
    case SDLK_r:
      *out = Key::R;
      return true;
    case SDLK_t:
      *out = Key::T;
      return true;
    default:
      return false;
  }
}

// Desktop GL first; a device without it gets the ES 3.0 context the same shaders are written for.
SDL_GLContext makeContext(SDL_Window* w, bool* gles) {
  struct Attempt {
    int profile, major, minor;
    bool es;
  };
  // Tried in order, and the first that succeeds wins, so ES is used just where desktop GL 3.3
  // cannot be had.
  const Attempt attempts[] = {{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, false},
                              {SDL_GL_CONTEXT_PROFILE_ES, 3, 0, true}};
  for (const Attempt& a : attempts) {
    // SDL reads these attributes when it creates the context, so all three are set again for each
    // attempt.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
    if (SDL_GLContext c = SDL_GL_CreateContext(w)) {
      *gles = a.es;
      return c;
    }
  }
  return nullptr;
}

}  // namespace

// On failure returns null and, if `error` is not null, stores the reason there with SDL's own
// message.
std::unique_ptr<Window> Window::open(const WindowOptions& options, std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<Window> {
    if (error) *error = why + ": " + SDL_GetError();
    return nullptr;
  };
  // SDL picks its video driver while the subsystem starts, so the hint has to come first.
  if (options.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    return fail("cannot start SDL video");
  // SDL holds the screen saver off from the start; only the game's own wish should
  // (keepScreenAwake).
  SDL_EnableScreenSaver();
  // Controllers are welcome but not needed.
  if (!options.offscreen && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    logLine(std::string("window: no game controllers: ") + SDL_GetError());

  // The framebuffer's format is chosen with the window, so these must be set before
  // SDL_CreateWindow.
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  // High-DPI windows may have more pixels than points, which is why drawableSize and the
  // conversion in pollEvents exist.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (options.offscreen) flags |= SDL_WINDOW_HIDDEN;
  SDL_Window* w = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
  if (!w) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return fail("cannot open a window");
  }
  bool gles = false;
  SDL_GLContext ctx = makeContext(w, &gles);
  if (!ctx) {
    // No Window object owns these yet, so the failure paths undo the steps by hand.
    SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return fail("cannot create an OpenGL 3.3 or OpenGL ES 3.0 context");
  }
  std::unique_ptr<Window> out(new Window());
  // From here the Window owns both handles, and its destructor frees them.
  out->window_ = w;
  out->context_ = ctx;
  out->gles_ = gles;
  out->offscreen_ = options.offscreen;
  // The swap interval and glGetString below act on the current context.
  SDL_GL_MakeCurrent(w, ctx);
  if (options.vsync && !options.offscreen) {
    // Adaptive sync where the driver has it, plain vsync otherwise.
    if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  } else {
    // Offscreen there is no display to wait for, so swaps return without vsync.
    SDL_GL_SetSwapInterval(0);
  }
  logLine(std::string("window: ") + (gles ? "OpenGL ES " : "OpenGL ") +
          reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
          reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  return out;
}

// The order matters: the fence belongs to the context and the context was made for the window, so
// they go in that order.
Window::~Window() {
  if (frameDone_) glDeleteSync(static_cast<GLsync>(frameDone_));
  // Gives the screen saver back if this window was holding it off, and does nothing otherwise.
  keepScreenAwake(false);
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
  // SDL video stays up for the next window: shutting it down unloads the GL driver, whose
  // own blocks would then look lost to a leak checker, and the next window would load it again.
}

glm::ivec2 Window::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &w, &h);
  return {w, h};
}

// SDL's setting is shared by the whole process, so keptAwake_ remembers this window's own request
// and repeated calls cost nothing.
void Window::keepScreenAwake(bool on) {
  if (on == keptAwake_) return;
  keptAwake_ = on;
  if (on)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

bool Window::screenSaverAllowed() { return SDL_IsScreenSaverEnabled() == SDL_TRUE; }

void Window::swap() {
  SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
  // Comes after the swap, so that the new fence covers all of this frame's commands.
  finishFrame();
}

void Window::finishFrame() {
  // The frame before this one must be finished before the next is recorded: a software
  // rasteriser that falls behind otherwise queues frame after frame, hundreds of megabytes of
  // them on a busy machine. A device that keeps up never waits here.
  if (frameDone_) {
    // The flush bit makes sure the fence itself reaches the device, or the wait could run its full
    // length. The wait ends after kFrameWaitNs at the latest, and the frame then goes on
    // regardless.
    glClientWaitSync(static_cast<GLsync>(frameDone_), GL_SYNC_FLUSH_COMMANDS_BIT, kFrameWaitNs);
    glDeleteSync(static_cast<GLsync>(frameDone_));
  }
  // Waited for by the next call: at the end of frame 3 the wait is for frame 2, and this fence
  // marks frame 3. The first call finds none and does not wait.
  frameDone_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

void Window::toggleFullscreen() {
  fullscreen_ = !fullscreen_;
  // The desktop kind of fullscreen keeps the display's resolution; 0 returns to a normal window.
  SDL_SetWindowFullscreen(static_cast<SDL_Window*>(window_),
                          fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

WindowEvents Window::takeEvents() {
  WindowEvents out = std::move(events_);
  // Moving copies plain members such as backspaces and focusLost without clearing them, so without
  // this reset they would be reported again.
  events_ = {};
  return out;
}

// Drains the whole queue even after a quit request and then returns false. What it gathers adds up
// over several calls until takeEvents is called.
bool Window::pollEvents(Input& input) {
  bool open = true;
  SDL_Event e;
  SDL_Window* win = static_cast<SDL_Window*>(window_);
  // Mouse positions come in window points; drawing is in drawable pixels (more on high-DPI).
  auto toPixels = [&](int x, int y) {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(win, &ww, &wh);
    const glm::ivec2 d = drawableSize();
    // Scales by drawable over window size: at 1600 x 1200 pixels in an 800 x 600 window, point
    // (100, 50) becomes (200, 100). The lower bound of 1 avoids a division by zero.
    return glm::vec2(static_cast<float>(x) * d.x / std::max(ww, 1),
                     static_cast<float>(y) * d.y / std::max(wh, 1));
  };
  // A pad's slot is its place in pads_, in order of connection; -1 means the controller is not
  // listed.
  auto padSlot = [&](SDL_JoystickID id) {
    auto it = std::find(pads_.begin(), pads_.end(), static_cast<int>(id));
    return it == pads_.end() ? -1 : static_cast<int>(it - pads_.begin());
  };
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        open = false;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // Touches also arrive as mouse clicks; they are taken as fingers below.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        // The mouse is source 1, and presses and releases of the left button alone count.
        events_.pointers.push_back(
            {e.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Kind::Down : PointerEvent::Kind::Up, 1,
             toPixels(e.button.x, e.button.y)});
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERUP: {
        const glm::vec2 d(drawableSize());
        // Folds touch device and finger into one number, the same for down and up so that the two
        // can be paired. The mask keeps it non-negative, and the offset keeps it clear of the
        // mouse's 1.
        const int64_t source = 0x100000 + ((static_cast<int64_t>(e.tfinger.touchId) * 1000003 +
                                            static_cast<int64_t>(e.tfinger.fingerId)) &
                                           0x7fffffff);
        events_.pointers.push_back(
            {e.type == SDL_FINGERDOWN ? PointerEvent::Kind::Down : PointerEvent::Kind::Up, source,
             glm::vec2(e.tfinger.x * d.x, e.tfinger.y * d.y)});
        break;
      }
      case SDL_TEXTINPUT:
        events_.typed += e.text.text;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) events_.focusLost = true;
        break;
      case SDL_CONTROLLERDEVICEADDED:
        // Here `which` is a device index, but in the removal and button events it is an instance
        // id; pads_ therefore stores the instance id.
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
          const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
          // A controller announced twice keeps the slot it has.
          if (padSlot(id) < 0) pads_.push_back(static_cast<int>(id));
          const int slot = padSlot(id);
          logLine(std::string("window: controller ") + SDL_GameControllerName(pad) +
                  (slot >= 0 && slot < 2 ? " is pad " + std::to_string(slot + 1)
                                         : std::string(" is not used")));
        }
        break;
      case SDL_CONTROLLERDEVICEREMOVED: {
        const int slot = padSlot(e.cdevice.which);
        if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(e.cdevice.which))
          SDL_GameControllerClose(pad);
        // Later pads move up a slot: with ids 5 and 7 listed, removing 5 turns 7 from slot 1 into
        // slot 0.
        if (slot >= 0) pads_.erase(pads_.begin() + slot);
        break;
      }
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP: {
        const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
        const int slot = padSlot(e.cbutton.which);
        // The four face buttons make two actions, 0 for A and X and 1 for B and Y, reported with
        // the pad's slot.
        switch (e.cbutton.button) {
          case SDL_CONTROLLER_BUTTON_A:
          case SDL_CONTROLLER_BUTTON_X:
            if (slot >= 0) events_.pads.push_back({slot, 0, down});
            break;
          case SDL_CONTROLLER_BUTTON_B:
          case SDL_CONTROLLER_BUTTON_Y:
            if (slot >= 0) events_.pads.push_back({slot, 1, down});
            break;
          case SDL_CONTROLLER_BUTTON_START:
          case SDL_CONTROLLER_BUTTON_BACK:
            // Start and Back act as Escape from whichever controller sends them, listed in pads_
            // or not.
            if (down)
              input.press(Key::Escape);
            else
              input.release(Key::Escape);
            break;
          default:
            break;
        }
        break;
      }
      case SDL_KEYDOWN: {
        const SDL_Keycode code = e.key.keysym.sym;
        // Handled here and kept from Input, so Alt+Enter does not also press Return. Ignoring
        // repeats stops a held key from flipping the mode back and forth.
        if (code == SDLK_F11 || (code == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT))) {
          if (!e.key.repeat) toggleFullscreen();
          break;
        }
        // Repeats count here, so holding the key goes on deleting, while the press below is sent
        // once per keystroke.
        if (code == SDLK_BACKSPACE) ++events_.backspaces;
        Key k;
        if (!e.key.repeat && mapKey(code, &k)) input.press(k);
        break;
      }
      case SDL_KEYUP: {
        Key k;
        if (mapKey(e.key.keysym.sym, &k)) input.release(k);
        break;
      }
      default:
        break;
    }
  }
  return open;
}

}  // namespace tv
