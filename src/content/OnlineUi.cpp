/*
 * Builds the online screens as hidden panels and wires them to the two objects that run them.
 * buildOnlineUi finds "UI Root" and the ApiClass_ on "Online Root", then calls one builder per
 * screen; each creates its parts and stores pointers to those needed later in ApiClass_,
 * MainScript or both. Buttons hold no pointers: they name a target object and an operation as
 * strings, so a name changed on one side only still compiles. openOnlineScreenForPicture works on
 * the finished screens and stages a match result or a lost connection through the operations of
 * those same two objects.
 */
#include "content/OnlineUi.h"

#include <string>
#include <vector>

#include "content/CustomizeUi.h"
#include "content/GameLoader.h"
#include "content/UiParts.h"
#include "customization/Customization.h"
#include "match/MainScript.h"
#include "match/StoredKeys.h"
#include "online/ApiClass_.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace tv {

using namespace uiparts;

namespace {

const Color kGold{1.0f, 0.84f, 0.25f, 1.0f};
const Color kDim{0.0f, 0.0f, 0.0f, 0.6f};
// Opaque: the menu never shows through a screen's content.
const Color kPlate{0.08f, 0.1f, 0.15f, 1.0f};
const Color kRow{1.0f, 1.0f, 1.0f, 0.06f};
const Color kMuted{1.0f, 1.0f, 1.0f, 0.7f};
const Color kShadow{0.0f, 0.0f, 0.0f, 0.55f};
// Three canvases each way, centred on the screen, so the dim reaches one whole canvas past each
// edge.
constexpr Vec2 kDimSize{kCanvasWidth * 3.0f, kCanvasHeight * 3.0f};
// Over the menu and the match panels; the error panels over every other online screen.
constexpr int kScreenDepth = 20;
// The builders also use steps in between: 20 for the hub, the rooms and the end panel, 22 for the
// search, 25 for the full leaderboard and the rematch, 30 for the panel that holds connecting,
// register and logging in, and 40 here. A new screen needs a place in this order.
constexpr int kErrorDepth = 40;
// The ads manager's operation the rematch panel's advert offer calls.
constexpr std::string_view kRematchAdOfferOperation = "ShowRewardedAdRematch";

// A screen that starts hidden at alpha 0, dimming what lies under it.
GameObject& screen(Scene& scene, const std::string& name, GameObject* parent, int depth,
                   bool dimmed = true) {
  // Two things keep a screen hidden, the zero alpha and the inactive flag, so showing it means
  // changing both. Callers add the contents after this returns, while the panel is already off.
  GameObject& p = panel(scene, name, parent, Vec3(0.0f), 0.0f);
  p.getComponent<Panel>()->depth = depth;
  // The dim is a child of the panel, so it comes and goes with the screen and needs no switching
  // of its own.
  if (dimmed) touchDim(scene, name + "Dim", &p, kDimSize, kDim);
  p.setActive(false);
  return p;
}

// A text drawn twice, as the screens name both: "<name>S" a dark copy under "<name>".
GameObject& twin(Scene& scene, const std::string& name, GameObject* parent, Vec3 pos,
                 const std::string& text, int size, Color color = Color(1.0f)) {
  // The dark copy is made first and sits 3 units right and 3 down. Its own label shadow is turned
  // off because the copy already is the shadow of the text in front.
  label(scene, name + "S", parent, pos + Vec3(3, -3, 0), text, size, kShadow)
      .getComponent<Label>()
      ->shadow = false;
  // Only the front label is returned. The copy is a separate object with its own text, so a change
  // of wording has to reach both "<name>" and "<name>S", or the old words stay behind the new
  // ones.
  return label(scene, name, parent, pos, text, size, color);
}

GameObject& leftLabel(Scene& scene, const std::string& name, GameObject* parent, Vec3 pos,
                      const std::string& text, int size, float width, Color color = Color(1.0f)) {
  // The width gives the left alignment an edge to start from, so lines of different length, such
  // as the profile's WIN and POINT, begin at the same x.
  Label& l = textLabel(scene, name, parent, pos, text, size, color, width);
  l.alignment = TextAlignment::Left;
  return l.gameObject();
}

// Where a side's two figures stand on a panel: the middle of the pair and its width.
struct FigurePair {
  float x, width;
};

// Four figures of blocks drawn over a panel, two per side, blue on the left.
std::vector<GameObject*> panelFigures(Scene& scene, const BodyTuning& d,
                                      const std::vector<std::string>& names,
                                      const std::vector<FigurePair>& pairs, float middleY,
                                      float share) {
  // Expects four names, the left side's two first, and two pairs; neither size is checked. The
  // result keeps the order of the names, and buildEnd relies on that when it hands out its figures
  // by index.
  std::vector<GameObject*> figures;
  for (size_t side = 0; side < 2; ++side) {
    // Each side gets a stage of its own because the turn is set per stage. It is named after the
    // side's first figure, for example "mpBluePlayer1DummyStage".
    auto& stage = scene.create(names[side * 2] + "Stage").addComponent<PreviewStage>();
    stage.screenShare = share;
    stage.turn = side == 0 ? 20.0f : -20.0f;  // each side turns a little towards the other
    const FigurePair& w = pairs[side];
    for (size_t k = 0; k < 2; ++k) {
      const std::string& n = names[side * 2 + k];
      GameObject& f = scene.create(n);
      figureBlocks(scene, d, n, f, true);
      // The figures are created without the panel as parent, so hiding the screen does not hide
      // them. Whoever opens or closes the screen has to switch them as well.
      f.setActive(false);
      stage.figures.push_back(&f);
      // spots and figures are filled side by side, so an index means the same figure in both. For
      // a pair at x -320 with width 300 the offset is 0.22 * 300 = 66, which puts the two at -386
      // and -254.
      stage.spots.emplace_back(w.x + (k == 0 ? -0.22f : 0.22f) * w.width, middleY);
      figures.push_back(&f);
    }
    stage.place();  // in place before start-up records the home positions
  }
  return figures;
}

// One shape for the three error panels, which differ in their texts, in the MainObj operation
// behind OK and in the pointer to fill. They hang under the UI root and not under the online
// panel, so they can show while that panel is off. The panel's name is the prefix of its parts'
// names, which keeps them distinct among the three.
void errorPanel(Scene& scene, GameObject& root, const char* name, const char* title,
                const char* text, const char* closeOp, GameObject** slot) {
  GameObject& p = screen(scene, name, &root, kErrorDepth);
  backdrop(scene, std::string(name) + "Plate", &p, Vec3(0.0f), {760, 360}, kPlate, 28);
  label(scene, std::string(name) + "Title", &p, {0, 110, 0}, title, 44, Color(1, 0.45f, 0.4f, 1));
  label(scene, std::string(name) + "Text", &p, {0, 20, 0}, text, 28, kMuted, 640);
  button(scene, std::string(name) + "OkButton", &p, {0, -110, 0}, {260, 80}, "MainObj", closeOp,
         {kSlate, "OK"});
  *slot = &p;
}

// The waiting text and "CONNECTED!" share one spot. The second is active from the start but has
// alpha 0, so swapping them is a matter of alpha and not of activation.
void buildConnecting(Scene& scene, GameObject& online, ApiClass_& api) {
  GameObject& p = screen(scene, "ConnectingToserver", &online, 0);
  backdrop(scene, "ConnectingPlate", &p, Vec3(0.0f), {720, 240}, kPlate, 28);
  Label& connecting =
      textLabel(scene, "connectServerLabel", &p, {0, 0, 0}, "CONNECTING TO SERVER   ", 40);
  // Left aligned in a fixed width, so the words keep their place when the characters at the end of
  // the text change; centred text would shift with each change.
  connecting.alignment = TextAlignment::Left;
  connecting.size = {560, 0};
  api.connectServerLabel = &connecting.gameObject();
  GameObject& connected = label(scene, "connecttedServerLabel", &p, {0, 0, 0}, "CONNECTED!", 44,
                                Color(0.3f, 1, 0.4f, 1));
  connected.getComponent<Label>()->alpha = 0.0f;
  api.connecttedServerLabel = &connected;
  button(scene, "connectingBackButton", &p, {-320, 80, 0}, {60, 60}, "Online Root",
         "connectingCancel", {kSlate, nullptr, 0, "iconBack"});
  api.ConnectingToserverPanel = &p;
}

// ApiClass_ gets the parts that change while a name is checked, and the panel itself goes to both
// ApiClass_ and MainScript. The plate spans y 30 to 350 (190 plus or minus 160), and the other
// parts stay within that height or above y 30, which leaves the lower half free.
void buildRegister(Scene& scene, GameObject& online, ApiClass_& api, MainScript& main) {
  // The keys come up over the lower half of the screen: everything here sits above them.
  GameObject& p = screen(scene, "RegisterScreen", &online, 0);
  backdrop(scene, "RegisterPlate", &p, {0, 190, 0}, {900, 320}, kPlate, 28);
  label(scene, "RegisterTitle", &p, {0, 310, 0}, "CHOOSE YOUR NICKNAME", 40, kGold);
  label(scene, "statusregLabel_", &p, {0, 250, 0}, "", 26);
  GameObject& field = scene.create("nicknameField", &p);
  field.transform().setLocalPosition({-90, 170, 0});
  auto& input = field.addComponent<TextInput>();
  input.size = {500, 76};
  input.focusWhenShown = true;  // a keyboard types the name at once, as the screen says
  // No limit of its own: the placeholder's letters go when typing starts (ApiClass_ keeps a
  // name to 32 letters), and the check says when a name is longer than 16.
  api.nicknameField = &field;
  label(scene, "nicknameRule", &p, {-90, 112, 0}, "1 to 16 letters", 20, kMuted);
  api.okButtonGreen = &button(scene, "okButtonGreen", &p, {280, 170, 0}, {220, 76}, "Online Root",
                              "tryRegisterUsername", {kGreen, "REGISTER", 30});
  // The grey twin of the REGISTER button, in the same place and size. It is a plain backdrop
  // without an operation, so pressing it registers nothing. Both are active after the build; the
  // pointers in ApiClass_ let it choose which one shows.
  GameObject& red = backdrop(scene, "okButtonRed", &p, {280, 170, 0}, {220, 76},
                             Color(0.4f, 0.4f, 0.45f, 1.0f), 21);
  label(scene, "okButtonRedText", &red, Vec3(0.0f), "REGISTER", 30, Color(1, 1, 1, 0.45f));
  api.okButtonRed = &red;
  // The bar is a panel of its own with alpha 0, so the plate and its text can be faded together
  // through one value.
  GameObject& bar = panel(scene, "validBar", &p, {0, 70, 0}, 0.0f);
  backdrop(scene, "validBarPlate", &bar, Vec3(0.0f), {300, 50}, Color(0.95f, 0.55f, 0.12f, 1), 18);
  api.validLabel = &label(scene, "validLabel", &bar, Vec3(0.0f), "CHECKING.", 26);
  api.validBar = &bar;
  button(scene, "registerCloseButton", &p, {-410, 310, 0}, {72, 72}, "MainObj",
         "firstRegisterClose", {kSlate, nullptr, 0, "iconBack"});
  api.RegisterScreenPanel = &p;
  main.firstRegisterScreenPanel = &p;
}

void buildLoggingIn(Scene& scene, GameObject& online, ApiClass_& api) {
  GameObject& p = screen(scene, "LoggingScreen", &online, 0);
  backdrop(scene, "LoggingPlate", &p, Vec3(0.0f), {600, 220}, kPlate, 28);
  Label& l = textLabel(scene, "ldslds", &p, Vec3(0.0f), "LOGGING IN   ", 44, kGold);
  // Left aligned in a fixed width for the same reason as the connecting text: the words stay put
  // while the end of the text changes.
  l.alignment = TextAlignment::Left;
  l.size = {360, 0};
  api.LoggingScreenPanel = &p;
}

// The hub is built empty: captions stand in the profile labels, and the names and scores are blank
// until ApiClass_ fills them through the pointers stored here. The panel goes to MainScript, whose
// object also receives the back, rooms and full leaderboard buttons.
void buildMultiplayer(Scene& scene, GameObject& root, ApiClass_& api, MainScript& main) {
  GameObject& p = screen(scene, "MultiplayerPanel", &root, kScreenDepth);
  backdrop(scene, "MultiplayerPlate", &p, Vec3(0.0f), {1180, 640}, kPlate, 32);
  label(scene, "MultiplayerTitle", &p, {0, 280, 0}, "ONLINE", 52, kGold);
  button(scene, "MultiplayerBackButton", &p, {-530, 270, 0}, {72, 72}, "MainObj",
         "MuliplayerMenuOut", {kSlate, nullptr, 0, "iconBack"});

  // The profile on the left.
  backdrop(scene, "profilePlate", &p, {-330, 20, 0}, {440, 400}, kRow, 22);
  api.myNick = &label(scene, "myNick", &p, {-330, 180, 0}, "", 40, Color(0.62f, 0.8f, 1.0f, 1.0f));
  api.myWinCount = &leftLabel(scene, "myWinCount", &p, {-330, 110, 0}, "WIN: ", 30, 360);
  api.myLossCount = &leftLabel(scene, "myLossCount", &p, {-330, 60, 0}, "LOSS: ", 30, 360);
  api.myinfoPoint = &leftLabel(scene, "myinfoPoint", &p, {-330, 10, 0}, "POINT: ", 30, 360);
  api.myinfoRanking = &leftLabel(scene, "myinfoRanking", &p, {-330, -40, 0}, "RANK: ", 30, 360);
  api.whichSeason = &label(scene, "whichSeason", &p, {-330, -100, 0}, "SEASON", 28);
  label(scene, "daysLeftCaption", &p, {-370, -145, 0}, "DAYS LEFT:", 24, kMuted);
  api.howManyDaysLeft = &label(scene, "howManyDaysLeft", &p, {-250, -145, 0}, "", 28);

  // The short leaderboard on the right: the first seven of page 1.
  backdrop(scene, "shortBoardPlate", &p, {230, 20, 0}, {560, 400}, kRow, 22);
  label(scene, "shortBoardTitle", &p, {230, 190, 0}, "LEADERBOARD", 30, kGold);
  for (int i = 0; i < 7; ++i) {
    // Rows go down by 44 from 140, so the seventh is at 140 - 264 = -124, inside the plate, which
    // ends at -180.
    const float y = 140.0f - 44.0f * static_cast<float>(i);
    const std::string n = std::to_string(i + 1);
    leftLabel(scene, "shortRank" + n, &p, {10, y, 0}, n + ".", 26, 60, kMuted);
    // nick_ and puan_ grow together, so one index is one row in both: nick_[0] and puan_[0] belong
    // to the object names ending in 1. The entries are appended and the lists are not cleared, so
    // building twice would leave the first set in front.
    api.nick_.push_back(&leftLabel(scene, "nick_" + n, &p, {220, y, 0}, "", 26, 320));
    Label& score = textLabel(scene, "puan_" + n, &p, {440, y, 0}, "", 26, kGold, 110);
    score.alignment = TextAlignment::Right;
    api.puan_.push_back(&score.gameObject());
  }
  button(scene, "openRoomsButton", &p, {230, -240, 0}, {360, 86}, "MainObj", "openRoomsButtonIn",
         {kGreen, "PLAY ONLINE", 36});
  button(scene, "leaderBoardFullButton", &p, {-330, -240, 0}, {360, 86}, "MainObj",
         "leaderBoardFullMenuIn", {kBlue, "FULL LEADERBOARD", 28});
  main.MuliplayerMenuPanel = &p;
}

// A table of ten rows and five columns. PREV and NEXT go to "Online Root", where ApiClass_ lives,
// while the back button goes to MainObj, which holds the panel.
void buildFullBoard(Scene& scene, GameObject& root, ApiClass_& api, MainScript& main) {
  GameObject& p = screen(scene, "LeaderBoardFull", &root, kScreenDepth + 5);
  backdrop(scene, "LeaderBoardFullPlate", &p, Vec3(0.0f), {1100, 660}, kPlate, 32);
  label(scene, "LeaderBoardFullTitle", &p, {0, 290, 0}, "LEADERBOARD", 44, kGold);
  button(scene, "LeaderBoardFullBackButton", &p, {-490, 285, 0}, {72, 72}, "MainObj",
         "leaderBoardFullMenuOut", {kSlate, nullptr, 0, "iconBack"});
  const float xs[5] = {-420, -120, 170, 300, 420};
  const char* heads[5] = {"#", "NAME", "SCORE", "WIN", "LOSS"};
  // xs, heads, columns and prefixes are read with the same column index, so a column has to be
  // added or moved in all four. The pointers let one loop fill five separate lists of ApiClass_.
  std::vector<GameObject*>* columns[5] = {&api.Lobjs, &api.LNobjs, &api.LSobjs, &api.LWobjs,
                                          &api.LLobjs};
  const char* prefixes[5] = {"Lobjs", "LNobjs", "LSobjs", "LWobjs", "LLobjs"};
  for (int c = 0; c < 5; ++c)
    label(scene, std::string("fullBoardHead") + heads[c], &p, {xs[c], 230, 0}, heads[c], 24,
          kMuted);
  for (int i = 0; i < 10; ++i) {
    const float y = 185.0f - 42.0f * static_cast<float>(i);
    backdrop(scene, "fullBoardRow" + std::to_string(i), &p, {0, y, 0}, {1000, 38},
             i % 2 ? Color(0, 0, 0, 0) : kRow, 8);
    // Each cell is appended to its column's list, so index i is the same row in all five, counted
    // from 0 here and in the names. Cells start inactive, so a page with fewer than ten entries
    // need not show empty ones; whoever fills a row has to activate its cells.
    for (int c = 0; c < 5; ++c) {
      GameObject& l = label(scene, prefixes[c] + std::to_string(i), &p, {xs[c], y, 0}, "", 24);
      l.setActive(false);
      columns[c]->push_back(&l);
    }
  }
  button(scene, "LeaderBoardFullPrev", &p, {-200, -285, 0}, {160, 66}, "Online Root",
         "LeaderBoardFullStartPrev", {kSlate, "PREV", 28});
  api.LPage = &label(scene, "LPage", &p, {0, -285, 0}, "PAGE", 30);
  button(scene, "LeaderBoardFullNext", &p, {200, -285, 0}, {160, 66}, "Online Root",
         "LeaderBoardFullStartNext", {kSlate, "NEXT", 28});
  main.leaderBoardFullPanel = &p;
}

void buildRooms(Scene& scene, GameObject& root, ApiClass_& api, MainScript& main) {
  GameObject& p = screen(scene, "joinRoomPanel", &root, kScreenDepth);
  backdrop(scene, "joinRoomPlate", &p, Vec3(0.0f), {1180, 600}, kPlate, 32);
  label(scene, "joinRoomTitle", &p, {0, 250, 0}, "CHOOSE A ROOM", 48, kGold);
  button(scene, "joinRoomBackButton", &p, {-530, 250, 0}, {72, 72}, "MainObj", "openRoomsButtonOut",
         {kSlate, nullptr, 0, "iconBack"});
  struct RoomLook {
    const char* entry;
    const char* prize;
    Color color;
  };
  // These sums are only captions. The ENTER button passes on nothing but the room's number in its
  // operation name, so a changed price has to be changed here and where the gold is counted.
  const RoomLook rooms[3] = {{"ENTRY 100", "PRIZE 200", kBlue},
                             {"ENTRY 350 (FEE 300)", "PRIZE 600", kOrange},
                             {"ENTRY 1000", "PRIZE 2000", kRed}};
  // Addresses of three separate ApiClass_ pointers, so the loop can fill them by room index.
  GameObject** counts[3] = {&api.ONLINECOUNT_1, &api.ONLINECOUNT_2, &api.ONLINECOUNT_3};
  for (int r = 0; r < 3; ++r) {
    const std::string n = std::to_string(r + 1);
    // Cards 330 wide stand at -370, 0 and 370, which leaves 40 between neighbours.
    const float x = -370.0f + 370.0f * static_cast<float>(r);
    GameObject& card = backdrop(scene, "roomCard" + n, &p, {x, -10, 0}, {330, 400}, kRow, 24);
    label(scene, "roomTitle" + n, &card, {0, 150, 0}, "ROOM " + n, 44, Color(1.0f));
    label(scene, "roomEntry" + n, &card, {0, 80, 0}, rooms[r].entry, 24, kMuted);
    label(scene, "roomPrize" + n, &card, {0, 35, 0}, rooms[r].prize, 30, kGold);
    *counts[r] = &label(scene, "ONLINECOUNT_" + n, &card, {0, -30, 0}, "- Online", 28,
                        Color(0.4f, 1.0f, 0.5f, 1.0f));
    // The room number becomes part of the operation name, "mpRoom_1" to "mpRoom_3", so a further
    // card would need an operation of that pattern on "Online Root".
    button(scene, "mpRoom" + n + "Button", &card, {0, -130, 0}, {260, 86}, "Online Root",
           "mpRoom_" + n, {rooms[r].color, "ENTER", 36});
  }
  main.joinRoomPanelObj = &p;
}

// Until a flow dresses them the figures wear the first blue form, as the search's reset does.
void dressDefault(MainScript& main, const std::vector<GameObject*>& figures) {
  auto* c = main.gameObject().getComponent<Customization>();
  // Leaves the figures as they are when there is no Customization, no dressing function or fewer
  // than two blue forms; the form used is index 1, hence the check for two. Customization
  // therefore has to be filled before the online screens are built for this to take effect.
  if (!c || !c->dressModel || c->Blue_formalar.size() < 2) return;
  for (GameObject* f : figures)
    if (Transform* mesh = f->transform().find("Base_mesh"))
      c->dressModel(mesh->gameObject(), c->Blue_formalar[1]);
}

// Blue is always the left half here, in the figures and in the labels. The nickname and rank
// labels are not stored in pointers; they are built as twins and known by their names, such as
// "BlueNickSearchingPlayer_mp" and its copy with an S at the end.
void buildSearch(Scene& scene, const BodyTuning& d, GameObject& root, ApiClass_& api,
                 MainScript& main) {
  // Each side's two figures stand over its half, the names and scores below them.
  const std::vector<FigurePair> pairs{{-320.0f, 300.0f}, {320.0f, 300.0f}};
  const float low = -50.0f, high = 180.0f;  // the band the figures stand in
  GameObject& p = screen(scene, "startingMultiplayerMatch", &root, kScreenDepth + 2);
  backdrop(scene, "startingMultiplayerMatchBackground_", &p, Vec3(0.0f), {1180, 560},
           Color(0.2f, 0.64f, 0.79f, 1.0f), 32);
  backdrop(scene, "searchInner", &p, {0, -30, 0}, {1120, 420}, Color(0, 0, 0, 0.35f), 26);
  twin(scene, "searchingPlayer_mp", &p, {0, 220, 0}, "SEARCHING A PLAYER   ", 44);
  for (int side = 0; side < 2; ++side) {
    const std::string s = side == 0 ? "Blue" : "Red";
    const float x = pairs[static_cast<size_t>(side)].x;
    twin(scene, s + "NickSearchingPlayer_mp", &p, {x, -90, 0}, "", 40);
    twin(scene, s + "Rank_mp", &p, {x, -150, 0}, "", 30, kGold);
  }
  label(scene, "searchVersus", &p, {0, 40, 0}, "VS", 80, kGold);
  // The order of names matters: blue's two, then red's two. The middle of the band is (-50 + 180)
  // / 2 = 65.
  api.dummiesForMP = panelFigures(
      scene, d,
      {"mpBluePlayer1Dummy", "mpBluePlayer2Dummy", "mpRedPlayer1Dummy", "mpRedPlayer2Dummy"}, pairs,
      (low + high) * 0.5f, 0.26f);
  dressDefault(main, api.dummiesForMP);
  main.startingMultiplayerMatchObj = &p;
}

// Shows the result, the two sides and the ways on. The texts are twins known by name, while the
// rematch button, the coins, the gold label and the figures are stored as pointers. The parts run
// down the panel in order: title, figures and score, names, buttons, gold bar.
void buildEnd(Scene& scene, const BodyTuning& d, GameObject& root, ApiClass_& api,
              MainScript& main) {
  // Each side's two figures over its half, its name and score under them, the result between.
  const std::vector<FigurePair> pairs{{-400.0f, 300.0f}, {400.0f, 300.0f}};
  const float low = -10.0f, high = 200.0f;  // the band the figures stand in
  GameObject& p = screen(scene, "MultiEndGamePanel", &root, kScreenDepth);
  backdrop(scene, "EndMultiplayerMatchBackground_", &p, {0, 10, 0}, {1180, 600},
           Color(0.15f, 0.93f, 0.09f, 1.0f), 32);
  // The result's colours are bright: the texts sit on a dark plate inside it.
  backdrop(scene, "endMultiInner", &p, {0, 0, 0}, {1120, 560}, Color(0, 0, 0, 0.55f), 26);
  twin(scene, "MpEndStatusText_", &p, {0, 240, 0}, "", 72);
  twin(scene, "LeftLastStatusEndMatch", &p, {-110, 90, 0}, "0", 96, kBlueText);
  label(scene, "endMultiDash", &p, {0, 90, 0}, "-", 80);
  twin(scene, "RightLastStatusEndMatch", &p, {110, 90, 0}, "0", 96, kRedText);
  // Here the halves are named Left and Right and not Blue and Red as in the search, so the two
  // screens' labels need different names. The prefix "EndMulti" keeps them apart.
  for (const char* side : {"Left", "Right"}) {
    const std::string s = side;
    const float x = pairs[s == "Left" ? 0 : 1].x;
    twin(scene, "EndMulti" + s + "NickSearchingPlayer_mp", &p, {x, -40, 0}, "", 38,
         s == "Left" ? kBlueText : kRedText);
    twin(scene, "EndMulti" + s + "Rank_mp", &p, {x, -85, 0}, "", 30);
  }
  button(scene, "MultiGoNextMatchButton", &p, {-330, -160, 0}, {300, 86}, "MainObj",
         "MultiGoNextMatch", {kGreen, "NEXT MATCH", 32});
  api.RematchRequestButton = &button(scene, "RematchRequestButton", &p, {0, -160, 0}, {300, 86},
                                     "MainObj", "RematchRequestMenuIn", {kOrange, "REMATCH", 32});
  button(scene, "MultiEndsMenuButton", &p, {330, -160, 0}, {300, 86}, "MainObj",
         "MultiEnds_OutFunction", {kSlate, "MENU", 32});
  // The prize flies into the bar's coin; the burst layer sits on it so (5, -7) lands there.
  GameObject& bar = backdrop(scene, "endMultiGoldBar", &p, {0, -248, 0}, {232, 60}, kDark, 30);
  sprite(scene, "endMultiGoldBarCoin", &bar, {-82, 0, 0}, {50, 50}, "gold1");
  GameObject& amount = label(scene, "endMultiGoldBarLabel", &bar, {22, 0, 0}, "0", 36, kGold);
  amount.getComponent<Label>()->size = {150, 0};
  // Joins the list of gold labels MainScript keeps, so this bar is one more entry there and not a
  // pointer of its own.
  main.goldBarLabels.push_back(&amount);
  // The layer is at (-87, 7) in the bar, so a coin at (5, -7) in the layer is at (-82, 0), exactly
  // where the bar's coin sprite stands. Moving that sprite means moving the layer with it.
  GameObject& layer = panel(scene, "endMultiCoinBurst", &bar, {-87, 7, 0});
  GameObject** coins[3] = {&main.endGameMultiWinSprite1, &main.endGameMultiWinSprite2,
                           &main.endGameMultiWinSprite3};
  for (int i = 0; i < 3; ++i) {
    GameObject& c = sprite(scene, "endGameMultiWinSprite" + std::to_string(i + 1), &layer,
                           {5, -7, 0}, {58, 58}, "gold1");
    // Scale 0 keeps the coins unseen although they are active; they appear when something scales
    // them up.
    c.transform().setLocalScale(Vec3(0.0f));
    *coins[i] = &c;
  }
  main.MultiEndGamePanel = &p;
  main.dummiesForMPEnd =
      panelFigures(scene, d, {"endDummyBlue1", "endDummyBlue2", "endDummyRed1", "endDummyRed2"},
                   pairs, (low + high) * 0.5f, 0.23f);
  dressDefault(main, main.dummiesForMPEnd);
  // The same four figures are reachable twice, as a list in MainScript and one by one in
  // ApiClass_. Both point to the same objects, so dressing or hiding one through either shows in
  // the other.
  api.endDummyBlue1 = main.dummiesForMPEnd[0];
  api.endDummyBlue2 = main.dummiesForMPEnd[1];
  api.endDummyRed1 = main.dummiesForMPEnd[2];
  api.endDummyRed2 = main.dummiesForMPEnd[3];
}

// One panel serves two states that overlap in place: the request with its counter, and the result
// with an OK button. It is built in the first state.
void buildRematch(Scene& scene, GameObject& root, ApiClass_& api, MainScript& main) {
  GameObject& p = screen(scene, "RematchRequestPanel", &root, kScreenDepth + 5);
  backdrop(scene, "RematchPlate", &p, Vec3(0.0f), {760, 380}, kPlate, 28);
  label(scene, "RematchTitle", &p, {0, 130, 0}, "REMATCH", 44, kGold);
  api.RematchRequestLabel = &label(scene, "RematchRequestLabel", &p, {0, 50, 0}, "", 30);
  api.RematchRequestCounter =
      &label(scene, "RematchRequestCounter", &p, {0, -40, 0}, "10.", 80, kGold);
  api.RematchResultLabel =
      &label(scene, "RematchResultLabel", &p, {0, 30, 0}, "", 30, Color(1, 0.6f, 0.55f, 1), 640);
  api.RematchRequestBackButton =
      &button(scene, "RematchRequestBackButton", &p, {0, -110, 0}, {260, 80}, "Online Root",
              "RematchRequestCanceledButton", {kSlate, "OK"});
  // The result and its button start off because they belong to the second state; the request label
  // and the counter stay active. A switch between the states has to turn one group off as it turns
  // the other on.
  api.RematchResultLabel->setActive(false);
  api.RematchRequestBackButton->setActive(false);
  // The advert offer beside the declined rematch, shown while this launch's rematch video is
  // still to be watched.
  GameObject& offer =
      button(scene, "RematchRequestAdOfferButton", &p, {0, -200, 0}, {420, 70}, "PluginDeposu",
             std::string(kRematchAdOfferOperation), {kGreen, "WATCH AN AD FOR GOLD", 26});
  offer.setActive(false);
  api.RematchAdOfferButton = &offer;
  main.MultiRematchRequestPanel = &p;
}

}  // namespace

