// The match UI as a player meets it: touches and keys on the real widgets of the game scene,
// label text laid out, the canvas fitted into odd windows, the country flags of the sprite atlas,
// and the HUD drawn offscreen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "app/app_game.h"
#include "content/Countries.h"
#include "content/MatchUi.h"
#include "content/Sprites.h"
#include "flags/Flags.h"
#include "platform/gl/ui_draw.h"
#include "platform/sprite_atlas.h"
#include "players/PlayerController2.h"
#include "support/GameFixture.h"

using namespace tv;
using tv::testing::GameFixture;

namespace {

// ---- Touches and keys on the game scene --------------------------------------------------

class MatchTouches : public GameFixture {
 protected:
  // The router is made afresh for each test, after launch(), and works on the engine's own scene.
  // Touches therefore land on the widgets the game laid out and not on copies of them.
  void SetUp() override {
    launch();
    router = std::make_unique<PointerRouter>(engine.scene());
  }
  // A two-player match with the given button count, its layout faded in.
  void startTwoPlayers(bool twoButtons) {
    // The mode flag is set before newRound(), so the round starts as a two-player one.
    main->_2players = true;
    main->newRound();
    if (twoButtons)
      main->twoplayers_twobuttonsIn();
    else
      main->twoplayers_onebuttonIn();
    // Transparent layouts take no touches, so the fade must run its course before a test may press
    // anything. 0.3 simulated seconds cover it.
    engine.runSeconds(0.3);
  }
  // Centre of the named object in canvas units, the space in which the router and hitTest() take
  // their points. The object must carry a Widget, and the point is read afresh on each call, so it
  // follows a widget that slides.
  Vec2 at(std::string_view name) { return canvasRect(*obj(name).getComponent<Widget>()).center; }
  // One digit per body in the order of kBodyNames, '1' while its kick is held. The order is blue
  // keeper, blue striker, red keeper, red striker, so "1001" means that blue's keeper and red's
  // striker are kicking.
  std::string held() {
    std::string s;
    for (const char* b : kBodyNames)
      s += obj(b).getComponent<PlayerController2>()->kickHeld ? '1' : '0';
    return s;
  }
  std::unique_ptr<PointerRouter> router;
};

TEST_F(MatchTouches, AClickOnAButtonCallsItsOperation) {
  startTwoPlayers(false);
  ASSERT_FALSE(main->stoppedFlag);
  EXPECT_TRUE(router->down(1, at("pauseButton")));
  EXPECT_FALSE(main->stoppedFlag) << "the click lands when the touch lifts";
  router->up(1, at("pauseButton"));
  EXPECT_TRUE(main->stoppedFlag);

  // A touch that slides off before lifting is no click.
  engine.runSeconds(0.5);
  // The point is taken half a second after the pause, once the resume button has slid in. It is
  // kept in a variable so that the lift can be measured from the very spot where the touch came
  // down.
  const Vec2 resume = at("resumeButton");
  ASSERT_TRUE(router->down(2, resume));
  // 300 units above the centre is outside the button. The lift ends the touch without calling the
  // operation, so the match stays paused.
  router->up(2, resume + Vec2(0, 300));
  EXPECT_TRUE(main->stoppedFlag);
  // By name, as the tests of the other screens press them.
  EXPECT_TRUE(pressButton(engine.scene(), "resumeButton"));
  EXPECT_FALSE(main->stoppedFlag);
}

TEST_F(MatchTouches, EachFingerHoldsAndReleasesItsOwnBodies) {
  startTwoPlayers(true);
  // Three pointer ids are in play below: 10 and 12 share red's striker button while 11 holds
  // blue's keeper. The expected strings show that a hold belongs to the pair of finger and button,
  // not to the last touch seen.
  const Vec2 redStriker = at("twoPlayers_TwoButtonsMode_red1");
  const Vec2 blueKeeper = at("twoPlayers_TwoButtonsMode_blue2");
  ASSERT_TRUE(router->down(10, redStriker));
  EXPECT_EQ(held(), "0001");
  ASSERT_TRUE(router->down(11, blueKeeper));
  EXPECT_EQ(held(), "1001");
  // A second finger on a held button keeps it held until both have lifted.
  ASSERT_TRUE(router->down(12, redStriker));
  // Two fingers are on this button, so the first lift leaves one and the body keeps its kick. Only
  // the lift of pointer 12 sends the release, which turns "1001" into "1000".
  router->up(10, redStriker);
  EXPECT_EQ(held(), "1001");
  router->up(12, redStriker);
  EXPECT_EQ(held(), "1000");
  // Lifting off the button still releases it.
  router->up(11, Vec2(0.0f));
  EXPECT_EQ(held(), "0000");
}

TEST_F(MatchTouches, DisabledCollidersAndTransparentLayoutsTakeNoTouches) {
  startTwoPlayers(false);
  Button& pause = *obj("pauseButton").getComponent<Button>();
  // With its collider off the button is passed over, and the null result shows that no other
  // widget takes touches at that point either.
  pause.colliderEnabled = false;
  EXPECT_EQ(hitTest(engine.scene(), at("pauseButton")), nullptr);
  EXPECT_FALSE(router->down(1, at("pauseButton")));
  // Lifting a finger whose touch was refused must do nothing. If the router remembered the button
  // on a refused down(), this lift would click it and pause the match.
  router->up(1, at("pauseButton"));
  EXPECT_FALSE(main->stoppedFlag);
  pause.colliderEnabled = true;

  // Taken while the layout is still opaque, and checked to be hittable first. The later null
  // result then comes from the fade alone and not from a wrong point.
  const Vec2 blue = at("twoPlayers_oneButtonMode_blue1");
  ASSERT_NE(hitTest(engine.scene(), blue), nullptr);
  main->twoplayers_onebuttonOut();
  engine.runSeconds(0.3);
  ASSERT_TRUE(obj("twoPlayers_oneButtonMode").activeInHierarchy()) << "faded out, not hidden";
  EXPECT_EQ(hitTest(engine.scene(), blue), nullptr);
  EXPECT_FALSE(router->down(2, blue));
  EXPECT_EQ(held(), "0000");
}

TEST_F(MatchTouches, KeysPressTheButtonsOfTheLayoutOnScreen) {
  // One key in one layout, with the bodies that must kick while it is down, written as held()
  // writes them. The same key differs by layout: A drives both blue bodies with one button, but
  // only the keeper with two.
  struct Case {
    const char* what;
    bool onePlayer;
    bool twoButtons;
    Key key;
    const char* held;
  };
  // With one player the only buttons on screen are blue's. L belongs to red's side in a two-player
  // match and gives "0010" there with two buttons, yet here it falls through to blue's single
  // button and gives "1100".
  const Case cases[] = {
      {"two players, one button: A", false, false, Key::A, "1100"},
      {"two players, one button: Enter", false, false, Key::Return, "0011"},
      {"two players, two buttons: A keeper", false, true, Key::A, "1000"},
      {"two players, two buttons: D striker", false, true, Key::D, "0100"},
      {"two players, two buttons: L keeper", false, true, Key::L, "0010"},
      {"two players, two buttons: J striker", false, true, Key::J, "0001"},
      {"one player: red's keys reach blue's only button", true, false, Key::L, "1100"},
      {"one player, two buttons: S striker", true, true, Key::S, "0100"},
  };
  for (const Case& c : cases) {
    // Each case begins from the menu, so the layout and mode of the case before cannot answer for
    // this one. The half second lets the old layout leave.
    main->returnMenuinGame();
    engine.runSeconds(0.5);
    if (c.onePlayer) {
      main->_1player = true;
      main->newRound();
      if (c.twoButtons)
        main->oneplayer_twobuttonsIn();
      else
        main->oneplayer_onebuttonIn();
      engine.runSeconds(0.3);
    } else {
      startTwoPlayers(c.twoButtons);
    }
    // Holds left from an earlier step are cleared, so the digits read below can only come from
    // this key.
    for (const char* b : kBodyNames) obj(b).getComponent<PlayerController2>()->KickRelease();
    // The press needs a frame before routeControlKeys() looks at it. The routing is then called by
    // hand, because the test owns the router that turns the key into a press of a button on
    // screen.
    engine.input().press(c.key);
    engine.runFrames(1);
    routeControlKeys(engine.scene(), engine.input(), *router);
    EXPECT_EQ(held(), c.held) << c.what;
    // Letting the key go takes the same path: one frame, then the routing, which must find the
    // button it pressed and release it. Without the second routing call the bodies would stay
    // held.
    engine.input().release(c.key);
    engine.runFrames(1);
    routeControlKeys(engine.scene(), engine.input(), *router);
    EXPECT_EQ(held(), "0000") << c.what;
  }
}

// ---- Label text ---------------------------------------------------------------------------

TEST(LabelMarkup, BracketAndRichTextColours) {
  const Color base{1, 1, 1, 1};
  const Color yellow{1, 1, 0, 1}, green{0, 1, 0, 1}, red{1, 0, 0, 1};
  struct Case {
    const char* text;
    std::vector<ColoredRun> runs;
  };
  // Square brackets and colour tags share one stack. In the fifth case red is pushed, then green.
  // [-] drops back to red, and the closing tag drops back to the base colour. A close with nothing
  // open is swallowed, and a tag that is no valid six or eight digit colour stays in the text as
  // written. The last two digits of an eight digit code are alpha: 80 is 128 of 255.
  const Case cases[] = {
      {"YOU GOT [FFff00]30 [-]COINS!!!", {{"YOU GOT ", base}, {"30 ", yellow}, {"COINS!!!", base}}},
      {"[00ff00]3. ALI 420[-]", {{"3. ALI 420", green}}},
      {"[-]nothing to restore[-]", {{"nothing to restore", base}}},
      {"<color=#00ff00>DAY 3</color> 100 GOLD", {{"DAY 3", green}, {" 100 GOLD", base}}},
      {"<color=#FF0000>a[00ff00]b[-]c</color>d",
       {{"a", red}, {"b", green}, {"c", red}, {"d", base}}},
      {"<color=#ff000080>x", {{"x", Color(1, 0, 0, 128.0f / 255.0f)}}},
      {"</color>x", {{"x", base}}},
      {"<color=#ff00>x", {{"<color=#ff00>x", base}}},
      {"<color=red>x</b>", {{"<color=red>x</b>", base}}},
  };
  for (const Case& c : cases) {
    const std::vector<ColoredRun> got = parseColorMarkup(c.text, base);
    // The count must match before the loop, which indexes both lists by the same i.
    ASSERT_EQ(got.size(), c.runs.size()) << c.text;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].text, c.runs[i].text) << c.text;
      // Channels are compared one by one with a small tolerance, as values such as 128/255 have no
      // exact float.
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[i].color[k], c.runs[i].color[k], 1e-6f) << c.text;
    }
  }
}

