#include "app/app_game.h"

#include "platform/audio_sdl.h"

#include <time.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <utility>

#include <stb/stb_image_write.h>

#include "app/cli_options.h"
#include "content/AdsData.h"
#include "content/CustomizeUi.h"
#include "content/GameClips.h"
#include "content/GameLoader.h"
#include "content/LoadingSceneBuild.h"
#include "content/MatchUi.h"
#include "content/Sprites.h"
#include "content/WorldCupUi.h"
#include "match/MainScript.h"
#include "match/MatchLaunch.h"
#include "platform/ads_local.h"
#include "platform/asset_cache.h"
#include "platform/engine.h"
#include "platform/gl/renderer.h"
#include "platform/gl/ui_draw.h"
#include "platform/gl/window.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/script_walk.h"
#include "platform/ui.h"
#include "platform/ui_keyboard.h"
#include "platform/url_opener.h"

namespace tv {

namespace {

double now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Processor seconds this thread has used; on the main thread, since the program started
// (the dynamic linking before main included).
double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Real seconds of background loading per frame: enough to load quickly, little enough that the
// loading label keeps moving.
constexpr double kLoadBudgetPerFrame = 0.012;

}  // namespace

std::string usageText() {
  return "usage: trelvado [--match 1p|2p|cpu] [--size WxH] [--screenshot FILE.png [--frames N]] "
         "[--seconds S] [--verbose]\n"
         "       [--screen NAME] [--script FILE]\n"
         "  --match 1p|2p|cpu   start a match straight after loading (blue against the computer,\n"
         "                      two players, or computer against computer)\n"
         "  --size WxH          window or picture size in pixels (default 1280x720)\n"
         "  --screenshot FILE   draw N frames offscreen (no display needed) and write them as PNG\n"
         "  --frames N          frames before the screenshot, loading included (default 180)\n"
         "  --seconds S         quit after S seconds\n"
         "  --verbose           print the game's log on the terminal too (it always goes to\n"
         "                      trelvado.log in the data folder)\n"
         "  --screen NAME       open a screen after loading: outfits1p, outfits2p, locked, "
         "nogold,\n"
         "                      settings; rain or snow set the weather (with --match);\n"
         "                      onlineVictory, onlineDefeat, rematch, netproblem (staged)\n"
         "  --script FILE       walk the screens by the steps in FILE (press NAME, key KEY,\n"
         "                      wait SECONDS, shot FILE.png, expect NAME); exit 1 at a failed "
         "step\n"
         "  --now TIME          start the device clock at TIME, e.g. 2026-12-24T10:00:00+01:00,\n"
         "                      for the daily and timed rewards (only with TRELVADO_AUTHORING=1)\n"
         "  --server URL        the game server's base address (TRELVADO_SERVER_URL; default\n"
         "                      http://127.0.0.1:8470/, where the game starts its own server)\n"
         "  --worldcup URL      the world cup service's base address (TRELVADO_WORLDCUP_URL;\n"
         "                      default http://127.0.0.1:8470/worldcup/)\n"
         "  --hash-offset N     the request hash window both sides share (TRELVADO_HASH_OFFSET)\n"
         "  --help, -h          this text\n"
         "A window needs a display (DISPLAY or WAYLAND_DISPLAY, or SDL_VIDEODRIVER naming one).\n"
         "exit status: 0 when the game ends normally; 1 when it cannot start or write the\n"
         "screenshot; 2 for a bad command line\n"
         "keys: blue A (keeper), S or D (striker); red L (keeper), J or Enter (striker);\n"
         "      with one button per side any of a side's keys kicks; Escape is the back key "
         "(pause);\n"
         "      menus: 1 one player, 2 two players, 3 computer against computer, 4 penalty,\n"
         "      5 settings; Enter ready/start; M menu and R rematch after or during a match\n"
         "      controllers: the first plays blue, the second red (A/X striker, B/Y keeper);\n"
         "      F11 or Alt+Enter toggles fullscreen\n";
}

namespace {

constexpr int kMinSide = 16, kMaxSide = 8192;

// "1280x720" into its two sides, each within the bounds; false for anything else.
bool parseSize(const std::string& text, int* width, int* height) {
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  uint64_t w = 0, h = 0;
  if (!cli::parseWhole(std::string_view(text).substr(0, x), &w) ||
      !cli::parseWhole(std::string_view(text).substr(x + 1), &h))
    return false;
  if (w < kMinSide || h < kMinSide || w > kMaxSide || h > kMaxSide) return false;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

}  // namespace

bool parseArgs(int argc, char** argv, AppOptions* out, std::string* error) {
  AppOptions o;
  // A development run of the authoring environment, read once here.
  const char* authoring = std::getenv("TRELVADO_AUTHORING");
  o.authoring = authoring && std::string(authoring) == "1";
  cli::ArgReader args(argc, argv);
  bool framesGiven = false;
  auto refuse = [&](std::string message) {
    *error = std::move(message);
    return false;
  };
  std::string settingError;
  if (!OnlineSettings::fromEnvironment(&o.online, &settingError)) return refuse(settingError);
  while (!args.done()) {
    const std::string arg = args.next();
    bool ok = true;
    if (arg == "--help" || arg == "-h") {
      o.help = true;
      *out = o;
      return true;
    }
    if (arg == "--match") {
      int i = 0;
      ok = args.choice(arg, {"1p", "2p", "cpu"}, &i);
      if (ok)
        o.match = i == 0 ? AppMatch::OnePlayer : i == 1 ? AppMatch::TwoPlayers : AppMatch::Cpu;
    } else if (arg == "--size") {
      const std::string wanted = "WIDTHxHEIGHT, each a whole number from " +
                                 std::to_string(kMinSide) + " to " + std::to_string(kMaxSide);
      std::string v;
      ok = args.value(arg, wanted, &v);
      if (ok && !parseSize(v, &o.width, &o.height)) return refuse(cli::badValue(arg, v, wanted));
    } else if (arg == "--screenshot") {
      ok = args.value(arg, "a PNG file to write", &o.screenshot);
      if (ok && o.screenshot.empty()) return refuse(arg + ": needs a file name, not an empty one");
    } else if (arg == "--frames") {
      ok = args.wholeNumber(arg, 1, 1000000, &o.frames);
      framesGiven = true;
    } else if (arg == "--seconds") {
      ok = args.number(arg, 0.0, std::numeric_limits<double>::max(), &o.seconds);
    } else if (arg == "--verbose") {
      o.verbose = true;
    } else if (arg == "--screen") {
      ok = args.value(arg, "a screen name", &o.screen);
    } else if (arg == "--script") {
      ok = args.value(arg, "a file of walk steps", &o.script);
    } else if (arg == "--now") {
      // Moving the player's clock would hand out prizes: only a development run may.
      if (!o.authoring) return refuse(arg + ": only in a development run (TRELVADO_AUTHORING=1)");
      const char* wanted = "a date-time with its offset, e.g. 2026-12-24T10:00:00+01:00";
      std::string v;
      ok = args.value(arg, wanted, &v);
      if (ok) {
        o.now = parseRoundTrip(v);
        if (!o.now) return refuse(cli::badValue(arg, v, wanted));
      }
    } else if (arg == "--server" || arg == "--worldcup" || arg == "--hash-offset") {
      std::string v;
      ok = args.value(arg, arg == "--hash-offset" ? "a whole number" : "an address", &v);
      if (ok) {
        const bool set = arg == "--server"     ? o.online.setServerUrl(arg, v, &settingError)
                         : arg == "--worldcup" ? o.online.setWorldcupUrl(arg, v, &settingError)
                                               : o.online.setHashOffset(arg, v, &settingError);
        if (!set) return refuse(settingError);
      }
    } else {
      return refuse(arg + ": unknown option");
    }
    if (!ok) return refuse(args.error());
  }
  // The frame count only ends a screenshot run; a window runs until it is closed.
  if (framesGiven && o.screenshot.empty()) return refuse(cli::onlyWith("--frames", "--screenshot"));
  // A walk under SDL's offscreen driver draws into its own target at a steady 60 frames a second,
  // so it walks the same on any machine.
  if (const char* driver = std::getenv("SDL_VIDEODRIVER");
      !o.script.empty() && driver && std::string(driver) == "offscreen") {
    o.offscreen = true;
    o.fixedFrameSeconds = 1.0 / 60.0;
  }
  if (!o.screenshot.empty()) {
    o.offscreen = true;
    o.fixedFrameSeconds = 1.0 / 60.0;  // the picture does not depend on the machine's speed
  }
  *out = o;
  return true;
}

const char* const kNoDisplayMessage =
    "no display: set DISPLAY or WAYLAND_DISPLAY, or use --screenshot";

bool displayAvailable() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
    if (const char* v = std::getenv(name); v && *v) return true;
  return false;
}

bool writePng(const Image& image, const std::string& path) {
  if (image.empty()) return false;
  return stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(),
                        image.width * 4) != 0;
}