void buildOnlineUi(Scene& scene, const GameData& data, MainScript& main) {
  // Both objects have to be in the scene already, the second with its ApiClass_, because the
  // builders link into them. They may be inactive at this point.
  GameObject& root = scene.requireIncludingInactive("UI Root");
  ApiClass_& api = scene.requireIncludingInactive("Online Root").require<ApiClass_>();

  // Made before the builders run because connecting, register and logging in are its children. It
  // is off as well, so to see one of those three both this panel and the screen itself must be on.
  GameObject& online = panel(scene, "OnlineRootPanel", &root);
  online.getComponent<Panel>()->depth = kScreenDepth + 10;
  online.setActive(false);
  api.OnlineRootPanel = &online;
  main.OnlinePanel = &online;
  buildConnecting(scene, online, api);
  buildRegister(scene, online, api, main);
  buildLoggingIn(scene, online, api);
  buildMultiplayer(scene, root, api, main);
  buildFullBoard(scene, root, api, main);
  buildRooms(scene, root, api, main);
  buildSearch(scene, data.bodies, root, api, main);
  buildEnd(scene, data.bodies, root, api, main);
  buildRematch(scene, root, api, main);

  errorPanel(scene, root, "ServerErrorOccurred", "SERVER ERROR",
             "The game server did not answer as it should. Please try again later.",
             "serverErrorOccurredFirstOut", &main.ServerErrorOccurredObj);
  errorPanel(scene, root, "networkErrorPanel", "NO CONNECTION",
             "The game server cannot be reached. Check your connection and try again.",
             "connectionErrorFirstOut", &main.networkErrorPanelObj);
  errorPanel(scene, root, "firstnetworkErrorPanel", "NO CONNECTION",
             "Online play needs the game server, and it cannot be reached right now.",
             "firstconnectionErrorFirstOut", &main.firstnetworkErrorPanelObj);

  // The leave question of an online match: YES forfeits it.
  if (GameObject* sure = scene.findIncludingInactive("areyousureexit"))
    button(scene, "areyousureexitYes", sure, {-160, -100, 0}, {240, 80}, "MainObj",
           "quitInMultiplayerGame", {kRed, "YES"});
}