TEST(LabelLayout, WrapsAtSpacesAndLineBreaksAndAligns) {
  const auto tenEach = [](std::string_view s) { return 10.0f * static_cast<float>(s.size()); };
  const Color base{1, 1, 1, 1};
  struct Case {
    const char* text;
    float width;
    std::vector<std::string> lines;
  };
  // A width of 0 turns wrapping off, and only line breaks split the text. At 70 "one two" just
  // fits, while at 69 it does not and each word gets its own line. A word wider than the box is
  // cut where it runs out, ten letters at 40 giving 4, 4 and 2. Spaces at a wrap disappear, and
  // empty text still yields one empty line.
  const Case cases[] = {
      {"one two three", 0, {"one two three"}},
      {"one two three", 70, {"one two", "three"}},
      {"one two three", 69, {"one", "two", "three"}},
      {"a\nb\n\nc", 0, {"a", "b", "", "c"}},
      {"abcdefghij", 40, {"abcd", "efgh", "ij"}},
      {"one   two", 30, {"one", "two"}},
      {"", 50, {""}},
  };
  for (const Case& c : cases) {
    const std::vector<TextLine> lines =
        layoutText(parseColorMarkup(c.text, base), c.width, tenEach);
    std::vector<std::string> got;
    for (const TextLine& l : lines) {
      std::string s;
      for (const ColoredRun& r : l.runs) s += r.text;
      got.push_back(s);
      // The stored width must be that of the text left on the line. Counting a space dropped at
      // the wrap would push centred and right-aligned lines off by ten units here.
      EXPECT_FLOAT_EQ(l.width, tenEach(s)) << c.text;
      if (c.width > 0) {
        EXPECT_LE(l.width, c.width) << c.text;
      }
    }
    EXPECT_EQ(got, c.lines) << c.text << " at " << c.width;
  }
  // Colours carry across a wrap.
  const auto lines = layoutText(parseColorMarkup("[ff0000]red words[-] here", base), 90, tenEach);
  // "red words" is nine characters, exactly 90 units, so it fills the first line and "here" moves
  // to the second. The colour is closed before the wrap, which is why the second line is back in
  // the base colour.
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(lines[0].runs.size(), 1u);
  EXPECT_EQ(lines[0].runs[0].text, "red words");
  EXPECT_EQ(lines[0].runs[0].color, Color(1, 0, 0, 1));
  EXPECT_EQ(lines[1].runs[0].color, base);

  // The arguments after the alignment are the left edge of the box, its width and the width of the
  // line. For a box from -100 to 100 and a line of 50, the spare 150 units go after the line, half
  // on each side (-100 + 75 = -25), or before it (-100 + 150 = 50).
  EXPECT_FLOAT_EQ(alignLine(TextAlignment::Left, -100, 200, 50), -100);
  EXPECT_FLOAT_EQ(alignLine(TextAlignment::Center, -100, 200, 50), -25);
  EXPECT_FLOAT_EQ(alignLine(TextAlignment::Right, -100, 200, 50), 50);
  EXPECT_FLOAT_EQ(alignLine(TextAlignment::Right, 30, 0, 50), -20)
      << "no box: right-aligned to the point";
}

