#include "content/MatchUi.h"

#include <string>

#include "match/MainScript.h"
#include "menu/MainMenuScript.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "players/PlayerButtonControls.h"

namespace tv {

namespace {

GameObject& panel(Scene& scene, const char* name, GameObject* parent, Vec3 pos = Vec3(0.0f),
                  float alpha = 1.0f) {
  GameObject& o = scene.create(name, parent);
  o.transform().setLocalPosition(pos);
  o.addComponent<Panel>().alpha = alpha;
  return o;
}

GameObject& label(Scene& scene, const char* name, GameObject* parent, Vec3 pos, const char* text,
                  int fontSize = 32) {
  GameObject& o = scene.create(name, parent);
  o.transform().setLocalPosition(pos);
  auto& l = o.addComponent<Label>();
  l.text = text;
  l.fontSize = fontSize;
  return o;
}

GameObject& sprite(Scene& scene, const char* name, GameObject* parent, Vec3 pos, Vec2 size) {
  GameObject& o = scene.create(name, parent);
  o.transform().setLocalPosition(pos);
  auto& s = o.addComponent<Sprite>();
  s.spriteName = name;
  s.size = size;
  return o;
}

GameObject& button(Scene& scene, const char* name, GameObject* parent, Vec3 pos, Vec2 size,
                   const char* target, const char* operation) {
  GameObject& o = scene.create(name, parent);
  o.transform().setLocalPosition(pos);
  auto& b = o.addComponent<Button>();
  b.size = size;
  b.targetObject = target;
  b.operation = operation;
  return o;
}

// The settings panel's five toggles: a button with the look sprite on it.
void settingToggle(Scene& scene, GameObject* parent, const char* buttonName, const char* spriteName,
                   float y, const char* operation) {
  GameObject& b = button(scene, buttonName, parent, {0, y, 0}, {360, 64}, "MainObj", operation);
  sprite(scene, spriteName, &b, {140, 0, 0}, {48, 48});
}

}  // namespace

void buildMatchUi(Scene& scene, MainScript& main) {
  GameObject& root = panel(scene, "UI Root", nullptr);

  // Scores and side names along the top edge.
  GameObject& hud = panel(scene, "MatchHud", &root);
  main.blueScoreStatusLabel.push_back(&label(scene, "blueScoreLabel", &hud, {-90, 320, 0}, "0", 56));
  main.redScoreStatusLabel.push_back(&label(scene, "redScoreLabel", &hud, {90, 320, 0}, "0", 56));
  label(scene, "playerinfo_Blue", &hud, {-330, 320, 0}, "", 30);
  label(scene, "playerinfo_Red", &hud, {330, 320, 0}, "", 30);
  main.backButtons.push_back(&button(scene, "backButton", &hud, {-580, 310, 0}, {80, 80}, "MainObj", "returnMenuinGame"));
  main.backButtons.push_back(&button(scene, "pauseButton", &hud, {580, 310, 0}, {80, 80}, "MainObj", "stopFunction"));
  button(scene, "cameraButton", &hud, {480, 310, 0}, {80, 80}, "MainObj", "ChangeCam");

  // Control layouts: ten panels, faded in and out by the match controller.
  GameObject& controls = panel(scene, "ControlButtonsPanel", &root);
  controls.addComponent<PlayerButtonControls>();
  for (const char* name : MainScript::kControlLayoutNames) {
    GameObject& layout = panel(scene, name, &controls, Vec3(0.0f), 0.0f);
    layout.setActive(false);
    main.controlButtons.push_back(&layout);
  }

  // Main menu.
  GameObject& menu = panel(scene, "MainMenuButtonsPanel", &root);
  menu.addComponent<MainMenuScript>();
  main.MainMenuButtonsPanel_ = &menu;
  button(scene, "onePlayerButton", &menu, {0, 120, 0}, {420, 90}, "MainMenuButtonsPanel", "onePlayerStart");
  button(scene, "twoPlayersButton", &menu, {0, 10, 0}, {420, 90}, "MainMenuButtonsPanel", "twoPlayerStart");
  button(scene, "settingsButton", &menu, {560, -300, 0}, {90, 90}, "MainObj", "settingsMenuIn");
  main.everyplayOpenButtonMainMenu = &button(scene, "everyplayOpenButtonMainMenu", &menu, {-560, -300, 0}, {90, 90}, "MainObj", "");
  GameObject& exitButton = button(scene, "mainExitButton", &menu, {-560, 300, 0}, {90, 90}, "MainObj", "iOS_ExitButton");
  exitButton.setActive(false);  // only phones without a back key show it
  main.mainExitButton = &exitButton;

  // Pause panel: its three buttons wait above the screen until the pause slides them in.
  GameObject& inGame = panel(scene, "InGamePanel", &root, Vec3(0.0f), 0.0f);
  button(scene, "resumeButton", &inGame, {0, 537, 0}, {380, 90}, "MainObj", "contiuneFunction");
  button(scene, "rematchButton", &inGame, {0, 638, 0}, {380, 90}, "MainObj", "rematchButtonFunction_InGame");
  button(scene, "menuButton", &inGame, {0, 740, 0}, {380, 90}, "MainObj", "returnMenuinGame");
  inGame.setActive(false);
  main.ingamePanel = &inGame;

  // Settings.
  GameObject& settings = panel(scene, "SettingsPanel", &root, Vec3(0.0f), 0.0f);
  settingToggle(scene, &settings, "musicToggle", "musicToggleSprite", 160, "musicToggleFunction");
  settingToggle(scene, &settings, "effectsToggle", "effectsToggleSprite", 80, "effectToggleFunction");
  settingToggle(scene, &settings, "replaysToggle", "replaysToggleSprite", 0, "replaysToggleFunction");
  settingToggle(scene, &settings, "twoButtonsToggle", "twoButtonsToggleSprite", -80, "twoButtonsToggleFunction");
  settingToggle(scene, &settings, "endlessToggle", "endlessToggleSprite", -160, "endlessToggleFunction");
  main.everyplayOpenButtoninSetMenu = &button(scene, "everyplayOpenButtoninSetMenu", &settings, {0, -240, 0}, {360, 64}, "MainObj", "");
  button(scene, "settingsBackButton", &settings, {-300, 240, 0}, {80, 80}, "MainObj", "settingsMenuOut");
  main.settingsPanel = &settings;

  // Quit countdown.
  GameObject& quit = panel(scene, "quitPanel", &root, Vec3(0.0f), 0.0f);
  label(scene, "quittimercounter", &quit, {0, 0, 0}, "3", 96);
  button(scene, "quitCancelButton", &quit, {0, -140, 0}, {300, 80}, "MainObj", "quitBackFunction");
  quit.setActive(false);
  main.quitPanelObj = &quit;

  // Leave-online-match confirmation.
  GameObject& sure = panel(scene, "areyousureexit", &root, Vec3(0.0f), 0.0f);
  button(scene, "areyousureexitNo", &sure, {160, -100, 0}, {240, 80}, "MainObj", "areyousureexitButtonOut");
  sure.setActive(false);
  main.areyousureexitPanelObj = &sure;

  // Goal, out and end-of-match panels, and the replay panel.
  // Banners start shrunk to nothing and grow in when shown.
  GameObject& goal = panel(scene, "GoalPanel", &root, Vec3(0.0f), 0.0f);
  sprite(scene, "goalSprite", &goal, {0, 60, 0}, {700, 220}).transform().setLocalScale(Vec3(0.0f));
  goal.setActive(false);
  main.GoalPanelObj = &goal;
  GameObject& out = panel(scene, "AutPanel", &root, Vec3(0.0f), 0.0f);
  sprite(scene, "autSprite", &out, {0, 60, 0}, {600, 200}).transform().setLocalScale(Vec3(0.0f));
  out.setActive(false);
  main.AutPanelObj = &out;
  // End panel: the title and buttons wait above the screen until the panel slides them in.
  GameObject& end = panel(scene, "EndGamePanel", &root, Vec3(0.0f), 0.0f);
  label(scene, "BlueWins", &end, {0, 700, 0}, "BLUE WINS!", 72);
  label(scene, "RedWins", &end, {0, 700, 0}, "RED WINS!", 72);
  button(scene, "menuButtonEndGame", &end, {0, 803, 0}, {340, 90}, "MainObj", "whoWins_OutFunction");
  button(scene, "rematchButtonEndGame", &end, {0, 603, 0}, {340, 90}, "MainObj", "rematchButtonFunction_EndGame");
  button(scene, "fbShareButtonEndGame", &end, {0, 701, 0}, {340, 90}, "MainObj", "faceShare");
  end.setActive(false);
  main.endgamePanel = &end;
  GameObject& replay = panel(scene, "everyplayPanel", &root, Vec3(0.0f), 0.0f);
  button(scene, "replayButton", &replay, {1200, -250, 0}, {120, 120}, "MainObj", "watchGoal");
  replay.setActive(false);
  main.everyplayPanel = &replay;

  // Easing of the pause buttons' slides: a quick start that settles softly.
  static const AnimationCurve easeIn = AnimationCurve::easeInOut();
  static const AnimationCurve easeOut = AnimationCurve::easeInOut();
  main.easeCurveIn = &easeIn;
  main.easeCurveOut = &easeOut;
}

}  // namespace tv
