#include "platform/gl/window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>


#include "platform/input.h"
#include "platform/log.h"

namespace tv {

namespace {

bool mapKey(SDL_Keycode code, Key* out) {
  switch (code) {
    case SDLK_ESCAPE: case SDLK_AC_BACK: *out = Key::Escape; return true;
    case SDLK_SPACE: *out = Key::Space; return true;
    case SDLK_RETURN: *out = Key::Return; return true;
    case SDLK_y: *out = Key::Y; return true;
    case SDLK_q: *out = Key::Q; return true;
    case SDLK_w: *out = Key::W; return true;
    case SDLK_a: *out = Key::A; return true;
    case SDLK_l: *out = Key::L; return true;
    case SDLK_s: *out = Key::S; return true;
    case SDLK_k: *out = Key::K; return true;
    case SDLK_UP: *out = Key::Up; return true;
    case SDLK_DOWN: *out = Key::Down; return true;
    case SDLK_LEFT: *out = Key::Left; return true;
    case SDLK_RIGHT: *out = Key::Right; return true;
    default: return false;
  }
}

// Desktop GL first; a device without it gets the ES 3.0 context the same shaders are written for.
SDL_GLContext makeContext(SDL_Window* w, bool* gles) {
  struct Attempt { int profile, major, minor; bool es; };
  const Attempt attempts[] = {{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, false},
                              {SDL_GL_CONTEXT_PROFILE_ES, 3, 0, true}};
  for (const Attempt& a : attempts) {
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

std::unique_ptr<Window> Window::open(const WindowOptions& options, std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<Window> {
    if (error) *error = why + ": " + SDL_GetError();
    return nullptr;
  };
  if (options.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail("cannot start SDL video");

  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (options.offscreen) flags |= SDL_WINDOW_HIDDEN;
  SDL_Window* w = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   options.width, options.height, flags);
  if (!w) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return fail("cannot open a window");
  }
  bool gles = false;
  SDL_GLContext ctx = makeContext(w, &gles);
  if (!ctx) {
    SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return fail("cannot create an OpenGL 3.3 or OpenGL ES 3.0 context");
  }
  std::unique_ptr<Window> out(new Window());
  out->window_ = w;
  out->context_ = ctx;
  out->gles_ = gles;
  out->offscreen_ = options.offscreen;
  SDL_GL_MakeCurrent(w, ctx);
  if (options.vsync && !options.offscreen) {
    // Adaptive sync where the driver has it, plain vsync otherwise.
    if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  } else {
    SDL_GL_SetSwapInterval(0);
  }
  logLine(std::string("window: ") + (gles ? "OpenGL ES " : "OpenGL ") +
          reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
          reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  return out;
}

Window::~Window() {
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

void Window::swap() { SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_)); }

void Window::toggleFullscreen() {
  fullscreen_ = !fullscreen_;
  SDL_SetWindowFullscreen(static_cast<SDL_Window*>(window_), fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool Window::pollEvents(Input& input) {
  bool open = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        open = false;
        break;
      case SDL_KEYDOWN: {
        const SDL_Keycode code = e.key.keysym.sym;
        if (code == SDLK_F11 || (code == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT))) {
          if (!e.key.repeat) toggleFullscreen();
          break;
        }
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