// ---- The canvas in the window ---------------------------------------------------------------

TEST(CanvasFitTest, TheWholeCanvasStaysInsideTheWindow) {
  // Wide, tall and square windows, and one so narrow that a canvas unit is a small fraction of a
  // pixel.
  const glm::ivec2 windows[] = {{1280, 720}, {2340, 1080}, {1080, 2340}, {800, 800}, {17, 3000}};
  for (const glm::ivec2 w : windows) {
    const CanvasFit fit = fitCanvas(w);
    // Canvas y grows upwards and pixel y downwards, so the top left corner has a positive canvas y
    // and must come out near pixel row 0 or below it.
    const glm::vec2 topLeft = fit.toPixel(Vec2(-kCanvasWidth / 2, kCanvasHeight / 2));
    const glm::vec2 bottomRight = fit.toPixel(Vec2(kCanvasWidth / 2, -kCanvasHeight / 2));
    EXPECT_GE(topLeft.x, -0.01f) << w.x << "x" << w.y;
    EXPECT_GE(topLeft.y, -0.01f) << w.x << "x" << w.y;
    EXPECT_LE(bottomRight.x, w.x + 0.01f) << w.x << "x" << w.y;
    EXPECT_LE(bottomRight.y, w.y + 0.01f) << w.x << "x" << w.y;
    // Not stretched: one canvas unit is as wide as it is tall, and one side fills the window.
    const glm::vec2 span = bottomRight - topLeft;
    EXPECT_NEAR(span.x / span.y, kCanvasWidth / kCanvasHeight, 1e-3f);
    // The scale is the largest at which both sides fit, so at least one side has no margin. Either
    // side may be the tight one, depending on the window's shape.
    EXPECT_TRUE(std::abs(span.x - w.x) < 0.01f || std::abs(span.y - w.y) < 0.01f);
    // A touch at a drawn point lands on the same canvas point.
    const Vec2 p(300.0f, -200.0f);
    const glm::vec2 px = fit.toPixel(p);
    const Vec2 back = windowToCanvas(Vec2(px.x, px.y), Vec2(w));
    // In the window 17 pixels wide one pixel spans about 75 canvas units (1280 / 17). Rounding in
    // the pixel position grows by that factor on the way back, which a much tighter tolerance
    // would not forgive.
    EXPECT_NEAR(back.x, p.x, 1e-2f);
    EXPECT_NEAR(back.y, p.y, 1e-2f);
  }
  // 2340 / 1280 is about 1.83 and 1080 / 720 is 1.5. The smaller ratio wins, leaving margins at
  // the left and right.
  EXPECT_FLOAT_EQ(fitCanvas({2340, 1080}).scale, 1.5f);
}

