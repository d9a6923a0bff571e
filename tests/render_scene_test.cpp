// What a player sees: the loading scene's label, and the match drawn from the high camera.
// Drawn offscreen through SDL's offscreen driver; skipped where no GL context can be made.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/app_game.h"
#include "content/Forms.h"
#include "content/GameLoader.h"
#include "content/OnlineUi.h"
#include "match/MainScript.h"
#include "platform/ads.h"
#include "platform/component.h"
#include "platform/engine.h"
#include "platform/gl/renderer.h"
#include "platform/gl/window.h"
#include "platform/physics3d.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/ui.h"

using namespace tv;

namespace {

constexpr int kW = 640, kH = 360;

std::unique_ptr<GameApp> openApp(AppMatch match, std::string* why) {
  AppOptions o;
  o.width = kW;
  o.height = kH;
  o.offscreen = true;
  o.match = match;
  auto app = std::make_unique<GameApp>(o, std::make_unique<MemoryPrefs>());
  if (!app->open(why)) return nullptr;
  return app;
}

bool runUntil(GameApp& app, const std::function<bool()>& done, int maxFrames = 2000) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    app.frame(1.0 / 60.0);
  }
  return done();
}

Vec3 rgb(const Image& img, int x, int y) { return Vec3(img.get(x, y)); }
float brightest(Vec3 c) { return std::max({c.r, c.g, c.b}); }
float darkest(Vec3 c) { return std::min({c.r, c.g, c.b}); }

// Colours as the eye tells them apart: the share of each channel, so light and shade matter less.
Vec3 chroma(Vec3 c) { return c / std::max(c.r + c.g + c.b, 1e-3f); }

class LoadingScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    app = openApp(AppMatch::None, &why);
    if (!app) GTEST_SKIP() << "no GL context here: " << why;
  }
  std::unique_ptr<GameApp> app;
};

TEST_F(LoadingScreen, ShowsTheGrowingFractionThenSwitchesAtPointNine) {
  app->frame(1.0 / 60.0);
  app->frame(1.0 / 60.0);
  ASSERT_FALSE(app->inGame());
  GameObject* text = app->loadingEngine().scene().find("loadingText");
  ASSERT_NE(text, nullptr);

  // The label sits at canvas y = -200: white glyph pixels in that band, none in the empty band
  // between it and the title.
  const Image img = app->capture();
  const float scale = canvasScale(Vec2(kW, kH));
  const Vec3 labelPos = text->transform().position();
  const int labelY = static_cast<int>(kH * 0.5f - labelPos.y * scale);
  auto whiteIn = [&](int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = kW / 4; x < kW * 3 / 4; ++x)
        n += glm::all(glm::greaterThan(rgb(img, x, y), Vec3(0.8f)));
    return n;
  };
  EXPECT_GT(whiteIn(labelY - 20, labelY + 20), 80);
  EXPECT_EQ(whiteIn(labelY - 90, labelY - 40), 0);

  std::vector<std::string> shown;
  ASSERT_TRUE(runUntil(*app, [&] {
    if (app->inGame()) return true;
    const std::string t =
        app->loadingEngine().scene().find("loadingText")->getComponent<Label>()->text;
    if (shown.empty() || shown.back() != t) shown.push_back(t);
    return false;
  }));
  // A warm cache builds the scene in a frame or two of the per-frame budget, so all the player
  // may see is one share below the whole before the switch. The load waits at 0.9 when the
  // scene is ready, which reads as the whole.
  ASSERT_GE(shown.size(), 2u) << "a share below the whole shows before the switch";
  int last = -1;
  for (const std::string& t : shown) {
    ASSERT_EQ(t.rfind("LOADING ", 0), 0u) << t;
    ASSERT_EQ(t.back(), '%') << t;
    const int v = std::stoi(t.substr(8));
    EXPECT_GE(v, last) << t;
    EXPECT_LE(v, 100) << t;
    last = v;
  }
  EXPECT_EQ(shown.back(), "LOADING 100%");
  EXPECT_GT(app->load()->stepsRun(), 40) << "data, scene and every texture are separate steps";
}

