/*
 * Builds the tournament's screens and dialogs as scene objects and hands their pointers to
 * MainScript, which shows and fills them later; the cup screen itself goes to MainMenuScript.
 * Buttons carry the name of a target object and of an operation, so both are part of the wiring:
 * most aim at MainObj, while a country button aims at itself and CountryButton passes the choice
 * on. buildTournamentUi is the entry and needs the UI root, the main menu panel and the match HUD
 * to exist already. Helpers derive child names from their parent's name, and some are looked up
 * again by that name. The cup icon used here is painted at the end.
 */
#include "content/TournamentUi.h"

#include <string>

#include "content/Countries.h"
#include "content/UiParts.h"
#include "flags/Flags.h"
#include "match/MainScript.h"
#include "menu/MainMenuScript.h"
#include "platform/paint2d.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "tournament/Cups.h"

namespace tv {

using namespace uiparts;

namespace {

const Color kGold{1.0f, 0.84f, 0.25f, 1.0f};
const Color kPlate{0.08f, 0.1f, 0.15f, 0.96f};
const Color kSlot{1.0f, 1.0f, 1.0f, 0.08f};
const Color kLine{1.0f, 1.0f, 1.0f, 0.35f};
const Color kSoft{1.0f, 1.0f, 1.0f, 0.8f};
// Over the match panels and the outfit screens; the gold dialogs and the in-match dialogs above.
constexpr int kScreenDepth = 2;
// One above the screens, so that a dialog opened from the cup screen is drawn over it;
// buildTournamentUi raises the existing gold dialog to the same depth.
constexpr int kDialogDepth = 3;

// A full-screen dimming that also takes every touch aimed at what lies beneath.
void dim(Scene& scene, const std::string& name, GameObject& parent) {
  // Three times the canvas, centred, covers windows wider or taller than the canvas too. With no
  // target and no operation the button swallows a touch and does nothing.
  GameObject& d =
      button(scene, name.c_str(), &parent, Vec3(0.0f), {kCanvasWidth * 3.0f, kCanvasHeight * 3.0f},
             "", "", {Color(0.0f, 0.0f, 0.0f, 0.62f)});
  d.getComponent<Button>()->cornerRadius = 0.0f;
}

// Makes a hidden screen: its own panel depth, the dimming first, then the plate over it. Callers
// add their content afterwards, while it is inactive, so any lookup of that content by name has to
// include inactive objects.
GameObject& screen(Scene& scene, const char* name, GameObject& root, int depth, Vec2 plate) {
  GameObject& s = panel(scene, name, &root, Vec3(0.0f), 0.0f);
  s.getComponent<Panel>()->depth = depth;
  dim(scene, std::string(name) + "Dim", s);
  backdrop(scene, std::string(name) + "Plate", &s, Vec3(0.0f), plate, kPlate, 28);
  s.setActive(false);
  return s;
}

GameObject& backArrow(Scene& scene, const char* name, GameObject& parent, Vec3 pos,
                      const char* target, const char* operation) {
  return button(scene, name, &parent, pos, {84, 84}, target, operation,
                {kDark, nullptr, 0, "iconBack"});
}

// The balance on a tournament screen, where the menu's own bar lies under the dimming.
GameObject& goldBar(Scene& scene, const std::string& name, GameObject& parent, MainScript& main) {
  // Used by the cup screen and the fixture. Each bar starts at "0" and adds its label to
  // main.goldBarLabels, the list through which the main script can reach every such balance; a bar
  // left out of it would keep its zero.
  GameObject& bar = backdrop(scene, name, &parent, {500, 310, 0}, {232, 64}, kDark, 32);
  bar.getComponent<Panel>()->pinTop = true;
  sprite(scene, name + "Coin", &bar, {-82, 0, 0}, {50, 50}, "gold1");
  GameObject& amount = label(scene, name + "Label", &bar, {22, 0, 0}, "0", 36, kGold);
  // A width of 150 centred on 22 runs from -53 to 97, which clears the coin ending at -57 and
  // stays within the bar's half width of 116.
  amount.getComponent<Label>()->size = {150, 0};
  main.goldBarLabels.push_back(&amount);
  return bar;
}

// A message dialog with one or two buttons.
GameObject& dialog(Scene& scene, GameObject& root, const char* name, const char* title,
                   const char* message, const char* firstText, const char* firstOperation,
                   const char* secondText = nullptr, const char* secondOperation = nullptr) {
  // With secondText the first operation sits on the left button and the second on a red one at the
  // right; without it a single button is centred. secondOperation must come with secondText. The
  // suffixes Text, StayButton, LeaveButton and CloseButton are relied on: buildTournamentUi finds
  // parts of the cup question by them, even though its buttons say CANCEL and PAY.
  GameObject& d = screen(scene, name, root, kDialogDepth, {720, 400});
  const std::string base(name);
  label(scene, base + "Title", &d, {0, 110, 0}, title, 42, kGold);
  GameObject& text = label(scene, base + "Text", &d, {0, 20, 0}, message, 28, kSoft);
  text.getComponent<Label>()->size = {620, 0};
  if (secondText) {
    button(scene, (base + "StayButton").c_str(), &d, {-150, -110, 0}, {260, 80}, "MainObj",
           firstOperation, {kSlate, firstText});
    button(scene, (base + "LeaveButton").c_str(), &d, {150, -110, 0}, {260, 80}, "MainObj",
           secondOperation, {kRed, secondText});
  } else {
    button(scene, (base + "CloseButton").c_str(), &d, {0, -110, 0}, {280, 80}, "MainObj",
           firstOperation, {kSlate, firstText});
  }
  return d;
}

// ---- The tournament screen ----

void buildCupScreen(Scene& scene, GameObject& root, MainScript& main, MainMenuScript& menu) {
  // Unlike the other screens this one has two levels: the holder carries the depth and is the
  // object switched on and off, while the panel inside stays active. Showing the holder is
  // therefore enough to show the screen.
  GameObject& holder = scene.create("tournamentPanel", &root);
  holder.addComponent<Panel>().depth = kScreenDepth;
  GameObject& s = panel(scene, "chooseTournamentPanel", &holder, Vec3(0.0f), 0.0f);
  dim(scene, "tournamentDim", s);
  backdrop(scene, "tournamentPlate", &s, Vec3(0.0f), {1120, 600}, kPlate, 28);
  label(scene, "tournamentTitle", &s, {0, 240, 0}, "TOURNAMENT", 56, kGold);
  GameObject& sub = label(scene, "tournamentSubtitle", &s, {0, 186, 0},
                          "Four teams, two matches: win the semi-final and the final to lift "
                          "the cup. The fee is paid once per cup.",
                          24, kSoft);
  sub.getComponent<Label>()->size = {900, 0};
  // The way back goes to the main menu's object and not to MainObj, because the menu script is the
  // one that holds this screen.
  backArrow(scene, "tournamentBackButton", s, {-500, 240, 0}, "MainMenuButtonsPanel",
            "closeTournamentModeScreen");
  goldBar(scene, "tournamentGoldBar", s, main);

  struct CupLook {
    const char* name;
    const char* title;
    const char* needs;
  };
  // The order is that of the cups, and a null in the last column means the cup has no condition,
  // so no lock is built for it.
  const CupLook looks[3] = {{"cup1", "AMATEUR CUP", nullptr},
                            {"cup2", "SENIOR CUP", "Win the amateur cup"},
                            {"cup3", "MASTER CUP", "Win the senior cup"}};
  GameObject* buttons[3] = {};
  for (int i = 0; i < 3; ++i) {
    // Cups are numbered from 1, so index 0 asks for cup 1. Cups 1 to 3 must all exist, as the
    // result is used at once.
    const cups::Cup& cup = *cups::cup(i + 1);
    const std::string base(looks[i].name);
    // The cards stand at x = -350, 0 and 350 and are 300 wide, which leaves gaps of 50. Their
    // operations are tournament_1 to tournament_3, matching the cup numbers.
    GameObject& b =
        button(scene, looks[i].name, &s, {-350.0f + 350.0f * i, -40, 0}, {300, 330}, "MainObj",
               ("tournament_" + std::to_string(i + 1)).c_str(), {cup.buttonColour});
    sprite(scene, base + "Icon", &b, {0, 60, 0}, {150, 150}, "iconCup")
        .getComponent<Sprite>()
        ->color = shade(cup.colour, 0.55f);
    // White words vanish on the amateur cup's light grey: a light button takes dark words.
    const Vec4 bc = cup.buttonColour;
    // Weighs the channels by how bright they look; the weights add up to 1, so a grey of 0.8 gives
    // 0.8 and takes dark words, while a pure blue gives 0.11 and keeps white ones.
    const bool light = 0.3f * bc.r + 0.59f * bc.g + 0.11f * bc.b > 0.6f;
    label(scene, base + "Title", &b, {0, -46, 0}, looks[i].title, 32,
          light ? Color(0.12f, 0.14f, 0.2f, 1.0f) : Color(1.0f));
    sprite(scene, base + "FeeCoin", &b, {-40, -100, 0}, {44, 44}, "gold1");
    label(scene, base + "Fee", &b, {20, -100, 0}, std::to_string(cup.fee).c_str(), 34, kGold);
    if (looks[i].needs) {
      // Shown while the previous cup has not been won; the cup still answers with its dialog.
      GameObject& lock = panel(scene, (base + "Lock").c_str(), &b);
      // As large as the card, so it veils all of it. No pointer to the lock is stored, so code
      // that shows or hides it depends on the names cup2Lock and cup3Lock.
      backdrop(scene, base + "LockPlate", &lock, {0, 0, 0}, {300, 330}, Color(0, 0, 0, 0.45f), 84);
      sprite(scene, base + "LockIcon", &lock, {0, 60, 0}, {110, 110}, "iconLock");
      label(scene, base + "LockText", &lock, {0, -146, 0}, looks[i].needs, 22, kSoft);
    }
    GameObject& badge =
        backdrop(scene, base + "InProgress", &b, {0, 150, 0}, {220, 44}, kGreen, 22);
    label(scene, base + "InProgressText", &badge, Vec3(0.0f), "IN PROGRESS", 24);
    badge.setActive(false);
    // The badges go in by cup order, and the general message is added after the loop. In a list
    // that starts empty, indices 0 to 2 are the cups' badges and index 3 is the message; code
    // reading it by index depends on this order.
    main.inProgressTournament.push_back(&badge);
    buttons[i] = &b;
  }
  GameObject& any =
      label(scene, "tournamentInProgress", &s, {0, -250, 0},
            "A cup is in progress: play it to its prize before entering another.", 24, kGold);
  any.setActive(false);
  main.inProgressTournament.push_back(&any);
  main.cup1 = buttons[0];
  main.cup2 = buttons[1];
  main.cup3 = buttons[2];
  // Hidden only once everything is built; the menu script receives the holder, not the inner
  // panel.
  holder.setActive(false);
  menu.tournamentPanel = &holder;
}

// ---- The country pick ----

void buildCountryPick(Scene& scene, GameObject& root, MainScript& main) {
  GameObject& s = screen(scene, "countrypickPanel", root, kScreenDepth, {1200, 680});
  label(scene, "countrypickTitle", &s, {0, 296, 0}, "PICK YOUR COUNTRY", 44, kGold);
  backArrow(scene, "countrypickBackButton", s, {-540, 296, 0}, "MainObj", "chooseCountryClose");
  constexpr int kColumns = 8;
  const std::vector<std::string>& codes = countryCodes();
  for (size_t i = 0; i < codes.size(); ++i) {
    // Fills row by row: index 10 gives column 2, row 1, at x = -497 + 284 = -213 and y = 220 - 92
    // = 128. Eight columns run from -497 to 497, evenly about the centre. The plate's lower edge
    // at -340 leaves room for six rows, so 48 countries fit; more need a smaller step or a larger
    // plate.
    const int col = static_cast<int>(i) % kColumns, row = static_cast<int>(i) / kColumns;
    const Vec3 pos{-497.0f + 142.0f * col, 220.0f - 92.0f * row, 0};
    const std::string& code = codes[i];
    // The button's name is its code, which is also its flag's sprite name.
    GameObject& b =
        button(scene, code.c_str(), &s, pos, {130, 84}, code.c_str(), "pickCountry", {kDark});
    // The button's target is its own name, so pickCountry arrives at this same object and this
    // component answers it.
    b.addComponent<CountryButton>();
    sprite(scene, code + "Flag", &b, {0, 9, 0}, {kFlagWidth * 1.1f, kFlagHeight * 1.1f},
           code.c_str());
    label(scene, code + "Code", &b, {0, -29, 0}, code.c_str(), 18, kSoft);
  }
  main.countrypickPanel = &s;
}

// ---- The fixture ----

// The bracket is laid out in the flags' own units and scaled up: each flag's holder sits where
// its moves (up 35, across 28 or -29.5, up to 60, to the centre and 100) meet the others'.
constexpr float kBracketScale = 3.2f;
// The holders' x in flag units, in two pairs, one for each semi-final. The first pair meets over
// one point: -127.5 + 28 and -70 - 29.5 are both -99.5.
constexpr float kHolderX[4] = {-127.5f, -70.0f, 69.5f, 127.5f};
constexpr float kBracketY = -190.0f;

// Turns flag units into the screen's units: (0, 100), the champion's place, becomes (0, -190 +
// 320) = (0, 130). It has to agree with the position and scale of the fixtureFlags panel, or the
// flags would miss their slots.
Vec3 bracketPoint(float x, float y) {
  return {x * kBracketScale, kBracketY + y * kBracketScale, 0};
}

// Draws the box that spans both points, so a and b must share an x or a y; a slanted pair would
// give a filled rectangle. The added 4 is the thickness across the line and lengthens each end by
// 2, which closes the corners where lines meet.
void line(Scene& scene, const std::string& name, GameObject& parent, Vec3 a, Vec3 b) {
  const Vec3 mid = (a + b) * 0.5f;
  const Vec2 size{std::abs(b.x - a.x) + 4.0f, std::abs(b.y - a.y) + 4.0f};
  backdrop(scene, name, &parent, mid, size, kLine, 2);
}

// A flag of 30 by 18.75 units is 96 by 60 once scaled by 3.2, so this slot shows a rim of 8 on
// every side.
void slot(Scene& scene, const std::string& name, GameObject& parent, Vec3 at) {
  backdrop(scene, name, &parent, at, {112, 76}, kSlot, 10);
}

void buildBracket(Scene& scene, GameObject& s) {
  // Slots: the draw, the semi-finals, the final, the champion.
  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i);
    // Height 1 is where a flag's sprite rests within its holder; the first move of 35 brings it to
    // 36, the semi-final slot.
    slot(scene, "fixtureDrawSlot" + n, s, bracketPoint(kHolderX[i], 1));
    slot(scene, "fixtureSemiSlot" + n, s, bracketPoint(kHolderX[i], 36));
    // A slot reaches 38 / 3.2, about 11.9 units, above and below its centre. The line from 13 to
    // 24 thus just fills the space between the slots at 1 and 36.
    line(scene, "fixtureDrawLine" + n, s, bracketPoint(kHolderX[i], 13),
         bracketPoint(kHolderX[i], 24));
  }
  // Both finalists' places are reckoned from the left holder of each pair plus its 28 across.
  const float finalX[2] = {kHolderX[0] + 28.0f, kHolderX[2] + 28.0f};
  for (size_t k = 0; k < 2; ++k) {
    const std::string n = std::to_string(k);
    const float left = kHolderX[2 * k], right = kHolderX[2 * k + 1];
    // Starts at 48, just above the semi-final slot, and rises to the bar at 50 that joins the
    // pair.
    line(scene, "fixtureSemiUpL" + n, s, bracketPoint(left, 48), bracketPoint(left, 50));
    line(scene, "fixtureSemiUpR" + n, s, bracketPoint(right, 48), bracketPoint(right, 50));
    line(scene, "fixtureSemiBar" + n, s, bracketPoint(left, 50), bracketPoint(right, 50));
    slot(scene, "fixtureFinalSlot" + n, s, bracketPoint(finalX[k], 60));
    label(scene, "fixtureSemiName" + n, &s, bracketPoint((left + right) * 0.5f, -14),
          k == 0 ? "SEMI-FINAL 1" : "SEMI-FINAL 2", 22, kSoft);
  }
  // Half a slot's width is 56 / 3.2 = 17.5 units, so stepping in by 18 starts the bar just outside
  // each finalist's slot.
  line(scene, "fixtureFinalBar", s, bracketPoint(finalX[0] + 18, 60),
       bracketPoint(finalX[1] - 18, 60));
  slot(scene, "fixtureChampionSlot", s, bracketPoint(0, 100));
  // Rises from the middle of the final's bar and stops at 88, right under the champion's slot.
  line(scene, "fixtureChampionLine", s, bracketPoint(0, 60), bracketPoint(0, 88));
  label(scene, "fixtureFinalName", &s, bracketPoint(0, 50), "FINAL", 22, kSoft);
}