TEST(SpriteAtlasTest, HasEverySpriteTheMatchNamesInItsTeamColour) {
  const SpriteAtlas atlas = buildSpriteAtlas();
  for (int i = 1; i <= 8; ++i) EXPECT_TRUE(atlas.has("gold" + std::to_string(i))) << i;
  for (const char* icon :
       {"iconBack", "iconPause", "iconCamera", "iconSettings", "iconOn", "iconReplay"})
    EXPECT_TRUE(atlas.has(icon)) << icon;
  // Mostly blue or red where the banner is painted.
  auto dominant = [&](const char* name) {
    // The rectangle holds the left, top, right and bottom edges as fractions of the atlas. at()
    // throws for an unknown name, so a missing banner fails the test.
    const glm::vec4 uv = atlas.cells.at(name);
    Vec3 sum(0.0f);
    const int w = atlas.image.width, h = atlas.image.height;
    for (int y = static_cast<int>(uv.y * h); y < static_cast<int>(uv.w * h); ++y)
      for (int x = static_cast<int>(uv.x * w); x < static_cast<int>(uv.z * w); ++x) {
        const Color c = atlas.image.get(x, y);
        // Weighting by alpha keeps see-through pixels out of the sum, whatever colour they hold.
        // The total is not divided by the area, since only the ratio of two channels is compared.
        sum += Vec3(c) * c.a;
      }
    return sum;
  };
  for (const char* name : {"blueGoal", "blueAut"}) {
    const Vec3 s = dominant(name);
    EXPECT_GT(s.b, s.r * 1.5f) << name;
  }
  for (const char* name : {"redGoal", "redAut"}) {
    const Vec3 s = dominant(name);
    EXPECT_GT(s.r, s.b * 1.5f) << name;
  }
}