// The online end panel's figures are drawn over its panel; an advert over the game covers them
// too: the picture is the same with the figures as without them.
TEST(AdvertOverFigures, AnAdvertCoversTheOnlineEndPanelsFigures) {
  AppOptions o;
  o.width = kW;
  o.height = kH;
  o.offscreen = true;
  o.screen = "onlineDefeat";
  auto app = std::make_unique<GameApp>(o, std::make_unique<MemoryPrefs>());
  std::string why;
  if (!app->open(&why)) GTEST_SKIP() << "no GL context here: " << why;
  ASSERT_TRUE(runUntil(*app, [&] { return app->inGame(); }));
  Engine& game = *app->gameEngine();
  for (int i = 0; i < 90; ++i) app->frame(1.0 / 60.0);
  std::vector<GameObject*> figures;
  for (const char* name : {"endDummyBlue1", "endDummyBlue2", "endDummyRed1", "endDummyRed2"})
    if (GameObject* f = game.scene().find(name)) figures.push_back(f);
  ASSERT_EQ(figures.size(), 4u);
  auto picture = [&](bool withFigures) {
    for (GameObject* f : figures) f->setActive(withFigures);
    app->redraw();
    return app->capture();
  };
  ASSERT_NE(picture(true).rgba, picture(false).rgba) << "the figures show on the panel";
  for (GameObject* f : figures) f->setActive(true);
  game.scene().requireIncludingInactive("MainObj").invoke("ShowRewardedAd");
  for (int i = 0; i < 30; ++i) app->frame(1.0 / 60.0);
  ASSERT_TRUE(game.ads().isShowing());
  EXPECT_TRUE(picture(true).rgba == picture(false).rgba) << "a figure shows over the advert";
}

// Something of the loading scene that stops on an error a few frames in.
class BrokenLoadingStep : public ComponentT<BrokenLoadingStep> {
 public:
  void start() override { startRoutine("breaksLater", breaksLater()); }
  Routine breaksLater() {
    co_await NextFrame{};
    co_await NextFrame{};
    throw std::runtime_error("the loading art is missing");
  }
};

TEST_F(LoadingScreen, ARoutineThatStopsOnAnErrorWhileLoadingStopsTheGame) {
  app->loadingEngine().scene().create("Broken").addComponent<BrokenLoadingStep>();
  std::string stoppedWith;
  for (int i = 0; i < 60 && stoppedWith.empty(); ++i) {
    try {
      app->frame(1.0 / 60.0);
    } catch (const LoadFailed& e) {
      stoppedWith = e.what();
    }
  }
  EXPECT_EQ(stoppedWith, "the loading art is missing");
  EXPECT_FALSE(app->inGame());
}

TEST(ScreenSaver, StaysOffWhileTheGameAsksAndComesBackWhenItEnds) {
  std::string why;
  auto app = openApp(AppMatch::OnePlayer, &why);
  if (!app) GTEST_SKIP() << "no GL context here: " << why;
  EXPECT_TRUE(Window::screenSaverAllowed()) << "the loading scene asks nothing";
  ASSERT_TRUE(runUntil(*app, [&] { return app->matchStarted(); }));
  Engine& game = *app->gameEngine();
  ASSERT_TRUE(game.screenNeverSleeps);
  EXPECT_FALSE(Window::screenSaverAllowed());
  game.screenNeverSleeps = false;
  app->frame(1.0 / 60.0);
  EXPECT_TRUE(Window::screenSaverAllowed());
  game.screenNeverSleeps = true;
  app->frame(1.0 / 60.0);
  EXPECT_FALSE(Window::screenSaverAllowed());
  app.reset();
  EXPECT_TRUE(Window::screenSaverAllowed()) << "back on at exit";
}

