#include "content/WorldCupUi.h"

#include <array>
#include <string>
#include <vector>

#include "content/Countries.h"
#include "content/UiParts.h"
#include "flags/Flags.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "worldcup/globalWorldCup.h"

namespace tv {

using namespace uiparts;

namespace {

const Color kGold{1.0f, 0.84f, 0.25f, 1.0f};
const Color kPlate{0.08f, 0.1f, 0.15f, 0.96f};
const Color kSoft{1.0f, 1.0f, 1.0f, 0.8f};
const Color kCupPurple{0.5f, 0.3f, 0.85f, 1.0f};  // apart from the tournament's green
// The world cup panel lies where the tournament's screens do; its country choice above it.
constexpr int kPanelDepth = 2;
// Must stay greater than the panel's depth, because the choice is opened from the panel and has to
// lie over it.
constexpr int kChoiceDepth = 3;
// With the six rows of the choice this makes 6 * 8 = 48 buttons. The column positions are worked
// out for eight.
constexpr int kCountriesPerRow = 8;

// A full-screen screen, faded out and put away until opened: a dimming that takes every touch
// aimed beneath, and a plate.
GameObject& screen(Scene& scene, const char* name, GameObject& root, int depth, Vec2 plate) {
  // Starts at alpha 0 as well as inactive, so opening it takes both switching it on and raising
  // the alpha.
  GameObject& s = panel(scene, name, &root, Vec3(0.0f), 0.0f);
  s.getComponent<Panel>()->depth = depth;
  GameObject& d =
      button(scene, std::string(name) + "Dim", &s, Vec3(0.0f),
             {kCanvasWidth * 3.0f, kCanvasHeight * 3.0f}, "", "", {Color(0.0f, 0.0f, 0.0f, 0.62f)});
  // The button builder rounds by the shorter side, which on this oversized rectangle would be 2160
  // * 0.28, about 605 units, on a 720-high canvas; the dimming needs square corners.
  d.getComponent<Button>()->cornerRadius = 0.0f;
  backdrop(scene, std::string(name) + "Plate", &s, Vec3(0.0f), plate, kPlate, 28);
  s.setActive(false);
  return s;
}

// A screen's title and the back arrow that closes it, along its top.
void heading(Scene& scene, GameObject& s, const std::string& name, const char* title, int size,
             Vec2 backAt, const char* closeOperation) {
  // Title and arrow share one height; the title stays centred, so only the arrow uses the given x.
  const float y = backAt.y;
  label(scene, name + "Title", &s, {0, y, 0}, title, size, kGold);
  button(scene, name + "BackButton", &s, {backAt.x, y, 0}, {84, 84}, "WorldCup", closeOperation,
         {kDark, nullptr, 0, "iconBack"});
}

Label& leftLabel(Scene& scene, const std::string& name, GameObject& parent, Vec3 pos,
                 const std::string& text, int size, Color color, float width) {
  Label& l = textLabel(scene, name, &parent, pos, text, size, color, width);
  l.alignment = TextAlignment::Left;
  return l;
}

// ---- On the menu ----

void buildMenuParts(Scene& scene, globalWorldCup& cup) {
  GameObject& menu = scene.requireIncludingInactive("MainMenuButtonsPanel");
  GameObject& b = button(scene, "worldCupButton", &menu, {-470, 190, 0}, {300, 84}, "WorldCup",
                         "openWorldCupPanel", {kCupPurple, "WORLD CUP", 34});
  // The caption was created centred under the button's name plus "Text". It moves right to make
  // room for the key well, which covers x from -147 to -101 inside the button's left edge at -150.
  scene.findIncludingInactive("worldCupButtonText")->transform().setLocalPosition({18, 0, 0});
  backdrop(scene, "worldCupButtonKeyWell", &b, {-124, 0, 0}, {46, 46}, Color(0, 0, 0, 0.3f), 12);
  label(scene, "worldCupButtonKey", &b, {-124, 0, 0}, "W", 26, Color(1, 1, 1, 0.85f));

  // Today's match of the chosen country; faded in while the player is in the cup.
  // Under the online button of the same column, clear of the replay button's corner.
  GameObject& box =
      backdrop(scene, "currentMatchMenuWidget", &menu, {-470, -130, 0}, {320, 210}, kDark, 24);
  // Hidden by alpha only; the object stays active.
  box.getComponent<Panel>()->alpha = 0.0f;
  label(scene, "currentMatchTitle", &box, {0, 80, 0}, "WORLD CUP MATCH", 20, kGold);
  const Vec2 flag{64, 40};
  // The flags and names are created without content, and the component keeps the pointers through
  // which today's match is filled in.
  cup.currentCountryFlag = &sprite(scene, "currentCountryFlag", &box, {-110, 34, 0}, flag, "");
  cup.opponentCountryFlag = &sprite(scene, "opponentCountryFlag", &box, {110, 34, 0}, flag, "");
  label(scene, "currentMatchVs", &box, {0, 34, 0}, "VS", 22, kSoft);
  cup.currentCountryName = &label(scene, "currentCountryName", &box, {-50, 34, 0}, "", 22);
  cup.opponentCountryName = &label(scene, "opponentCountryName", &box, {50, 34, 0}, "", 22);
  cup.currentMatchTimeonMenu =
      &label(scene, "currentMatchTimeonMenu", &box, {0, -22, 0}, "", 17, kSoft, 290);
  cup.playTodayMatchButton = &button(scene, "worldCupPlayButton", &box, {0, -72, 0}, {200, 50},
                                     "WorldCup", "playTodayMatch", {kGreen, "PLAY", 28});
  // Switched off separately from the box's fade, so showing the box does not by itself bring up
  // the play button.
  cup.playTodayMatchButton->setActive(false);
  cup.currentMatchMenuWidget = &box;

  // Two boxes in turn: what the world cup is, and the top of its league table.
  const Vec3 at{480, -60, 0};
  // Shares its position and size with the league table below. The table starts at alpha 0, so this
  // box is the one seen first; whatever swaps them must fade one out as the other comes in.
  GameObject& features = backdrop(scene, "featuresWidget", &menu, at, {300, 320}, kDark, 24);
  label(scene, "featuresTitle", &features, {0, 120, 0}, "WORLD CUP", 30, kGold);
  label(scene, "featuresText", &features, {0, 20, 0}, "48 countries\none league", 28, Color(1.0f),
        260);
  label(scene, "featuresHint", &features, {0, -80, 0},
        "Choose your country, join the cup and play today's match for points.", 21, kSoft, 250);
  GameObject& table = backdrop(scene, "fullFixtureWidget", &menu, at, {300, 320}, kDark, 24);
  table.getComponent<Panel>()->alpha = 0.0f;
  label(scene, "fullFixtureTitle", &table, {0, 134, 0}, "LEAGUE TABLE", 24, kGold);
  // Names and points are separate labels so that one can align left and the other right. Their
  // rows line up only while both keep the same font size, the same y and the same number of lines.
  // Neither label is stored in the component, so the object names are the way to reach them.
  leftLabel(scene, "Table", table, {-20, -14, 0}, "", 19, Color(1.0f), 220);
  Label& points = textLabel(scene, "Points", &table, {106, -14, 0}, "", 19, kGold, 50);
  points.alignment = TextAlignment::Right;
  cup.featuresWidget = &features;
  cup.fullFixtureWidget = &table;
}

// ---- The world cup panel ----

void buildPanel(Scene& scene, GameObject& root, globalWorldCup& cup) {
  GameObject& s = screen(scene, "worldCupMainPanel", root, kPanelDepth, {1120, 620});
  heading(scene, s, "worldCup", "WORLD CUP", 52, {-500, 250}, "closeWorldCupPanel");

  label(scene, "yourCountryCaption", &s, {-280, 186, 0}, "YOUR COUNTRY", 24, kSoft);
  GameObject& mine = button(scene, "yourCountryButton", &s, {-280, 92, 0}, {240, 150}, "WorldCup",
                            "chooseCountryPanelOpen", {kSlate});
  // The country buttons of the choice have children with these same two names. A search by name
  // across the scene cannot tell them apart, so start from the button itself.
  sprite(scene, "Sprite", &mine, {0, 18, 0}, {128, 80}, "");
  label(scene, "CountryName", &mine, {0, -50, 0}, "CHOOSE", 26);
  cup.yourCountryButton = &mine;
  cup.yourStatusBar =
      &label(scene, "yourStatusBar", &s, {-280, -30, 0}, "Choose Your Team !", 26, kGold, 480);
  // Join and leave stand side by side, covering x from -510 to -290 and from -270 to -50, and both
  // are active after the build; nothing here decides which one applies.
  cup.joinToCupButton = &button(scene, "joinToCupButton", &s, {-400, -140, 0}, {220, 80},
                                "WorldCup", "joinToCup", {kGreen, "JOIN"});
  cup.leaveToCupButton = &button(scene, "leaveToCupButton", &s, {-160, -140, 0}, {220, 80},
                                 "WorldCup", "leaveToCup", {kRed, "LEAVE"});
  cup.refreshButton = &button(scene, "refreshButton", &s, {-280, -236, 0}, {220, 64}, "WorldCup",
                              "refreshAllLists", {kSlate, "REFRESH", 26});

  backdrop(scene, "top10Plate", &s, {270, -30, 0}, {460, 470}, Color(1, 1, 1, 0.06f), 18);
  label(scene, "top10Title", &s, {270, 176, 0}, "TOP 10", 32, kGold);
  // The component keeps the label's object, not the label. The text given here stands until a list
  // replaces it.
  cup.top10List = &leftLabel(scene, "top10List", s, {270, -44, 0},
                             "Waiting for the world cup service", 26, Color(1.0f), 380)
                       .gameObject();
  cup.worldCupMainPanel = &s;
}

// ---- The choice of country ----

void buildCountryChoice(Scene& scene, GameObject& root, globalWorldCup& cup) {
  GameObject& s = screen(scene, "chooseCountryPanel", root, kChoiceDepth, {1200, 680});
  heading(scene, s, "chooseCountry", "CHOOSE YOUR COUNTRY", 44, {-540, 296},
          "chooseCountryPanelClose");
  // Pointers to the component's own six lists, in row order, so a row number picks the list its
  // buttons go into. Reordering them would file buttons under the wrong row.
  std::array<std::vector<GameObject*>*, 6> groups = {&cup.countryButtons1, &cup.countryButtons2,
                                                     &cup.countryButtons3, &cup.countryButtons4,
                                                     &cup.countryButtons5, &cup.countryButtons6};
  // Until the service's list comes, the buttons show the game's own countries in its order.
  const std::vector<std::string>& codes = countryCodes();
  // Always makes the full 48 buttons: codes beyond that number are not shown, and if there are
  // fewer, the remaining buttons are still created.
  for (std::size_t i = 0; i < groups.size() * kCountriesPerRow; ++i) {
    const int col = static_cast<int>(i) % kCountriesPerRow;
    const int row = static_cast<int>(i) / kCountriesPerRow;
    // The grid is centred across: x runs from -497 to -497 + 142 * 7 = 497, and y from 206 down to
    // -254. Button 13, for example, is column 5 of row 1 and lands at x = 213, y = 114. The steps
    // leave gaps of 12 across and 8 down between buttons of 130 x 84.
    const Vec3 pos{-497.0f + 142.0f * col, 206.0f - 92.0f * row, 0};
    const std::string code = i < codes.size() ? codes[i] : "";
    // Named by its code, the button hands the code to the choice; the list renames it.
    GameObject& b = button(scene, code, &s, pos, {130, 84}, code.c_str(), "chooseCountry", {kDark});
    // The button's target equals its own object's name, so the press is aimed back at this object,
    // where this component sits. Renaming the object means changing the target along with it.
    b.addComponent<WorldCupCountryButton>();
    sprite(scene, "Sprite", &b, {0, 9, 0}, {kFlagWidth * 1.1f, kFlagHeight * 1.1f}, code.c_str());
    label(scene, "CountryName", &b, {0, -29, 0}, code, 18, kSoft);
    groups[static_cast<std::size_t>(row)]->push_back(&b);
  }
  cup.chooseCountryPanel = &s;
}

}  // namespace

void buildWorldCupUi(Scene& scene) {
  GameObject& holder = scene.create("WorldCup");
  auto& cup = holder.addComponent<globalWorldCup>();
  GameObject& root = scene.requireIncludingInactive("UI Root");
  buildMenuParts(scene, cup);
  buildPanel(scene, root, cup);
  buildCountryChoice(scene, root, cup);
  cup.menuEndessToggleButton = &scene.requireIncludingInactive("endlessToggle");
  // The two countries on the score bar, beside their codes in the side names.
  GameObject& hud = scene.requireIncludingInactive("MatchHud");
  const Vec2 flag{kFlagWidth * 0.8f, kFlagHeight * 0.8f};
  cup.scoreBarFlagBlue = &sprite(scene, "worldCupFlagBlue", &hud, {-262, 316, 0}, flag, "");
  cup.scoreBarFlagRed = &sprite(scene, "worldCupFlagRed", &hud, {262, 316, 0}, flag, "");
  cup.scoreBarFlagBlue->setActive(false);
  cup.scoreBarFlagRed->setActive(false);
  // Under the result of today's match: whether the world cup took its score. Between the title
  // and the panel's buttons, wrapped within the width of the title.
  GameObject& end = scene.requireIncludingInactive("EndGamePanel");
  cup.scoreNote = &label(scene, "worldCupScoreNote", &end, {0, 92, 0}, "", 28, Color(1.0f), 860);
  cup.scoreNote->setActive(false);
}

// Works only after the build above, since it requires both the object and its component.
void applyWorldCupSettings(Scene& scene, const std::string& worldCupUrl) {
  scene.requireIncludingInactive("WorldCup").require<globalWorldCup>().baseUrl = worldCupUrl;
}

}  // namespace tv