// A packer fed cells by a caller: each painted inside its own cell, the atlas grown to hold them,
// and cells that cannot be packed left out rather than drawn over another or looping forever.
TEST(SpriteAtlasTest, PacksWhatItIsGivenAndLeavesOutWhatCannotBePacked) {
  // Makes a paint callback that covers the whole cell: the shape function gives -1, which counts
  // as inside, at every point. Any pixel of the cell must then carry the colour, so its corners
  // can be tested.
  const auto solid = [](Color c) {
    return [c](Painter& p) { p.fillPx([](Vec2) { return -1.0f; }, [c](Vec2) { return c; }); };
  };
  const Color red(1, 0, 0, 1), green(0, 1, 0, 1);
  std::vector<SpriteCell> cells;
  cells.reserve(11);
  // Two of these side by side need 600 pixels, so a 512 atlas cannot hold five. At 1024 three fit
  // in a row and two rows are enough.
  for (int i = 0; i < 5; ++i) cells.push_back({"big" + std::to_string(i), 300, 300, solid(red)});
  cells.push_back({"small", 20, 10, solid(green)});
  cells.push_back({"small", 40, 40, solid(red)});  // the name is taken: the first one stays
  cells.push_back({"empty", 0, 12, solid(red)});
  cells.push_back({"negative", -5, 12, solid(red)});
  cells.push_back({"unpainted", 8, 8, nullptr});
  // One pixel wider than the largest atlas allowed, so growing can never make room for it. The
  // packer has to give up on this cell and still place the others.
  cells.push_back({"huge", kMaxSpriteAtlasSize + 1, 4, solid(red)});
  const SpriteAtlas atlas = packSpriteAtlas(cells);

  EXPECT_EQ(atlas.image.width, 1024) << "five 300 x 300 cells do not fit in 512";
  EXPECT_EQ(atlas.image.height, 1024);
  // Five big cells and the first of the two named "small".
  EXPECT_EQ(atlas.cells.size(), 6u);
  for (const char* gone : {"empty", "negative", "unpainted", "huge"})
    EXPECT_FALSE(atlas.has(gone)) << gone;
  for (const auto& [name, uv] : atlas.cells) {
    // Back from fractions to pixels, as left, top, right and bottom. The right and bottom edges
    // are exclusive, so the last painted pixel is at c.z - 1, c.w - 1.
    const glm::ivec4 c(std::lround(uv.x * 1024), std::lround(uv.y * 1024), std::lround(uv.z * 1024),
                       std::lround(uv.w * 1024));
    const glm::ivec2 size = name == "small" ? glm::ivec2(20, 10) : glm::ivec2(300, 300);
    EXPECT_EQ(glm::ivec2(c.z - c.x, c.w - c.y), size) << name;
    const Color want = name == "small" ? green : red;
    EXPECT_EQ(atlas.image.get(c.x, c.y), want) << name;
    EXPECT_EQ(atlas.image.get(c.z - 1, c.w - 1), want) << name;
    // Just outside the cell nothing is painted (the cells keep apart).
    if (c.z < 1024) {
      EXPECT_EQ(atlas.image.get(c.z, c.y).a, 0.0f) << name;
    }
    if (c.w < 1024) {
      EXPECT_EQ(atlas.image.get(c.x, c.w).a, 0.0f) << name;
    }
  }

  const SpriteAtlas none = packSpriteAtlas({});
  EXPECT_EQ(none.image.width, 512);
  EXPECT_TRUE(none.cells.empty());
}

// ---- Flags ----------------------------------------------------------------------------------

glm::ivec4 cellPixels(const SpriteAtlas& atlas, const glm::vec4& uv) {
  // Gives left, top, right and bottom in pixels, right and bottom exclusive. Rounding is used
  // because a product a hair below a whole number would lose a pixel if it were cut off.
  const float w = static_cast<float>(atlas.image.width), h = static_cast<float>(atlas.image.height);
  return glm::ivec4(std::lround(uv.x * w), std::lround(uv.y * h), std::lround(uv.z * w),
                    std::lround(uv.w * h));
}

// Every flag three times its size in a grid, in list order, on grey; below, all at their own size.
// TRELVADO_FLAG_SHEET=docs/flags.png trelvado_gl_tests --gtest_filter='FlagSprites.*' redraws the
// picture.
Image flagSheet(const SpriteAtlas& atlas) {
  const std::vector<std::string>& codes = countryCodes();
  const int gap = 12, count = static_cast<int>(codes.size());
  struct Grid {
    int scale, columns, top;
  };
  // Rounded up, so a last row that is only partly filled still gets its space: 17 flags make (17 +
  // 7) / 8 = 3 rows.
  const int bigRows = (count + 7) / 8;
  const Grid big{3, 8, gap}, small{1, 16, gap + bigRows * (kFlagHeight * 3 + gap) + gap};
  const int smallRows = (count + 15) / 16;
  // The width is that of the big grid. The sixteen small columns stay within it as long as
  // kFlagWidth is at least 12.
  Image sheet(8 * (kFlagWidth * 3 + gap) + gap, small.top + smallRows * (kFlagHeight + gap),
              Color(0.3f, 0.32f, 0.35f, 1.0f));
  for (const Grid& g : {big, small})
    for (int i = 0; i < count; ++i) {
      const glm::ivec4 c = cellPixels(atlas, atlas.cells.at(codes[static_cast<size_t>(i)]));
      // The remainder picks the column and the quotient the row, so flag 9 of the big grid goes to
      // column 1 of row 1.
      const int ox = gap + (i % g.columns) * (kFlagWidth * g.scale + gap);
      const int oy = g.top + (i / g.columns) * (kFlagHeight * g.scale + gap);
      // The integer division repeats each source pixel scale times both ways: at scale 3, sheet
      // columns 0, 1 and 2 all read column 0 of the flag. That enlarges it without blurring.
      for (int y = 0; y < (c.w - c.y) * g.scale; ++y)
        for (int x = 0; x < (c.z - c.x) * g.scale; ++x)
          sheet.set(ox + x, oy + y, atlas.image.get(c.x + x / g.scale, c.y + y / g.scale));
    }
  return sheet;
}