// Returns the button and hands its amount label out through labelOut, which must not be null. The
// label has a name of its own so that the amount can be told from the button's fixed text. The
// button starts hidden with an amount of "0", to be filled in before it is shown.
GameObject& claimButton(Scene& scene, const char* name, GameObject& parent, Vec3 pos,
                        const char* operation, const char* labelName, GameObject** labelOut) {
  GameObject& b = button(scene, name, &parent, pos, {340, 84}, "MainObj", operation, {kGreen});
  label(scene, std::string(name) + "Text", &b, {-64, 0, 0}, "CLAIM", 34);
  sprite(scene, std::string(name) + "Coin", &b, {34, 0, 0}, {44, 44}, "gold1");
  GameObject& amount = label(scene, labelName, &b, {98, 0, 0}, "0", 34, kGold);
  *labelOut = &amount;
  b.setActive(false);
  return b;
}

// Builds the whole fixture at once, for the time before, between and after the matches. Several
// buttons share a place, and the main script decides through the stored pointers which are
// visible.
void buildFixture(Scene& scene, GameObject& root, MainScript& main) {
  GameObject& s = screen(scene, "fixturPanel", root, kScreenDepth, {1220, 700});
  label(scene, "fixtureTitle", &s, {0, 312, 0}, "FIXTURE", 44, kGold);
  main.fiksturbackButton =
      &backArrow(scene, "fiksturbackButton", s, {-548, 300, 0}, "MainObj", "fixturBack");
  GameObject& bar = goldBar(scene, "fixtureGoldBar", s, main);
  // The spinning coin the end of a tournament match leaves on its last frame.
  scene.findIncludingInactive("fixtureGoldBarCoin")->setTag("goldSprite");

  main.fixCupSprite = &sprite(scene, "fixCupSprite", &s, {0, 226, 0}, {120, 120}, "iconCup");
  label(scene, "champCaption", &s, {-420, 200, 0}, "CHAMPION", 26, kSoft);
  sprite(scene, "champCoin", &s, {-464, 158, 0}, {40, 40}, "gold1");
  main.champLabel = &label(scene, "champLabel", &s, {-400, 158, 0}, "", 34, kGold);
  label(scene, "runnerupCaption", &s, {420, 200, 0}, "RUNNER-UP", 26, kSoft);
  sprite(scene, "runnerupCoin", &s, {376, 158, 0}, {40, 40}, "gold1");
  main.runnerupLabel = &label(scene, "runnerupLabel", &s, {440, 158, 0}, "", 34, kGold);

  buildBracket(scene, s);
  // Inside this panel positions are in flag units: its place and scale repeat bracketPoint, so a
  // move of 35 here covers 112 on the screen and ends in the slot drawn there.
  GameObject& flags = panel(scene, "fixtureFlags", &s, {0, kBracketY, 0});
  flags.transform().setLocalScale(Vec3(kBracketScale));
  const char* kFlagNames[4] = {"cflag_row0", "cflag_row1", "cflag_row2", "cflag_row3"};
  for (int i = 0; i < 4; ++i) {
    GameObject& holder =
        panel(scene, (std::string(kFlagNames[i]) + "Holder").c_str(), &flags, {kHolderX[i], 0, 0});
    GameObject& f = sprite(scene, kFlagNames[i], &holder, {0, 1, 0}, {30, 18.75f}, "");
    // Row i must be the flag in holder i, since the moves differ between the left and right holder
    // of a pair; the loop's order keeps the two in step.
    main.cflag_rows.push_back(&f);
  }

  // The fixture's own buttons on the right, the after-match ones on the left, so that both
  // offers of a finished tournament can stand side by side.
  main.fiksturStartbuttonMatch1 =
      &button(scene, "fiksturStartbuttonMatch1", &s, {0, -300, 0}, {380, 84}, "MainObj",
              "fiksturstartmatch1", {kBlue, "PLAY SEMI-FINAL"});
  // Stands exactly where the semi-final's button does, so only one of the two may be active at a
  // time.
  main.fiksturStartbuttonMatch2 =
      &button(scene, "fiksturStartbuttonMatch2", &s, {0, -300, 0}, {380, 84}, "MainObj",
              "fiksturstartmatch2", {kBlue, "PLAY THE FINAL"});
  main.getRewardButton =
      &claimButton(scene, "getRewardButton", s, {250, -300, 0}, "getRewardClaimTournament",
                   "getRewardText", &main.getRewardText);
  // The left place, shared with the three claim buttons below. The centre buttons reach x = 190
  // while the side ones begin at 80 from the middle, so a centre button and a side button must not
  // be shown together either.
  main.backMenuButtonAfterWin =
      &button(scene, "backMenuButtonAfterWin", &s, {-250, -300, 0}, {340, 84}, "MainObj",
              "backMenuafterWinGameButtonFunc", {kSlate, "MENU"});
  main.startSecondMatchAfterFirstWininTournament =
      &button(scene, "startSecondMatchAfterFirstWininTournament", &s, {250, -300, 0}, {340, 84},
              "MainObj", "startSecondMatchAfterFirstWin", {kBlue, "PLAY THE FINAL"});
  main.getRewardAfterFirstLoseinTournament =
      &claimButton(scene, "getRewardAfterFirstLoseinTournament", s, {-250, -300, 0},
                   "getRewardAfterFirstLose", "afterrewCount1", &main.afterrewCount1);
  main.getRewardAfterSecondWininTournament =
      &claimButton(scene, "getRewardAfterSecondWininTournament", s, {-250, -300, 0},
                   "getRewardAfterSecondWin", "afterrewCount2", &main.afterrewCount2);
  main.getRewardAfterSecondLoseinTournament =
      &claimButton(scene, "getRewardAfterSecondLoseinTournament", s, {-250, -300, 0},
                   "getRewardAfterSecondLose", "afterrewCount3", &main.afterrewCount3);
  // claimButton hides what it makes, but these four come from the plain button helper and would
  // otherwise be visible from the start.
  for (GameObject* b :
       {main.fiksturStartbuttonMatch1, main.fiksturStartbuttonMatch2, main.backMenuButtonAfterWin,
        main.startSecondMatchAfterFirstWininTournament})
    b->setActive(false);
  // The amounts of the last outcome, kept beside the one the reward button pays; not drawn.
  for (auto [field, name] :
       {std::pair{&main.getRewardText_afterEndTournament, "getRewardText_afterEndTournament"},
        {&main.getRewardText_afterEndTournamentSecLoss, "getRewardText_afterEndTournamentSecLoss"},
        {&main.getRewardText_afterEndTournamentFirstLoss,
         "getRewardText_afterEndTournamentFirstLoss"}}) {
    *field = &label(scene, name, &s, Vec3(0.0f), "", 24);
    (*field)->setActive(false);
  }

  // The after-match prize flies to this bar: the end panel is not shown after a tournament match.
  GameObject& layer = panel(scene, "fixtureCoinBurst", &bar, {-87, 7, 0});
  // These coins already belong to the main script and are only moved under the gold bar here. They
  // must be set before this runs: a null one is skipped and is not moved later by this code.
  for (GameObject* c : {main.rewAfterAfter1, main.rewAfterAfter2, main.rewAfterAfter3})
    if (c) c->setParent(&layer, false);
  main.fixturPanel = &s;
}

}  // namespace