bool openOnlineScreenForPicture(Scene& scene, std::string_view name) {
  // Names are checked before anything is touched, so an unknown name returns false and leaves the
  // prefs and both objects unchanged.
  if (name != "onlineVictory" && name != "onlineDefeat" && name != "rematch" &&
      name != "netproblem")
    return false;
  MainScript& main = mainScriptOf(scene);
  ApiClass_& api = scene.requireIncludingInactive("Online Root").require<ApiClass_>();
  Prefs& prefs = scene.engine().prefs();
  // A staged online match: the player blue in room 1 against a named opponent.
  prefs.set(keys::isMultiplayer_, 1);
  prefs.set(keys::currentSide, 1);
  prefs.set(keys::lastJoinedRoomId, "1");
  prefs.set(keys::myUserNickName, "Kestrel");
  api.opponentName[0] = "Marlow";
  api.opponentScores[0] = "1125";
  api.myCurrentlyScore = 1050;
  // Selects entry 0, the one whose name and score were just set, so the index and the filled
  // entries have to agree.
  api.selectedOpponentHomeArrayId = 0;
  // The opponent wears two of the blue forms; the player the stored ones.
  auto* c = main.gameObject().getComponent<Customization>();
  // The lists are written at index 0, so both must have an entry; otherwise the opponent's forms
  // stay as they were.
  if (c && !c->oppFoundedForms1.empty() && !c->oppFoundedForms2.empty()) {
    c->oppFoundedForms1[0] = 5;
    c->oppFoundedForms2[0] = 9;
  }
  // Comes after the sides, the selected opponent and the forms are set, so that the dressing can
  // find them in place.
  api.dressStart();
  if (name == "netproblem") {
    // The offline status is stored before the problem is reported. This branch returns early, so
    // no score is set and no end panel is opened.
    prefs.set(keys::netStatus_, "Offline");
    api.netproblemDetected(1.0f, true);
    return true;
  }
  // Everything but "onlineDefeat" counts as won, so "rematch" shows its request over a victory.
  // The player is blue, hence 3 to 1 for a win and 1 to 3 for a defeat.
  const bool won = name != "onlineDefeat";
  main.blueTeamScore = won ? 3 : 1;
  main.redTeamScore = won ? 1 : 3;
  if (main.MainMenuButtonsPanel_) main.MainMenuButtonsPanel_->setActive(false);
  // The scores have to be set before the end panel opens, and the rematch request comes last
  // because it lies over that panel.
  main.MultiEnds_InFunction(won ? 1 : 0);
  if (name == "rematch") main.RematchRequestMenuIn();
  return true;
}

}  // namespace tv