TEST(FlagSprites, EveryCountryHasItsOwnOpaqueCellAndNoTwoLookAlike) {
  const SpriteAtlas atlas = buildSpriteAtlas();
  const int size = atlas.image.width;
  EXPECT_EQ(atlas.image.height, size);
  // A power of two shares no bit with the number below it: 1024 & 1023 is 0, while 768 & 767 is
  // 512.
  EXPECT_EQ(size & (size - 1), 0) << size << " is no power of two";

  const std::vector<std::string>& codes = countryCodes();
  ASSERT_GE(codes.size(), 16u) << "a cup draws its opponents from the first 16";
  std::set<std::string> seen;
  for (const std::string& code : codes) {
    EXPECT_TRUE(seen.insert(code).second) << code << " twice";
    // The cast matters because isupper() is undefined for a negative char.
    const auto upper = [](char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; };
    EXPECT_TRUE(code.size() == 3 && std::all_of(code.begin(), code.end(), upper))
        << "\"" << code << "\"";
    ASSERT_TRUE(atlas.has(code)) << code;
    const glm::ivec4 c = cellPixels(atlas, atlas.cells.at(code));
    EXPECT_EQ(c.z - c.x, kFlagWidth) << code;
    EXPECT_EQ(c.w - c.y, kFlagHeight) << code;
    int seeThrough = 0;
    for (int y = c.y; y < c.w; ++y)
      for (int x = c.x; x < c.z; ++x) seeThrough += atlas.image.get(x, y).a < 1.0f;
    EXPECT_EQ(seeThrough, 0) << code;
  }

  // No sprite's pixels reach into another's, flags or not.
  std::vector<std::pair<std::string, glm::ivec4>> cells;
  for (const auto& [name, uv] : atlas.cells) cells.emplace_back(name, cellPixels(atlas, uv));
  for (size_t i = 0; i < cells.size(); ++i) {
    const glm::ivec4 a = cells[i].second;
    EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.z <= size && a.w <= size) << cells[i].first;
    for (size_t j = i + 1; j < cells.size(); ++j) {
      const glm::ivec4 b = cells[j].second;
      // Two rectangles are apart if, on either axis, one ends at or before the start of the other.
      // The ends are exclusive, so cells spanning 0 to 20 and 20 to 40 may touch without sharing a
      // pixel.
      EXPECT_TRUE(a.z <= b.x || b.z <= a.x || a.w <= b.y || b.w <= a.y)
          << cells[i].first << " and " << cells[j].first;
    }
  }

  // Seen small, as in a bracket, each flag differs from every other.
  constexpr int kBlock = 4;
  // Shrinks a flag to the mean colour of each 4 x 4 block, and leaves out any rest too small for a
  // full block. All flags were checked above to have one size, so their lists are equally long and
  // can be compared entry by entry.
  auto thumbnail = [&](const std::string& code) {
    const glm::ivec4 c = cellPixels(atlas, atlas.cells.at(code));
    std::vector<Vec3> t;
    for (int by = c.y; by + kBlock <= c.w; by += kBlock)
      for (int bx = c.x; bx + kBlock <= c.z; bx += kBlock) {
        Vec3 sum(0.0f);
        for (int y = 0; y < kBlock; ++y)
          for (int x = 0; x < kBlock; ++x) sum += Vec3(atlas.image.get(bx + x, by + y));
        t.push_back(sum / float(kBlock * kBlock));
      }
    return t;
  };
  std::vector<std::vector<Vec3>> thumbs;
  thumbs.reserve(codes.size());
  for (const std::string& code : codes) thumbs.push_back(thumbnail(code));
  for (size_t i = 0; i < codes.size(); ++i)
    for (size_t j = i + 1; j < codes.size(); ++j) {
      // The mean colour distance per block. Black against white is about 1.73, so two flags that
      // differ that strongly in some 3 percent of their blocks already pass 0.05.
      float diff = 0.0f;
      for (size_t k = 0; k < thumbs[i].size(); ++k)
        diff += glm::length(thumbs[i][k] - thumbs[j][k]);
      EXPECT_GT(diff / static_cast<float>(thumbs[i].size()), 0.05f)
          << codes[i] << " looks like " << codes[j];
    }

  // The sheet is written only on request. An unset or empty variable skips it, so an ordinary run
  // leaves no file behind.
  if (const char* path = std::getenv("TRELVADO_FLAG_SHEET"); path && *path) {
    EXPECT_TRUE(writePng(flagSheet(atlas), path)) << path;
  }
}