// Hands over the button's own object, whose name is the country's code. For any other operation it
// returns false, so the caller can tell that nothing was done.
bool CountryButton::invoke(std::string_view operation) {
  if (operation != "pickCountry") return false;
  mainScriptOf(scene()).pickCountry(&gameObject());
  return true;
}

// Call it once the menu and the match HUD are built, since it looks up their objects and cannot go
// on without them. It also expects the main script's prize coins and gold dialog to be set by
// then: both are checked for null and left alone when absent.
void buildTournamentUi(Scene& scene, MainScript& main) {
  GameObject& root = *scene.findIncludingInactive("UI Root");
  MainMenuScript& menu =
      scene.requireIncludingInactive("MainMenuButtonsPanel").require<MainMenuScript>();
  buildCupScreen(scene, root, main, menu);
  buildCountryPick(scene, root, main);
  buildFixture(scene, root, main);
  main.needAmateurPanel = &dialog(scene, root, "needAmateurPanel", "WIN THE AMATEUR CUP FIRST",
                                  "The senior cup opens once you have won the amateur cup.",
                                  "CLOSE", "amateurNeedClose");
  main.needSeniorPanel =
      &dialog(scene, root, "needSeniorPanel", "WIN THE SENIOR CUP FIRST",
              "The master cup opens once you have won the senior cup.", "CLOSE", "seniorNeedClose");
  // STAY is the first button and only closes the question; LEAVE is the second and carries the
  // operation that gives the match up.
  main.tournamentSurePanel =
      &dialog(scene, root, "tournamentSurePanel", "LEAVE THE MATCH?",
              "A tournament match you leave counts as lost.", "STAY", "tournamentSureQuitClose",
              "LEAVE", "tournamentSureQuitCloseLEAVEGAME");
  main.youcantrestartPanel = &dialog(scene, root, "youcantrestartPanel", "NO RESTARTS",
                                     "A tournament match is played once: it cannot be restarted.",
                                     "OK", "youCantRestartClose");
  // The fee of a cup is paid only after this question, as a gold dialog asks before a video.
  main.cupConfirmPanel = &dialog(scene, root, "cupConfirmPanel", "ENTER THE CUP?", "", "CANCEL",
                                 "cupConfirmNo", "PAY", "cupConfirmYes");
  // The question's text is left blank at build time and the main script keeps pointers to it and
  // to the pay button's label, so that both can name the chosen cup's terms. The names follow from
  // dialog() and its button suffixes; renaming one there breaks these lookups.
  main.cupConfirmText = scene.findIncludingInactive("cupConfirmPanelText");
  main.cupConfirmPayText = scene.findIncludingInactive("cupConfirmPanelLeaveButtonText");
  // dialog() makes every second button red; here that button is the one that agrees to pay, so it
  // is recoloured after the fact.
  scene.requireIncludingInactive("cupConfirmPanelLeaveButton").require<Button>().color = kGreen;
  // The two countries of a tournament match, beside the sides' names on the score bar.
  GameObject& hud = scene.requireIncludingInactive("MatchHud");
  const Vec2 flag{kFlagWidth * 0.8f, kFlagHeight * 0.8f};
  main.tournamentFlagBlue = &sprite(scene, "tournamentFlagBlue", &hud, {-262, 316, 0}, flag, "");
  main.tournamentFlagRed = &sprite(scene, "tournamentFlagRed", &hud, {262, 316, 0}, flag, "");
  // Both start hidden, as a match outside the tournament has no countries to show.
  main.tournamentFlagBlue->setActive(false);
  main.tournamentFlagRed->setActive(false);
  // The gold dialog opens over the cup screen when a fee is short.
  if (main.insuffPanel)
    if (auto* p = main.insuffPanel->getComponent<Panel>()) p->depth = kDialogDepth;
}

