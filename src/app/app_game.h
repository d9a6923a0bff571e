#pragma once
// The game in its window: the loading scene first, the game scene built behind it and switched
// to at 0.9, the frame loop (fixed 50 Hz physics inside the engine, frames at the display rate,
// drawing between the last two physics states), and screenshots of offscreen runs.
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <glm/vec2.hpp>

#include "online/OnlineSettings.h"
#include "platform/render.h"
#include "platform/sceneload.h"
#include "platform/wallclock.h"

namespace tv {

class Engine;
class Prefs;
class Window;
class Renderer;
class RenderTarget;
class GameSceneLoad;
class UiRenderer;
class PointerRouter;
class ScriptWalker;
struct WindowEvents;

enum class AppMatch { None, OnePlayer, TwoPlayers, Cpu };

// Loading stopped on an error (bad data, a routine of the loading scene that failed): the game
// cannot start. The text is the one line the player is shown.
struct LoadFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct AppOptions {
  int width = 1280;
  int height = 720;
  std::string screenshot;  // a PNG to write after `frames` frames, drawn offscreen
  int frames = 180;
  AppMatch match = AppMatch::None;
  bool offscreen = false;        // no window on a display; implied by a screenshot
  double fixedFrameSeconds = 0;  // > 0: every frame lasts that long (offscreen runs)
  double seconds = 0;            // > 0: quit after that much real time
  bool verbose = false;          // the log's lines on the terminal as well as in its file
  bool help = false;             // print the usage and quit
  std::string screen;            // a screen to open after loading, for pictures
  bool authoring = false;        // a development run: TRELVADO_AUTHORING=1
  std::string script;            // a walk through the screens to run (see platform/script_walk.h)
  std::optional<DateTime> now;   // the device clock starts at this moment (development runs)
  OnlineSettings online;         // the web services: environment, then --server and the others
};

// Reads the command line; false with a message naming the option, the value and what is accepted
// for anything it does not know or cannot use.
bool parseArgs(int argc, char** argv, AppOptions* out, std::string* error);
std::string usageText();
// Whether a window can be shown: a display to draw on, or a video driver chosen on purpose.
bool displayAvailable();
extern const char* const kNoDisplayMessage;

class GameApp : public SceneLoader {
 public:
  GameApp(AppOptions options, std::unique_ptr<Prefs> prefs);
  ~GameApp() override;

  // Opens the window and the renderer and builds the loading scene.
  bool open(std::string* error);
  // Runs until the window closes or the game quits; writes the screenshot if one was asked for.
  int run();
  // One frame of whichever scene runs, drawn; offscreen, it waits for the frame before it, as a
  // window's swap does.
  void frame(double realDt);

  bool inGame() const { return inGame_; }
  Engine& loadingEngine() { return *loading_; }
  Engine* gameEngine() { return game_.get(); }
  GameSceneLoad* load() { return load_.get(); }
  Renderer& renderer() { return *renderer_; }
  UiRenderer& ui() { return *ui_; }
  // Touches on the game scene's widgets; null before the game scene runs.
  PointerRouter* pointers() { return router_.get(); }
  glm::ivec2 drawSize() const;
  // Draws the running scene again without advancing it.
  void redraw();
  // The last frame drawn offscreen.
  Image capture() const;
  bool saveScreenshot(const std::string& path) const;
  // Real seconds from open() to the first frame of the game scene; < 0 before it.
  double secondsToFirstGameFrame() const { return firstGameFrameSeconds_; }
  // Processor seconds of the main thread from the program's start to that frame; < 0 before it.
  double cpuSecondsToFirstGameFrame() const { return firstGameFrameCpuSeconds_; }
  bool matchStarted() const { return matchStarted_; }

  std::shared_ptr<AsyncOperation> loadSceneAsync(int buildIndex) override;

 private:
  // One frame of whichever scene runs, drawn, without waiting for the device.
  void step(double realDt);
  void draw(Engine& engine);
  // The game scene's 3D picture at that size, drawn offscreen (the share button's).
  bool drawPicture(int width, int height, Image* out);
  void activateGameScene();
  void startMatchIfAsked();
  void handleWindowEvents(const WindowEvents& events);
  // Reads the walk file; false with a message naming the file or the bad line.
  bool loadScript(std::string* error);

  AppOptions options_;
  std::unique_ptr<Prefs> prefs_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<UiRenderer> ui_;
  std::unique_ptr<PointerRouter> router_;  // touches and keys on the game scene's widgets
  std::unique_ptr<RenderTarget> target_;
  std::unique_ptr<Engine> loading_;
  std::unique_ptr<Engine> game_;
  std::shared_ptr<GameSceneLoad> load_;
  bool inGame_ = false;
  bool matchStarted_ = false;
  bool screenOpened_ = false;
  std::unique_ptr<ScriptWalker> walker_;
  double openedAt_ = 0;
  double firstGameFrameSeconds_ = -1;
  double firstGameFrameCpuSeconds_ = -1;
  std::future<void> clipsReady_;  // the game's clips, made on a thread of their own
};

// Writes an image as PNG; false when the file cannot be written.
bool writePng(const Image& image, const std::string& path);

}  // namespace tv