TEST(FlagSprites, ColoursSitWhereTheDesignsPutThem) {
  const SpriteAtlas atlas = buildSpriteAtlas();
  // The order must match hueNames and prototypes, as the enum value and the result of nearest()
  // both index these lists.
  enum Hue { White, Black, Red, Blue, Yellow, Green };
  const char* hueNames[] = {"white", "black", "red", "blue", "yellow", "green"};
  const Vec3 prototypes[] = {{1, 1, 1},           {0, 0, 0},         {0.85f, 0.1f, 0.15f},
                             {0.05f, 0.2f, 0.6f}, {1, 0.82f, 0.05f}, {0, 0.55f, 0.3f}};
  // Picks the prototype at the smallest distance, so shades need not match exactly. A tie keeps
  // the earlier entry.
  auto nearest = [&](Vec3 c) {
    int best = 0;
    for (int i = 1; i < 6; ++i)
      if (glm::length(c - prototypes[i]) < glm::length(c - prototypes[best])) best = i;
    return best;
  };
  // Spots away from any edge, as fractions of the flag across and down.
  struct Case {
    const char* code;
    float u, v;
    Hue hue;
  };
  // Each spot tells a design from a likely mistake. With thirteen stripes of 1/13, about 0.077 of
  // the height, 0.04 is in the first (red) and 0.115 in the second (white). Norway at 0.364 across
  // hits the blue bar, and at 0.423 its white edge. Germany needs all three bands in the right
  // order from the top.
  const Case cases[] = {
      {"FRA", 0.15f, 0.5f, Blue},
      {"FRA", 0.5f, 0.5f, White},
      {"FRA", 0.85f, 0.5f, Red},
      {"JPN", 0.5f, 0.5f, Red},
      {"JPN", 0.05f, 0.08f, White},
      {"JPN", 0.72f, 0.5f, White},
      {"GER", 0.5f, 0.15f, Black},
      {"GER", 0.5f, 0.5f, Red},
      {"GER", 0.5f, 0.85f, Yellow},
      // 1 : 2 : 1, not equal thirds.
      {"ESP", 0.5f, 0.1f, Red},
      {"ESP", 0.5f, 0.3f, Yellow},
      {"ESP", 0.5f, 0.9f, Red},
      // The Nordic cross sits towards the hoist.
      {"SWE", 0.375f, 0.1f, Yellow},
      {"SWE", 0.5f, 0.1f, Blue},
      {"SWE", 0.8f, 0.5f, Yellow},
      {"NOR", 0.364f, 0.5f, Blue},
      {"NOR", 0.423f, 0.15f, White},
      {"NOR", 0.7f, 0.2f, Red},
      {"ENG", 0.5f, 0.1f, Red},
      {"ENG", 0.2f, 0.2f, White},
      {"ENG", 0.9f, 0.5f, Red},
      // The crescent opens towards the fly and the star stands in its opening.
      {"TUR", 0.1f, 0.5f, Red},
      {"TUR", 0.2f, 0.5f, White},
      {"TUR", 0.40f, 0.5f, Red},
      {"TUR", 0.53f, 0.5f, White},
      {"CZE", 0.05f, 0.5f, Blue},
      {"CZE", 0.8f, 0.2f, White},
      {"CZE", 0.8f, 0.8f, Red},
      {"BRA", 0.05f, 0.5f, Green},
      {"BRA", 0.5f, 0.2f, Yellow},
      {"BRA", 0.5f, 0.38f, Blue},
      {"KOR", 0.5f, 0.32f, Red},
      {"KOR", 0.5f, 0.68f, Blue},
      {"KOR", 0.5f, 0.06f, White},
      {"USA", 0.9f, 0.04f, Red},
      {"USA", 0.9f, 0.115f, White},
      {"USA", 0.2f, 0.1077f, Blue},
      {"CAN", 0.1f, 0.5f, Red},
      {"CAN", 0.5f, 0.5f, Red},
      {"CAN", 0.3f, 0.1f, White},
      {"GRE", 0.05f, 0.05f, Blue},
      {"GRE", 0.174f, 0.278f, White},
      {"GRE", 0.8f, 0.17f, White},
      {"RSA", 0.04f, 0.5f, Black},
      {"RSA", 0.8f, 0.5f, Green},
      {"RSA", 0.8f, 0.1f, Red},
      {"RSA", 0.8f, 0.9f, Blue},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(atlas.has(c.code)) << c.code;
    const glm::ivec4 cell = cellPixels(atlas, atlas.cells.at(c.code));
    // The fractions are below 1, so cutting off the decimals keeps the pixel inside the cell.
    const int x = cell.x + static_cast<int>(c.u * static_cast<float>(cell.z - cell.x));
    const int y = cell.y + static_cast<int>(c.v * static_cast<float>(cell.w - cell.y));
    // Comparing names and not indices makes a failure print the two colours as words.
    EXPECT_STREQ(hueNames[nearest(Vec3(atlas.image.get(x, y)))], hueNames[c.hue])
        << c.code << " at " << c.u << ", " << c.v;
  }

  // Nothing is painted for a code without a design or an empty rectangle; a flag hanging off the
  // image keeps to it.
  Image img(8, 8, Color(0.0f));
  EXPECT_FALSE(paintFlag("XXX", img, 0, 0, 8, 8));
  EXPECT_FALSE(paintFlag("FRA", img, 0, 0, 0, 8));
  // Both refused calls must leave the image untouched, and it began fully transparent.
  EXPECT_EQ(img.get(4, 4).a, 0.0f);
  // The flag starts 60 pixels left of the image and 4 down, so image pixel (2, 6) shows flag pixel
  // (62, 2), which lies in the red band. Pixel (2, 2) is above the flag's top edge and stays
  // clear.
  EXPECT_TRUE(paintFlag("FRA", img, -60, 4, kFlagWidth, kFlagHeight));
  EXPECT_STREQ(hueNames[nearest(Vec3(img.get(2, 6)))], "red");
  EXPECT_EQ(img.get(2, 2).a, 0.0f);
}