GameApp::GameApp(AppOptions options, std::unique_ptr<Prefs> prefs)
    : options_(std::move(options)), prefs_(std::move(prefs)) {}

GameApp::~GameApp() {
  // Scenes first: their components may still refer to textures; then GL objects, then the window.
  router_.reset();
  game_.reset();
  loading_.reset();
  load_.reset();
  target_.reset();
  ui_.reset();
  renderer_.reset();
  window_.reset();
}

bool GameApp::loadScript(std::string* error) {
  std::ifstream in(options_.script, std::ios::binary);
  if (!in) {
    *error = "cannot read the script " + options_.script;
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::vector<WalkStep> steps;
  std::string bad;
  if (!parseWalk(text.str(), &steps, &bad)) {
    *error = options_.script + ": " + bad;
    return false;
  }
  // A shot is the picture of the frame drawn last, written where the walk says.
  walker_ = std::make_unique<ScriptWalker>(std::move(steps), [this](const std::string& file) {
    redraw();  // the frame as it stands, whatever the window's buffers hold after a swap
    return saveScreenshot(file);
  });
  return true;
}

bool GameApp::open(std::string* error) {
  // A walk with a bad line stops before any window opens.
  if (!options_.script.empty() && !loadScript(error)) return false;
  openedAt_ = now();
  // The clips are read (or, on a build's first start, synthesised) beside the window's set-up and
  // the loading scene; the game scene's build takes them from there, waiting only if they are
  // not ready yet.
  clipsReady_ = std::async(std::launch::async, [] { gameClips(); });
  // Without a display SDL falls back to an invisible window that nobody can close.
  if (!options_.offscreen && !displayAvailable()) {
    if (error) *error = kNoDisplayMessage;
    return false;
  }
  WindowOptions wo;
  wo.width = options_.width;
  wo.height = options_.height;
  wo.offscreen = options_.offscreen;
  window_ = Window::open(wo, error);
  if (!window_) return false;
  try {
    renderer_ = std::make_unique<Renderer>(window_->isGles());
    ui_ =
        std::make_unique<UiRenderer>(window_->isGles(), loadSpriteAtlas(AssetCache::forProcess()));
    if (options_.offscreen)
      target_ = std::make_unique<RenderTarget>(options_.width, options_.height);
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
  loading_ = std::make_unique<Engine>(std::make_unique<MemoryPrefs>());
  loading_->drawHook = [this] { draw(*loading_); };
  buildLoadingScene(*loading_, *this);
  return true;
}

std::shared_ptr<AsyncOperation> GameApp::loadSceneAsync(int buildIndex) {
  if (buildIndex != kGameSceneBuildIndex) return nullptr;
  if (!load_) {
    // Screenshots and offscreen runs stay silent; a window plays through the sound device (or
    // silently, with a log line, when there is none).
    std::unique_ptr<AudioBackend> audio;
    if (!options_.offscreen && options_.screenshot.empty()) audio = makeSdlAudioBackend();
    game_ = std::make_unique<Engine>(std::move(prefs_), 1, std::move(audio));
    if (options_.authoring) game_->platform = RuntimePlatform::DesktopAuthoring;
    // No ad network is reached from the desktop: the game plays its own adverts.
    const AdsData ads = loadAdsData(assetsDir());
    game_->setAds(
        std::make_unique<LocalAds>(LocalAds::Settings{ads.advertSeconds, ads.skipAfterSeconds}));
    game_->setUrlOpener(std::make_unique<SdlUrlOpener>());
    if (options_.now)
      game_->setWallClock(std::make_unique<SettableWallClock>(*options_.now, &game_->clock()));
    Renderer* r = renderer_.get();
    load_ = std::make_shared<GameSceneLoad>(*game_, [r](Texture& t) { r->upload(t); });
  }
  return load_;
}

glm::ivec2 GameApp::drawSize() const {
  if (target_) return {target_->width(), target_->height()};
  return window_ ? window_->drawableSize() : glm::ivec2(0);
}

void GameApp::draw(Engine& engine) {
  if (target_) target_->bind();
  const glm::ivec2 size = drawSize();
  engine.scene().uiTopSlack = canvasTopSlack(Vec2(size));
  renderer_->drawScene(engine.scene(), engine.clock().interpolationAlpha(), size);
  const TextInput* focused = router_ && &engine == game_.get() ? router_->focused() : nullptr;
  ui_->draw(engine.scene(), size, focused);
  // The figures drawn over their panels stand under a full-screen advert like everything else.
  if (!engine.ads().isShowing()) renderer_->drawOverUi(size);
}

void GameApp::activateGameScene() {
  load_->markActivated();
  inGame_ = true;
  game_->drawHook = [this] { draw(*game_); };
  game_->drawPicture = [this](int width, int height, Image* out) {
    return drawPicture(width, height, out);
  };
  applyOnlineSettings(game_->scene(), options_.online);
  applyWorldCupSettings(game_->scene(), options_.online.worldcupUrl);
  router_ = std::make_unique<PointerRouter>(game_->scene());
  // Phones have no keys to type with: a focused field brings up the keyboard on the canvas.
  auto& keyboard = game_->scene().create("OnScreenKeyboard").addComponent<OnScreenKeyboard>();
  keyboard.router = router_.get();
  router_->onFocus = [&keyboard](TextInput& field) { keyboard.show(field); };
  loading_.reset();  // the loaded scene replaces the loading scene
}

void GameApp::startMatchIfAsked() {
  if (!screenOpened_ && !options_.screen.empty() && game_->clock().realTime() >= 0.25) {
    screenOpened_ = true;
    if (!openScreenForPicture(game_->scene(), options_.screen))
      std::fprintf(stderr, "trelvado: no screen \"%s\"\n", options_.screen.c_str());
  }
  if (matchStarted_ || options_.match == AppMatch::None) return;
  // Start-up applies the stored settings 0.1 s into the scene; the match starts after that.
  if (game_->clock().realTime() < 0.25) return;
  GameObject* mainObj = game_->scene().findIncludingInactive("MainObj");
  MainScript* main = mainObj ? mainObj->getComponent<MainScript>() : nullptr;
  if (!main) return;
  launchMatch(*main, options_.match == AppMatch::OnePlayer    ? MatchMode::OnePlayer
                     : options_.match == AppMatch::TwoPlayers ? MatchMode::TwoPlayers
                                                              : MatchMode::CpuVsCpu);
  matchStarted_ = true;
}

void GameApp::handleWindowEvents(const WindowEvents& events) {
  if (!inGame_ || !router_) return;
  if (events.focusLost) router_->releaseAll();
  const glm::ivec2 size = drawSize();
  game_->scene().uiTopSlack = canvasTopSlack(Vec2(size));
  for (const PointerEvent& p : events.pointers) {
    const Vec2 canvas = windowToCanvas(Vec2(p.pixel.x, p.pixel.y), Vec2(size));
    if (p.kind == PointerEvent::Kind::Down)
      router_->down(p.source, canvas);
    else
      router_->up(p.source, canvas);
  }
  for (const PadEvent& pad : events.pads)
    routeControlPad(game_->scene(), *router_, pad.pad, pad.which, pad.down);
  if (TextInput* field = router_->focused()) {
    for (int i = 0; i < events.backspaces; ++i) field->backspace();
    if (!events.typed.empty()) field->type(events.typed);
  }
}

void GameApp::frame(double realDt) {
  step(realDt);
  // A frame drawn offscreen is never swapped, so nothing else waits for it: without this wait the
  // rasteriser's queue of frames, and its memory, grow for as long as the run lasts.
  if (target_) window_->finishFrame();
}

void GameApp::step(double realDt) {
  if (!inGame_) {
    // Activation allowed during the last frame: that frame still showed the loading scene.
    if (load_ && load_->readyToActivate()) {
      activateGameScene();
    } else {
      loading_->frame(realDt);
      if (load_) load_->advance(kLoadBudgetPerFrame);
      // A routine that stops on an error while loading (of the loading scene, or one the game
      // scene's build started) leaves the load where it is: the game cannot start.
      for (Engine* e : {loading_.get(), game_.get()})
        if (e)
          if (const auto& failed = e->routines().firstFailure()) throw LoadFailed(failed->what);
      return;
    }
  }
  game_->frame(realDt);
  // The match controller asks for the screen to stay on while the game runs.
  if (window_) window_->keepScreenAwake(game_->screenNeverSleeps);
  if (firstGameFrameSeconds_ < 0) {
    firstGameFrameSeconds_ = now() - openedAt_;
    firstGameFrameCpuSeconds_ = threadCpuSeconds();
    char line[200];
    std::snprintf(line, sizeof line,
                  "start: the game scene's first frame %.0f ms after the window opened, %.0f ms "
                  "of the main thread's time since the program started",
                  firstGameFrameSeconds_ * 1000.0, firstGameFrameCpuSeconds_ * 1000.0);
    logLine(line);
  }
  // Keys stand in for the control buttons on screen and go through the same buttons.
  if (router_ && !game_->ads().isShowing())
    routeControlKeys(game_->scene(), game_->input(), *router_);
  startMatchIfAsked();
}

void GameApp::redraw() {
  if (inGame_)
    draw(*game_);
  else if (loading_)
    draw(*loading_);
}

bool GameApp::drawPicture(int width, int height, Image* out) {
  try {
    RenderTarget picture(width, height);
    picture.bind();
    renderer_->drawScene(game_->scene(), game_->clock().interpolationAlpha(), {width, height});
    *out = picture.read();
  } catch (const std::exception& e) {
    logLine(std::string("picture: ") + e.what());
    *out = Image();
  }
  // The next frame draws where this one did.
  if (target_)
    target_->bind();
  else
    RenderTarget::bindScreen();
  return !out->empty();
}

Image GameApp::capture() const {
  if (!target_) return readPixels(drawSize().x, drawSize().y);
  return target_->read();
}

bool GameApp::saveScreenshot(const std::string& path) const { return writePng(capture(), path); }

int GameApp::run() {
  const double start = now();
  double last = start;
  for (int n = 0;; ++n) {
    if (!window_->pollEvents(inGame_ ? game_->input() : loading_->input())) break;
    handleWindowEvents(window_->takeEvents());
    if (inGame_ && game_->quitRequested()) break;
    if (!options_.screenshot.empty() && n >= options_.frames) break;
    if (options_.seconds > 0 && now() - start >= options_.seconds) break;
    const double t = now();
    const double dt = options_.fixedFrameSeconds > 0 ? options_.fixedFrameSeconds : t - last;
    last = t;
    // The walk starts once the menu stands: loading done, the stored settings applied and the
    // settings panel put away (0.4 s into the scene).
    if (walker_ && inGame_ && game_->clock().realTime() >= 0.5) {
      const ScriptWalker::State st = walker_->step(*game_, dt);
      if (st == ScriptWalker::State::Failed) {
        std::fprintf(stderr, "trelvado: %s: %s\n", options_.script.c_str(),
                     walker_->error().c_str());
        return 1;
      }
      if (st == ScriptWalker::State::Done) {
        std::printf("trelvado: %s: walked %zu steps\n", options_.script.c_str(),
                    walker_->log().size());
        break;
      }
    }
    frame(dt);
    if (!target_) window_->swap();
    // The game asks for a frame rate; where vsync does not hold the loop to it, sleep the rest.
    const int fps = inGame_ ? game_->targetFrameRate : 60;
    if (!options_.offscreen && fps > 0) {
      const double spent = now() - t;
      if (spent < 1.0 / fps - 0.002)
        std::this_thread::sleep_for(std::chrono::duration<double>(1.0 / fps - spent - 0.001));
    }
  }
  if (!options_.screenshot.empty()) {
    if (!saveScreenshot(options_.screenshot)) {
      std::fprintf(stderr, "trelvado: cannot write %s\n", options_.screenshot.c_str());
      return 1;
    }
    std::printf("trelvado: wrote %s (%dx%d, %s scene)\n", options_.screenshot.c_str(),
                options_.width, options_.height, inGame_ ? "game" : "loading");
  }
  return 0;
}

}  // namespace tv