// An offscreen run is never swapped: each frame still waits for the one before it, so the frames
// queued on the device (and the memory they hold) stay two at most however long the run lasts.
TEST(OffscreenFrames, AtMostTheLastTwoFramesAreUnfinishedAfterEachFrame) {
  std::string why;
  auto app = openApp(AppMatch::Cpu, &why);
  if (!app) GTEST_SKIP() << "no GL context here: " << why;
  std::deque<GLsync> unfinished;  // a fence after each frame not yet passed, oldest first
  size_t most = 0;
  auto signaled = [](GLsync f) {
    GLint status = GL_UNSIGNALED;
    glGetSynciv(f, GL_SYNC_STATUS, 1, nullptr, &status);
    return status == GL_SIGNALED;
  };
  for (int i = 0; i < 240; ++i) {
    app->frame(1.0 / 60.0);
    unfinished.push_back(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
    // Fences pass in order: the finished ones are at the front.
    while (!unfinished.empty() && signaled(unfinished.front())) {
      glDeleteSync(unfinished.front());
      unfinished.pop_front();
    }
    most = std::max(most, unfinished.size());
  }
  for (GLsync f : unfinished) glDeleteSync(f);
  EXPECT_TRUE(app->matchStarted());
  EXPECT_LE(most, 2u);
}

// A one-player match at its blue kick-off, seen from the high camera.
class MatchPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    app = openApp(AppMatch::OnePlayer, &why);
    if (!app) GTEST_SKIP() << "no GL context here: " << why;
    ASSERT_TRUE(runUntil(*app, [&] { return app->matchStarted(); }));
    game = app->gameEngine();
    main = game->scene().find("MainObj")->getComponent<MainScript>();
    // The ball is held high above the pitch right after the whistle.
    game->runSeconds(0.2);
    ASSERT_TRUE(main->blueAttacking);
    ASSERT_GT(ball().transform().position().y, 5.0f);
    app->redraw();
  }

  GameObject& ball() { return *game->scene().find("SoccerBall"); }

  // Where a point of the world lands in the picture, in pixels from the top left.
  Vec2 project(Vec3 world) {
    GameObject* cam = Renderer::activeCamera(game->scene());
    const Mat4 vp = Renderer::projectionMatrix(*cam, {kW, kH}) * Renderer::viewMatrix(*cam);
    const Vec4 c = vp * Vec4(world, 1.0f);
    return Vec2((c.x / c.w * 0.5f + 0.5f) * kW, (0.5f - c.y / c.w * 0.5f) * kH);
  }

  std::unique_ptr<GameApp> app;
  Engine* game = nullptr;
  MainScript* main = nullptr;
};

TEST_F(MatchPicture, CentreOfTheFrameIsMostlyPitchGreen) {
  ASSERT_EQ(Renderer::activeCamera(game->scene())->name(), "Main Camera");
  const Image img = app->capture();
  int green = 0, total = 0;
  for (int y = kH * 2 / 5; y < kH * 3 / 5; ++y)
    for (int x = kW * 2 / 5; x < kW * 3 / 5; ++x, ++total) {
      const Vec3 c = rgb(img, x, y);
      green += c.g > c.r + 0.1f && c.g > c.b + 0.1f;
    }
  EXPECT_GT(green, total * 6 / 10);
}

TEST_F(MatchPicture, BothGoalsAreInViewWithTheirWhiteFrames) {
  const Image img = app->capture();
  for (const char* name :
       {"BlueGoalTopBar", "RedGoalTopBar", "BlueGoalPost_Left", "RedGoalPost_Right"}) {
    SCOPED_TRACE(name);
    GameObject* part = game->scene().find(name);
    ASSERT_NE(part, nullptr);
    const Vec2 p = project(part->transform().position());
    ASSERT_TRUE(p.x > 2 && p.x < kW - 2 && p.y > 2 && p.y < kH - 2) << p.x << ", " << p.y;
    int white = 0;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const Vec3 c = rgb(img, static_cast<int>(p.x) + dx, static_cast<int>(p.y) + dy);
        white += glm::all(glm::greaterThan(c, Vec3(0.65f))) && (brightest(c) - darkest(c)) < 0.2f;
      }
    EXPECT_GT(white, 0);
  }
}

