#include "content/MatchUi.h"

#include "content/UiParts.h"

#include <algorithm>
#include <string>
#include <vector>

#include "match/MainScript.h"
#include "online/ApiClass_.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "players/PlayerButtonControls.h"

namespace tv {

namespace {

using namespace uiparts;

// A button of a control layout: held for KickHold, lifted for KickRelease.
void controlButton(Scene& scene, GameObject& layout, const char* handler, int side, int which,
                   Vec3 pos, Vec2 size, const char* title, const char* keys) {
  const std::string name =
      std::string(layout.name()) + (side == 0 ? "_blue" : "_red") + std::to_string(which + 1);
  GameObject& o = scene.create(name, &layout);
  o.transform().setLocalPosition(pos);
  auto& b = o.addComponent<Button>();
  b.size = size;
  b.targetObject = "ControlButtonsPanel";
  b.pressOperation = std::string(handler) + "KickHold";
  b.releaseOperation = std::string(handler) + "KickRelease";
  Color c = side == 0 ? kBlue : kRed;
  c.a = 0.58f;  // the pitch stays visible through the big buttons
  b.color = c;
  b.cornerRadius = 42.0f;
  auto& slot = o.addComponent<ControlSlot>();
  slot.side = side;
  slot.which = which;
  label(scene, name + "Text", &o, {0, 22, 0}, title, size.x < 240 ? 36 : 44);
  label(scene, name + "Keys", &o, {0, -38, 0}, keys, 22, Color(1, 1, 1, 0.85f));
}

// Where the control buttons sit: each side's in its own bottom corner, the goalkeeper's outermost.
constexpr float kControlY = -245.0f;
constexpr Vec2 kOneButton{280, 200};
constexpr Vec2 kTwoButtons{196, 200};
constexpr Vec3 kBlueSide{-490, kControlY, 0};
constexpr Vec3 kRedSide{490, kControlY, 0};
constexpr Vec3 kBlueKeeper{-532, kControlY, 0}, kBlueStriker{-326, kControlY, 0};
constexpr Vec3 kRedKeeper{532, kControlY, 0}, kRedStriker{326, kControlY, 0};

const char* const kBlueKeys = "A / S / D";
const char* const kRedKeys = "J / L / ENTER";

void blueOne(Scene& s, GameObject& l, const char* h) {
  controlButton(s, l, h, 0, 0, kBlueSide, kOneButton, "KICK", kBlueKeys);
}
void redOne(Scene& s, GameObject& l, const char* h) {
  controlButton(s, l, h, 1, 0, kRedSide, kOneButton, "KICK", kRedKeys);
}
void blueTwo(Scene& s, GameObject& l, const char* striker, const char* keeper) {
  controlButton(s, l, keeper, 0, 1, kBlueKeeper, kTwoButtons, "KEEPER", "A");
  controlButton(s, l, striker, 0, 0, kBlueStriker, kTwoButtons, "STRIKER", "S / D");
}
void redTwo(Scene& s, GameObject& l, const char* striker, const char* keeper) {
  controlButton(s, l, striker, 1, 0, kRedStriker, kTwoButtons, "STRIKER", "J / ENTER");
  controlButton(s, l, keeper, 1, 1, kRedKeeper, kTwoButtons, "KEEPER", "L");
}

void buildControlLayout(Scene& scene, GameObject& layout, int index) {
  switch (index) {
    case 0:
      blueOne(scene, layout, "oneplayer_onebuttonmode");
      break;
    case 1:
      blueOne(scene, layout, "twoplayersBlue_onebuttonmode");
      redOne(scene, layout, "twoplayersRed_onebuttonmode");
      break;
    case 2:
      blueTwo(scene, layout, "oneplayerRed_twobuttonsmode1", "oneplayerRed_twobuttonsmode2");
      break;
    case 3:
      blueTwo(scene, layout, "twoplayersBlue_twobuttonsmode1", "twoplayersBlue_twobuttonsmode2");
      redTwo(scene, layout, "twoplayersRed_twobuttonsmode1", "twoplayersRed_twobuttonsmode2");
      break;
    case 4:
      blueOne(scene, layout, "oneplayer_onebuttonmode");  // the penalty taker is blue
      // No match runs here: this is the way back, as the back key is.
      button(scene, "penaltyBackButton", &layout, {-584, 306, 0}, {84, 84}, "MainMenuButtonsPanel",
             "turnToMainMenu", {kDark, nullptr, 0, "iconBack"});
      break;
    case 5:
      redOne(scene, layout, "multiplayer_onebuttonRedmode");
      break;
    case 6:
      redTwo(scene, layout, "multiplayerRed_twobuttonsmode1", "multiplayerRed_twobuttonsmode2");
      break;
    case 7:
      blueOne(scene, layout, "multiplayer_onebuttonBluemode");
      break;
    case 8:
      blueTwo(scene, layout, "multiplayerBlue_twobuttonsmode1", "multiplayerBlue_twobuttonsmode2");
      break;
    default:
      label(scene, std::string(layout.name()) + "Text", &layout, {0, -322, 0},
            "COMPUTER AGAINST COMPUTER", 24, Color(1, 1, 1, 0.9f));
      break;
  }
}

// The settings panel's five switches: a button with the on-look sprite on it.
void settingToggle(Scene& scene, GameObject* parent, const char* buttonName, const char* spriteName,
                   float y, const char* operation, const char* text, const char* icon) {
  GameObject& b =
      button(scene, buttonName, parent, {0, y, 0}, {440, 66}, "MainObj", operation, {kSlate});
  sprite(scene, std::string(buttonName) + "Icon", &b, {-180, 0, 0}, {46, 46}, icon);
  auto& l = *label(scene, std::string(buttonName) + "Text", &b, {10, 0, 0}, text, 28)
                 .getComponent<Label>();
  l.alignment = TextAlignment::Left;
  l.size = {280, 0};
  // A round well for the check mark, which the setting fades in and out.
  backdrop(scene, std::string(buttonName) + "Well", &b, {180, 0, 0}, {48, 48},
           Color(0, 0, 0, 0.35f), 24);
  GameObject& look = sprite(scene, spriteName, &b, {180, 0, 0}, {44, 44}, "iconOn");
  look.getComponent<Sprite>()->color = Color(0.5f, 1.0f, 0.6f, 1.0f);
}

Color dim() { return Color(0.0f, 0.0f, 0.0f, 0.55f); }
// Dimming reaches past the canvas, over the 3D picture on either side of a wide screen.
constexpr Vec2 kDimSize{kCanvasWidth * 3.0f, kCanvasHeight * 3.0f};

}  // namespace

void buildMatchUi(Scene& scene, MainScript& main) {
  GameObject& root = panel(scene, "UI Root", nullptr);

  // Scores and side names along the top edge.
  GameObject& hud = panel(scene, "MatchHud", &root);
  hud.getComponent<Panel>()->pinTop = true;  // the score stays at the top of a tall window
  backdrop(scene, "scorePlate", &hud, {0, 316, 0}, {250, 76}, kDark, 20);
  main.blueScoreStatusLabel.push_back(
      &label(scene, "blueScoreLabel", &hud, {-58, 316, 0}, "0", 58, kBlueText));
  label(scene, "scoreDash", &hud, {0, 318, 0}, "-", 44, Color(1, 1, 1, 0.8f));
  main.redScoreStatusLabel.push_back(
      &label(scene, "redScoreLabel", &hud, {58, 316, 0}, "0", 58, kRedText));
  GameObject& blueName = label(scene, "playerinfo_Blue", &hud, {-272, 316, 0}, "", 32, kBlueText);
  blueName.getComponent<Label>()->alignment = TextAlignment::Right;
  blueName.getComponent<Label>()->size = {240, 0};
  GameObject& redName = label(scene, "playerinfo_Red", &hud, {272, 316, 0}, "", 32, kRedText);
  redName.getComponent<Label>()->alignment = TextAlignment::Left;
  redName.getComponent<Label>()->size = {240, 0};
  // The arrow does what the back key does: in a match it pauses, so a stray touch loses nothing.
  main.backButtons.push_back(&button(scene, "backButton", &hud, {-584, 306, 0}, {84, 84}, "MainObj",
                                     "backKeyFunction", {kDark, nullptr, 0, "iconBack"}));
  main.backButtons.push_back(&button(scene, "pauseButton", &hud, {584, 306, 0}, {84, 84}, "MainObj",
                                     "stopFunction", {kDark, nullptr, 0, "iconPause"}));
  // The camera button comes and goes with the other two: over the end panel it would sit under
  // the gold counter, and over the pause panel it has nothing to do.
  main.backButtons.push_back(&button(scene, "cameraButton", &hud, {488, 306, 0}, {84, 84},
                                     "MainObj", "ChangeCam", {kDark, nullptr, 0, "iconCamera"}));
  hud.setActive(false);  // the menu has no score and no in-match buttons
  main.matchHud = &hud;

  // Control layouts: ten panels, faded in and out by the match controller.
  GameObject& controls = panel(scene, "ControlButtonsPanel", &root);
  controls.addComponent<PlayerButtonControls>();
  for (int i = 0; i < 10; ++i) {
    GameObject& layout =
        panel(scene, MainScript::kControlLayoutNames[i], &controls, Vec3(0.0f), 0.0f);
    buildControlLayout(scene, layout, i);
    layout.setActive(false);
    main.controlButtons.push_back(&layout);
  }

  // The main menu, its quit countdown and the coin bursts are built by buildMenuUi, over this.

  // Pause panel: its three buttons wait above the screen until the pause slides them in.
  GameObject& inGame = panel(scene, "InGamePanel", &root, Vec3(0.0f), 0.0f);
  touchDim(scene, "pauseDim", &inGame, kDimSize, dim());
  label(scene, "pauseTitle", &inGame, {0, 206, 0}, "PAUSED", 64);
  button(scene, "resumeButton", &inGame, {0, 537, 0}, {400, 86}, "MainObj", "contiuneFunction",
         {kGreen, "RESUME"});
  button(scene, "rematchButton", &inGame, {0, 638, 0}, {400, 86}, "MainObj",
         "rematchButtonFunction_InGame", {kOrange, "REMATCH"});
  button(scene, "menuButton", &inGame, {0, 740, 0}, {400, 86}, "MainObj", "returnMenuinGame",
         {kSlate, "MENU"});
  GameObject& help =
      label(scene, "pauseHelp", &inGame, {0, -262, 0}, kControlsHelp, 22, Color(1, 1, 1, 0.92f));
  help.getComponent<Label>()->size = {1180, 0};
  inGame.setActive(false);
  main.ingamePanel = &inGame;

  // Settings.
  GameObject& settings = panel(scene, "SettingsPanel", &root, Vec3(0.0f), 0.0f);
  touchDim(scene, "settingsDim", &settings, kDimSize, dim());
  // Opaque: the menu or the match never shows through the settings.
  backdrop(scene, "settingsPlate", &settings, {0, -4, 0}, {540, 596},
           Color(0.08f, 0.1f, 0.15f, 1.0f), 28);
  label(scene, "settingsTitle", &settings, {0, 244, 0}, "SETTINGS", 44);
  settingToggle(scene, &settings, "musicToggle", "musicToggleSprite", 162, "musicToggleFunction",
                "MUSIC", "iconMusic");
  settingToggle(scene, &settings, "effectsToggle", "effectsToggleSprite", 86,
                "effectToggleFunction", "SOUND EFFECTS", "iconEffects");
  settingToggle(scene, &settings, "replaysToggle", "replaysToggleSprite", 10,
                "replaysToggleFunction", "REPLAYS", "iconReplay");
  settingToggle(scene, &settings, "twoButtonsToggle", "twoButtonsToggleSprite", -66,
                "twoButtonsToggleFunction", "TWO BUTTONS", "iconButtons");
  settingToggle(scene, &settings, "endlessToggle", "endlessToggleSprite", -142,
                "endlessToggleFunction", "ENDLESS MATCH", "iconEndless");
  main.everyplayOpenButtoninSetMenu =
      &button(scene, "everyplayOpenButtoninSetMenu", &settings, {0, -228, 0}, {440, 66}, "MainObj",
              "openEveryPlay", {kSlate, "MY REPLAYS", 28});
  button(scene, "settingsBackButton", &settings, {-214, 244, 0}, {72, 72}, "MainObj",
         "settingsMenuOut", {kSlate, nullptr, 0, "iconBack"});
  main.settingsPanel = &settings;

  // Leave-online-match confirmation.
  GameObject& sure = panel(scene, "areyousureexit", &root, Vec3(0.0f), 0.0f);
  touchDim(scene, "areyousureexitDim", &sure, kDimSize, dim());
  label(scene, "areyousureexitText", &sure, {0, 60, 0}, "LEAVE THE MATCH?", 48);
  button(scene, "areyousureexitNo", &sure, {160, -100, 0}, {240, 80}, "MainObj",
         "areyousureexitButtonOut", {kGreen, "NO"});
  sure.setActive(false);
  main.areyousureexitPanelObj = &sure;

  // Network problem of an online match: a countdown while it tries again, then the message and
  // the way back to the menu.
  GameObject& net = panel(scene, "netProblemDetected", &root, Vec3(0.0f), 0.0f);
  touchDim(scene, "netProblemDim", &net, kDimSize, dim());
  backdrop(scene, "netProblemPlate", &net, {0, 0, 0}, {820, 380}, kDark, 28);
  GameObject& netText = label(scene, "netProblemDetectedLabel", &net, {0, 90, 0}, "", 32);
  netText.getComponent<Label>()->size = {740, 0};
  GameObject& netCount = label(scene, "netProblemDetectedCounter", &net, {0, -40, 0}, "10.", 96,
                               Color(1.0f, 0.9f, 0.3f, 1.0f));
  GameObject& netResult = label(scene, "netProblemResultLabel", &net, {0, 60, 0}, "", 34);
  netResult.getComponent<Label>()->size = {740, 0};
  GameObject& netBack = button(scene, "netProblemDetectedBackButton", &net, {0, -110, 0}, {300, 80},
                               "MainObj", "netProblemBackToMenu", {kSlate, "MENU"});
  netResult.setActive(false);
  netBack.setActive(false);
  net.setActive(false);
  main.netProblemDetectedPanel = &net;
  if (GameObject* onlineRoot = scene.findIncludingInactive("Online Root"))
    if (auto* api = onlineRoot->getComponent<ApiClass_>()) {
      api->netProblemDetectedLabel = &netText;
      api->netProblemDetectedCounter = &netCount;
      api->netProblemResultLabel = &netResult;
      api->netProblemDetectedBackButton = &netBack;
    }

  // Goal, out and end-of-match panels, and the replay panel.
  // Banners start shrunk to nothing and grow in when shown; the goal banner grows taller than
  // wide, so its base size is a flat strip.
  GameObject& goal = panel(scene, "GoalPanel", &root, Vec3(0.0f), 0.0f);
  sprite(scene, "goalSprite", &goal, {0, 60, 0}, {760, 130}, "blueGoal")
      .transform()
      .setLocalScale(Vec3(0.0f));
  goal.setActive(false);
  main.GoalPanelObj = &goal;
  GameObject& out = panel(scene, "AutPanel", &root, Vec3(0.0f), 0.0f);
  sprite(scene, "autSprite", &out, {0, 60, 0}, {560, 180}, "blueAut")
      .transform()
      .setLocalScale(Vec3(0.0f));
  out.setActive(false);
  main.AutPanelObj = &out;
  // End panel: the title and buttons wait above the screen until the panel slides them in.
  GameObject& end = panel(scene, "EndGamePanel", &root, Vec3(0.0f), 0.0f);
  touchDim(scene, "endDim", &end, kDimSize, dim());
  label(scene, "BlueWins", &end, {0, 700, 0}, "BLUE WINS!", 84, kBlueText);
  label(scene, "RedWins", &end, {0, 700, 0}, "RED WINS!", 84, kRedText);
  button(scene, "menuButtonEndGame", &end, {0, 803, 0}, {360, 86}, "MainObj", "whoWins_OutFunction",
         {kSlate, "MENU"});
  button(scene, "rematchButtonEndGame", &end, {0, 603, 0}, {360, 86}, "MainObj",
         "rematchButtonFunction_EndGame", {kOrange, "REMATCH"});
  button(scene, "fbShareButtonEndGame", &end, {0, 701, 0}, {360, 86}, "MainObj", "faceShare",
         {kBlue, "SHARE"});
  end.setActive(false);
  main.endgamePanel = &end;
  // Shown by the goal sequence; its button waits off screen until the sequence slides it in.
  GameObject& replay = panel(scene, "everyplayPanel", &root);
  // Large and labelled: it is there only for the few seconds before the kick-off.
  GameObject& replayButton = button(scene, "replayButton", &replay, {1200, -250, 0}, {300, 110},
                                    "MainObj", "watchGoal", {kOrange});
  sprite(scene, "replayButtonIcon", &replayButton, {-96, 0, 0}, {70, 70}, "iconReplay");
  label(scene, "replayButtonText", &replayButton, {40, 0, 0}, "REPLAY", 40);
  replay.setActive(false);
  main.everyplayPanel = &replay;

  // Easing of the pause buttons' slides: a quick start that settles softly.
  static const AnimationCurve easeIn = AnimationCurve::easeInOut();
  static const AnimationCurve easeOut = AnimationCurve::easeInOut();
  main.easeCurveIn = &easeIn;
  main.easeCurveOut = &easeOut;
}

// ---- Keys and controllers ----------------------------------------------------------------

Button* controlButtonFor(Scene& scene, int side, int which) {
  // Red's own button of a two-player penalty shoot-out, while it shows.
  if (side == 1)
    if (GameObject* o = scene.find("penaltyRedButton"); o && o->activeInHierarchy())
      if (auto* b = o->getComponent<Button>(); b && b->canPress()) return b;
  for (const char* name : MainScript::kControlLayoutNames) {
    GameObject* layout = scene.find(name);
    const Widget* w = layout ? layout->getComponent<Widget>() : nullptr;
    if (!w || w->finalAlpha() <= 0.001f) continue;
    std::vector<ControlSlot*> slots = layout->getComponentsInChildren<ControlSlot>();
    if (slots.empty()) continue;
    bool bothSides = false;
    for (const ControlSlot* s : slots) bothSides |= s->side != slots.front()->side;
    Button* sameSide = nullptr;
    for (ControlSlot* s : slots) {
      if (bothSides && s->side != side) continue;
      Button* b = s->gameObject().getComponent<Button>();
      if (!b) continue;
      if (s->which == which) return b;
      if (!sameSide) sameSide = b;
    }
    if (sameSide) return sameSide;
  }
  return nullptr;
}

namespace {

constexpr int64_t kKeySource = 0x10000;
constexpr int64_t kPadSource = 0x20000;

}  // namespace

void routeControlKeys(Scene& scene, const Input& input, PointerRouter& router) {
  for (const ControlKey& k : kControlKeys) {
    const int64_t source = kKeySource + static_cast<int64_t>(k.key);
    if (input.getKeyDown(k.key)) {
      if (Button* b = controlButtonFor(scene, k.side, k.which)) router.downOn(source, *b);
    }
    if (input.getKeyUp(k.key)) router.up(source);
  }
}

void routeControlPad(Scene& scene, PointerRouter& router, int pad, int which, bool down) {
  const int64_t source = kPadSource + static_cast<int64_t>(pad) * 16 + which;
  if (!down) {
    router.up(source);
    return;
  }
  if (Button* b = controlButtonFor(scene, pad == 0 ? 0 : 1, which)) router.downOn(source, *b);
}

}  // namespace tv