// ---- Sprites ----

std::vector<SpriteCell> tournamentSprites() {
  using P = Vec2;
  // The cup is painted white on purpose for tinting: the cup screen colours one and the same
  // sprite differently for each card.
  std::vector<SpriteCell> cells;
  cells.push_back(
      {"iconCup", 128, 128, [](Painter& p) {
         const Color c(1.0f);
         // The bowl, its handles, the stem and the base.
         p.fill([](P q) { return std::max(sdCircle(q, P(0.5f, 0.3f), 0.3f), 0.3f - q.y); }, c);
         // The rim covers 0.18 to 0.3 and ends where the half disc of the bowl begins, so the two
         // join into one shape.
         p.fill([](P q) { return sdBox(q, P(0.5f, 0.24f), P(0.3f, 0.06f), 0.02f); }, c);
         // The handles are rings centred on the bowl's outer edges at x = 0.2 and 0.8; their inner
         // halves melt into the white bowl and only the outer loops stand out.
         p.fill([](P q) { return sdRing(q, P(0.2f, 0.36f), 0.1f, 0.03f); }, c);
         p.fill([](P q) { return sdRing(q, P(0.8f, 0.36f), 0.1f, 0.03f); }, c);
         // The stem runs from 0.58 to 0.78, a little into the bowl above, which ends at 0.6, and
         // into the base below, which starts at 0.77. These overlaps keep seams from showing
         // between the parts.
         p.fill([](P q) { return sdBox(q, P(0.5f, 0.68f), P(0.05f, 0.1f), 0.01f); }, c);
         p.fill([](P q) { return sdBox(q, P(0.5f, 0.82f), P(0.2f, 0.05f), 0.02f); }, c);
         p.fill([](P q) { return sdBox(q, P(0.5f, 0.9f), P(0.26f, 0.04f), 0.02f); }, c);
       }});
  return cells;
}

}  // namespace tv