TEST_F(MatchPicture, EachPlayerShowsTheColoursOfTheFormItWears) {
  // Four forms with four different main colours: yellow, purple, orange and the red default.
  auto* library = game->scene().find("FormLibrary")->getComponent<FormTextures>();
  const char* bodies[4] = {"BluePlayer1", "BluePlayer2", "RedPlayer1", "RedPlayer2"};
  const FormStyle styles[4] = {library->styles[6], library->styles[7], library->styles[2],
                               library->redStyle};
  const TexturePtr shirts[4] = {library->Blue_formalar[6], library->Blue_formalar[7],
                                library->Blue_formalar[2], library->Red_forma1};
  for (int i = 0; i < 4; ++i) wearForm(*game->scene().find(bodies[i]), styles[i], shirts[i], i < 2);
  app->redraw();
  const Image img = app->capture();

  auto countNear = [&](Vec2 at, Color colour) {
    int n = 0;
    for (int dy = -7; dy <= 7; ++dy)
      for (int dx = -7; dx <= 7; ++dx) {
        const Vec3 c = rgb(img, static_cast<int>(at.x) + dx, static_cast<int>(at.y) + dy);
        n += glm::length(chroma(c) - chroma(Vec3(colour))) < 0.09f && brightest(c) > 0.2f;
      }
    return n;
  };
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(bodies[i]);
    GameObject* body = game->scene().find(bodies[i]);
    const Vec2 at =
        project(body->transform().find(std::string(bodies[i]) + "Spine_jnt")->position());
    const int own = countNear(at, styles[i].primary);
    EXPECT_GE(own, 6);
    for (int j = 0; j < 4; ++j) {
      if (j == i) continue;
      EXPECT_LT(countNear(at, styles[j].primary), own) << "colour of " << bodies[j];
    }
  }
}

TEST_F(MatchPicture, BallHeldAtKickOffIsDrawnWhereItIs) {
  GameObject* mesh = ball().transform().find("SoccerBallMesh")
                         ? &ball().transform().find("SoccerBallMesh")->gameObject()
                         : nullptr;
  ASSERT_NE(mesh, nullptr);
  mesh->setActive(true);
  app->redraw();
  const Image shown = app->capture();
  mesh->setActive(false);  // the blink's dark half
  app->redraw();
  const Image hidden = app->capture();
  mesh->setActive(true);

  const Vec2 at = project(ball().transform().position());
  int changed = 0, whiteBall = 0, changedFar = 0;
  for (int dy = -4; dy <= 4; ++dy)
    for (int dx = -4; dx <= 4; ++dx) {
      const int x = static_cast<int>(at.x) + dx, y = static_cast<int>(at.y) + dy;
      changed += glm::length(rgb(shown, x, y) - rgb(hidden, x, y)) > 0.15f;
      whiteBall += glm::all(glm::greaterThan(rgb(shown, x, y), Vec3(0.75f)));
      changedFar += glm::length(rgb(shown, x + 60, y) - rgb(hidden, x + 60, y)) > 0.15f;
    }
  EXPECT_GE(changed, 6);
  EXPECT_GT(whiteBall, 0);
  EXPECT_EQ(changedFar, 0);
}