// ---- Drawn offscreen --------------------------------------------------------------------------

TEST(HudDrawn, ControlButtonsAndScoresShowInAMatch) {
  AppOptions o;
  o.width = 640;
  o.height = 360;
  o.offscreen = true;
  o.match = AppMatch::TwoPlayers;
  GameApp app(o, std::make_unique<MemoryPrefs>());
  std::string why;
  // Drawing needs a GL context. On a machine without one the test is skipped and does not count as
  // failed.
  if (!app.open(&why)) GTEST_SKIP() << "no GL context here: " << why;
  // At most 3000 frames, 50 simulated seconds, so a match that never starts ends in a failure and
  // not in an endless loop.
  for (int i = 0; i < 3000 && !app.matchStarted(); ++i) app.frame(1.0 / 60.0);
  ASSERT_TRUE(app.matchStarted());
  // Half a second more for the button layout to fade in before the picture is taken.
  for (int i = 0; i < 30; ++i) app.frame(1.0 / 60.0);
  const Image img = app.capture();
  const CanvasFit fit = fitCanvas({o.width, o.height});
  // A spot of each kick button away from its words shows the side's colour.
  auto colourAt = [&](Vec2 canvas) {
    const glm::vec2 px = fit.toPixel(canvas);
    return Vec3(img.get(static_cast<int>(px.x), static_cast<int>(px.y)));
  };
  // The picture is half the canvas size, so the scale is 0.5 and (-600, -320) lands on pixel (320
  // - 300, 180 + 160) = (20, 340), near the lower left corner.
  const Vec3 blue = colourAt(Vec2(-600, -320));
  const Vec3 red = colourAt(Vec2(600, -320));
  EXPECT_GT(blue.b, blue.r + 0.2f);
  EXPECT_GT(red.r, red.b + 0.2f);
  EXPECT_GT(app.ui().stats().widgets, 10);

  // Once faded out for the pause they are gone from the picture and from the fingers.
  GameObject* mainObj = app.gameEngine()->scene().find("MainObj");
  mainObj->getComponent<MainScript>()->stopFunction();
  // Two thirds of a second, enough for the kick buttons to fade out and the pause menu to slide
  // in.
  for (int i = 0; i < 40; ++i) app.frame(1.0 / 60.0);
  // The pause's dimming takes the touch there: no kick button beneath it is reached.
  const Widget* under = hitTest(app.gameEngine()->scene(), Vec2(-490, -245));
  ASSERT_NE(under, nullptr);
  EXPECT_EQ(under->gameObject().name(), "pauseDim");
  ASSERT_NE(hitTest(app.gameEngine()->scene(), Vec2(0, 97)), nullptr)
      << "the resume button slid in";
  EXPECT_EQ(hitTest(app.gameEngine()->scene(), Vec2(0, 97))->gameObject().name(), "resumeButton");
}

}  // namespace