// The share of pixels whose largest channel differs by more than 3 levels of 255, and the
// largest difference seen.
struct PixelDifference {
  double share = 0.0;
  int largest = 0;
};
PixelDifference compare(const Image& a, const Image& b) {
  PixelDifference d;
  if (a.width != b.width || a.height != b.height) return {1.0, 255};
  size_t over = 0;
  for (size_t i = 0; i < a.rgba.size(); i += 4) {
    int m = 0;
    for (size_t c = 0; c < 3; ++c)
      m = std::max(m, std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])));
    d.largest = std::max(d.largest, m);
    over += m > 3;
  }
  d.share = static_cast<double>(over) / (static_cast<double>(a.rgba.size()) / 4.0);
  return d;
}

// The sorted order (opaque front to back, the sky behind them) against the order the renderer
// first drew in, on the same frame: a picture that differs shows a sort that drew something wrong.
class DrawOrder : public MatchPicture {
 protected:
  PixelDifference sortedAgainstReference() {
    app->renderer().referenceOrder = true;
    app->redraw();
    const Image reference = app->capture();
    app->renderer().referenceOrder = false;
    app->redraw();
    return compare(reference, app->capture());
  }
};

TEST_F(DrawOrder, MatchInPlayLooksTheSameAsInTheReferenceOrder) {
  game->runSeconds(3.0);  // past the kick-off: bodies, shadows and the ball all over the pitch
  const PixelDifference d = sortedAgainstReference();
  EXPECT_LT(d.share, 0.001) << "largest difference " << d.largest;
}

TEST_F(DrawOrder, SkyBehindTheNetsAndStandsLooksTheSame) {
  // Turn the camera up so the sky fills the top of the picture behind the goal nets (blended)
  // and the stands.
  GameObject* cam = Renderer::activeCamera(game->scene());
  ASSERT_NE(cam, nullptr);
  cam->transform().setRotation(cam->transform().rotation() * glm::angleAxis(-0.35f, Vec3(1, 0, 0)));
  app->redraw();
  const Image img = app->capture();
  const Vec3 top = rgb(img, kW / 2, 2);
  ASSERT_GT(top.b, top.g) << "the sky is not in view";
  const PixelDifference d = sortedAgainstReference();
  EXPECT_LT(d.share, 0.001) << "largest difference " << d.largest;
}

}  // namespace

namespace {

// The online end panel's figures are drawn over the panel: with them shown the left pair's
// place on the panel changes, hidden it shows the plain plate.
TEST(OnlineEndFiguresDrawn, TheFiguresStandInFrontOfTheEndPanel) {
  std::string why;
  auto app = openApp(AppMatch::None, &why);
  if (!app) GTEST_SKIP() << "no GL context here: " << why;
  ASSERT_TRUE(runUntil(*app, [&] { return app->inGame(); }));
  for (int i = 0; i < 30; ++i) app->frame(1.0 / 60.0);
  Scene& scene = app->gameEngine()->scene();
  ASSERT_TRUE(openOnlineScreenForPicture(scene, "onlineVictory"));
  for (int i = 0; i < 60; ++i) app->frame(1.0 / 60.0);  // the panel's fade
  const std::vector<GameObject*> figures = mainScriptOf(scene).dummiesForMPEnd;
  ASSERT_EQ(figures.size(), 4u);
  const Image shown = app->capture();
  for (GameObject* f : figures) f->setActive(false);
  app->frame(1.0 / 60.0);
  const Image hidden = app->capture();

  // The left pair stands around canvas (-400, 95).
  const float scale = canvasScale(Vec2(kW, kH));
  const int x0 = static_cast<int>(kW * 0.5f + (-400.0f - 120.0f) * scale);
  const int x1 = static_cast<int>(kW * 0.5f + (-400.0f + 120.0f) * scale);
  const int y0 = static_cast<int>(kH * 0.5f - 180.0f * scale);
  const int y1 = static_cast<int>(kH * 0.5f - 10.0f * scale);
  int changed = 0, total = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x, ++total)
      changed += glm::length(rgb(shown, x, y) - rgb(hidden, x, y)) > 0.1f ? 1 : 0;
  EXPECT_GT(changed, total / 8) << changed << " of " << total;
}

}  // namespace
