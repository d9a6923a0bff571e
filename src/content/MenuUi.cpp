#include "content/MenuUi.h"

#include <array>
#include <string>

#include "ads/morvax_ads.h"
#include "content/UiParts.h"
#include "customization/Customization.h"
#include "match/MainScript.h"
#include "menu/MainMenuScript.h"
#include "platform/ads.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace tv {

using namespace uiparts;

namespace {

const Color kGold{1.0f, 0.84f, 0.25f, 1.0f};

// A mode button: its text, the key that presses it in a small well on its left.
GameObject& modeButton(Scene& scene, const char* name, GameObject& menu, float y, Color color,
                       const char* text, const char* operation, const char* key) {
  GameObject& b = button(scene, name, &menu, {0, y, 0}, {460, 88}, "MainMenuButtonsPanel",
                         operation, {color, text, 38});
  backdrop(scene, std::string(name) + "KeyWell", &b, {-196, 0, 0}, {46, 46}, Color(0, 0, 0, 0.3f),
           12);
  label(scene, std::string(name) + "Key", &b, {-196, 0, 0}, key, 26, Color(1, 1, 1, 0.85f));
  return b;
}

GameObject& coin(Scene& scene, const std::string& name, GameObject* parent, Vec3 pos, float side) {
  return sprite(scene, name, parent, pos, {side, side}, "gold1");
}

// A burst coin: it rests shrunk to nothing until a burst grows it.
GameObject& burstCoin(Scene& scene, const char* name, GameObject& layer) {
  GameObject& c = coin(scene, name, &layer, {5, -7, 0}, 58);
  c.transform().setLocalScale(Vec3(0.0f));
  return c;
}

// A gold bar: the balance beside a coin; the label is one of the gold labels.
GameObject& goldBar(Scene& scene, const std::string& name, GameObject* parent, Vec3 pos,
                    MainScript& main, GameObject** coinOut) {
  GameObject& bar = backdrop(scene, name, parent, pos, {232, 64}, kDark, 32);
  *coinOut = &coin(scene, name + "Coin", &bar, {-82, 0, 0}, 50);
  // One line whatever the balance: a wrap width would break a seven-digit balance in two.
  GameObject& amount = label(scene, name + "Label", &bar, {22, 0, 0}, "0", 36, kGold);
  main.goldBarLabels.push_back(&amount);
  return bar;
}

// A stepped block arrow pointing down, the blocky look of the players.
MeshPtr arrowMesh() {
  auto m = std::make_shared<MeshData>();
  m->addBox({0, 0.5f, 0}, {0.16f, 0.42f, 0.16f});
  m->addBox({0, 0.22f, 0}, {0.46f, 0.14f, 0.16f});
  m->addBox({0, 0.09f, 0}, {0.3f, 0.12f, 0.16f});
  m->addBox({0, -0.02f, 0}, {0.14f, 0.1f, 0.16f});
  return m;
}

void buildArrows(Scene& scene, MainScript& main) {
  // 0 and 1 over the red players, 2 and 3 over the blue ones.
  constexpr const char* kBodies[4] = {"RedPlayer1", "RedPlayer2", "BluePlayer1", "BluePlayer2"};
  const MeshPtr mesh = arrowMesh();
  for (int i = 0; i < 4; ++i) {
    GameObject& a = scene.create("arrowIcon" + std::to_string(i));
    auto& r = a.addComponent<MeshRenderer>();
    r.mesh = MeshKind::Custom;
    r.customMesh = mesh;
    r.material.color = i < 2 ? Color(1.0f, 0.42f, 0.36f, 1.0f) : Color(0.45f, 0.72f, 1.0f, 1.0f);
    r.material.unlit = true;  // a marker, not a thing on the pitch: the same in sun and shade
    auto& f = a.addComponent<FollowAbove>();
    f.target = scene.findIncludingInactive(kBodies[i]);
    f.offset = {0.0f, 2.3f, 0.0f};  // clear of the head of a standing body
    a.setActive(false);
    main.arrowIcons.push_back(&a);
  }
}

void buildQuitCountdown(Scene& scene, GameObject& root, MainScript& main) {
  // Its own card over the menu, so the countdown never reads over the menu's buttons.
  GameObject& quit = panel(scene, "quitPanel", &root, Vec3(0.0f), 0.0f);
  quit.getComponent<Panel>()->depth = 10;
  backdrop(scene, "quitDim", &quit, Vec3(0.0f), {kCanvasWidth * 3.0f, kCanvasHeight * 3.0f},
           Color(0.0f, 0.0f, 0.0f, 0.6f));
  backdrop(scene, "quitPlate", &quit, {0, 0, 0}, {640, 440}, Color(0.08f, 0.1f, 0.15f, 1.0f), 28);
  label(scene, "quitTitle", &quit, {0, 150, 0}, "QUITTING IN", 40);
  label(scene, "quittimercounter", &quit, {0, 40, 0}, "3", 120, kGold);
  label(scene, "quitHint", &quit, {0, -62, 0}, "Press back again to quit now", 26,
        Color(1, 1, 1, 0.85f));
  button(scene, "quitCancelButton", &quit, {0, -152, 0}, {300, 80}, "MainObj", "quitBackFunction",
         {kSlate, "CANCEL"});
  quit.setActive(false);
  main.quitPanelObj = &quit;
}

void buildCoinBursts(Scene& scene, GameObject& root, GameObject& menuBarCoin, MainScript& main) {
  // The end of a one-player win: the coins fly to a gold bar on the end panel, where the
  // balance shows (the old one until the burst is over).
  GameObject& end = scene.requireIncludingInactive("EndGamePanel");
  GameObject* endCoin = nullptr;
  goldBar(scene, "endGameGoldBar", &end, {500, 310, 0}, main, &endCoin);
  // The burst positions are local: the layer sits on the bar's coin, so (5, -7) lands there.
  GameObject& endLayer = panel(scene, "endGameCoinBurst", &end, {418, 317, 0});
  main.endGameWinSprite1 = &burstCoin(scene, "endGameWinSprite1", endLayer);
  main.endGameWinSprite2 = &burstCoin(scene, "endGameWinSprite2", endLayer);
  main.endGameWinSprite3 = &burstCoin(scene, "endGameWinSprite3", endLayer);
  main.rewAfterAfter1 = &burstCoin(scene, "rewAfterAfter1", endLayer);
  main.rewAfterAfter2 = &burstCoin(scene, "rewAfterAfter2", endLayer);
  main.rewAfterAfter3 = &burstCoin(scene, "rewAfterAfter3", endLayer);
  // Daily and tournament rewards are claimed over the menu: their coins fly to its gold bar.
  const Vec3 bar = menuBarCoin.transform().position();
  GameObject& menuLayer = panel(scene, "menuCoinBurst", &root, bar + Vec3(-5, 7, 0));
  menuLayer.getComponent<Panel>()->depth = 5;
  menuLayer.getComponent<Panel>()->pinTop = true;
  main.dailygoldSpriteWin = &burstCoin(scene, "dailygoldSpriteWin", menuLayer);
  main.dailygoldSpriteWin2 = &burstCoin(scene, "dailygoldSpriteWin2", menuLayer);
  main.dailygoldSpriteWin3 = &burstCoin(scene, "dailygoldSpriteWin3", menuLayer);
  main.tournamentgoldSpriteWin = &burstCoin(scene, "tournamentgoldSpriteWin", menuLayer);
}

}  // namespace

void FollowAbove::lateUpdate() {
  if (target) transform().setPosition(target->transform().position() + offset);
}

const std::vector<MenuKey>& menuKeys() {
  static const std::vector<MenuKey> keys = {
      {Key::Num1, "1", {"penaltyOnePlayerButton", "onePlayerButton"}},
      {Key::Num2, "2", {"penaltyTwoPlayersButton", "twoPlayersButton"}},
      {Key::Num3, "3", {"cpuVsCpuButton"}},
      {Key::Num4, "4", {"penaltyButton"}},
      {Key::Num5, "5", {"settingsButton"}},
      {Key::T, "T", {"tournamentButton"}},
      {Key::W, "W", {"worldCupButton"}},
      {Key::Return,
       "Enter",
       {"matchSettingsStartButton", "_1playerStartButton", "_2playersStartButton"}},
      {Key::M, "M", {"menuButtonEndGame", "menuButton", "penaltyMenuButton"}},
      {Key::R, "R", {"rematchButtonEndGame", "rematchButton", "penaltyRematchButton"}},
  };
  return keys;
}

void MenuKeys::update() {
  if (engine().ads().isShowing()) return;  // the advert covers the menu
  const Input& input = engine().input();
  for (const MenuKey& k : menuKeys()) {
    if (!input.getKeyDown(k.key)) continue;
    for (const char* name : k.buttons) {
      GameObject* o = scene().find(name);
      Button* b = o ? o->getComponent<Button>() : nullptr;
      if (b && b->canPress()) {
        // A key goes past the house advert to the button it names.
        if (GameObject* h = scene().findIncludingInactive("morvaxAds"))
          if (auto* house = h->getComponent<morvax_ads>(); house && house->isOpen())
            house->reklamKapa();
        b->tap();
        break;
      }
    }
  }
}

void buildMenuUi(Scene& scene, MainScript& main) {
  GameObject& root = scene.requireIncludingInactive("UI Root");
  GameObject& menu = panel(scene, "MainMenuButtonsPanel", &root);
  menu.getComponent<Panel>()->depth = -1;  // under the match panels and the outfit screens
  auto& script = menu.addComponent<MainMenuScript>();
  main.MainMenuButtonsPanel_ = &menu;
  menu.addComponent<MenuKeys>();

  label(scene, "menuTitle", &menu, {0, 262, 0}, "TRELVADO", 96, kGold);
  modeButton(scene, "onePlayerButton", menu, 130, kBlue, "1 PLAYER", "onePlayerStart", "1");
  modeButton(scene, "twoPlayersButton", menu, 28, kRed, "2 PLAYERS", "twoPlayerStart", "2");
  modeButton(scene, "cpuVsCpuButton", menu, -74, kSlate, "CPU VS CPU", "cpuvscpuPlayerStart", "3");
  modeButton(scene, "penaltyButton", menu, -176, kOrange, "PENALTY", "penaltyMode", "4");
  modeButton(scene, "tournamentButton", menu, -278, kGreen, "TOURNAMENT", "playerTournamentMode",
             "T");
  // Online play: the connecting screen, then registration or the multiplayer hub.
  button(scene, "onlineButton", &menu, {-470, 28, 0}, {300, 88}, "Online Root", "startFake",
         {Color(0.1f, 0.6f, 0.75f, 1.0f), "ONLINE", 38});
  button(scene, "settingsButton", &menu, {560, -290, 0}, {96, 96}, "MainObj", "settingsMenuIn",
         {kDark, nullptr, 0, "iconSettings"});
  label(scene, "settingsButtonKey", &menu, {490, -318, 0}, "5", 24, Color(1, 1, 1, 0.75f));
  // The daily and timed prizes, under the gold bar they pay into.
  button(scene, "dailyRewardButton", &menu, {560, 196, 0}, {96, 96}, "MainObj", "dailyRewPanelOpen",
         {kGreen, nullptr, 0, "iconGift"});
  label(scene, "dailyRewardButtonText", &menu, {560, 132, 0}, "REWARDS", 20, Color(1, 1, 1, 0.85f));
  // MY REPLAYS, the goals kept from their replays (shown while replays are on).
  main.everyplayOpenButtonMainMenu =
      &button(scene, "everyplayOpenButtonMainMenu", &menu, {-560, -290, 0}, {96, 96}, "MainObj",
              "openEveryPlay", {kDark, nullptr, 0, "iconReplay"});
  label(scene, "everyplayOpenButtonMainMenuText", main.everyplayOpenButtonMainMenu, {0, 66, 0},
        "MY REPLAYS", 20, Color(1, 1, 1, 0.85f));
  // The quit countdown's button; phones without a back key show it only outside a match.
  main.mainExitButton = &button(scene, "mainExitButton", &menu, {-570, 300, 0}, {84, 84}, "MainObj",
                                "iOS_ExitButton", {kDark, nullptr, 0, "iconOff"});

  // The wallet, along the top edge of any window; a win in one player mode pays into it.
  GameObject& bar =
      goldBar(scene, "menuGoldBar", &menu, {500, 310, 0}, main, &script.goldSpriteObj[0]);
  bar.getComponent<Panel>()->pinTop = true;
  script.goldSpriteObj[1] = &coin(scene, "goldSpriteObj2", &bar, {-104, -14, 0}, 30);
  script.goldSpriteObj[2] = &coin(scene, "goldSpriteObj3", &bar, {-116, 10, 0}, 26);
  GameObject& onePlayer = *scene.findIncludingInactive("onePlayerButton");
  script.goldSpriteObj[3] = &coin(scene, "goldSpriteObj4", &onePlayer, {176, 0, 0}, 44);
  label(scene, "onePlayerWinGold", &onePlayer, {176, -30, 0}, "+50", 20, kGold);
  script.goldSpriteObj[4] = &coin(scene, "goldSpriteObj5", &menu, {-300, 268, 0}, 64);
  script.goldSpriteObj[5] = &coin(scene, "goldSpriteObj6", &menu, {300, 268, 0}, 64);
  script.goldSpriteObj[6] = &coin(scene, "goldSpriteObj7", &bar, {-94, 22, 0}, 22);

  // The outfit screen and its ready buttons, which the menu opens.
  if (auto* c = main.gameObject().getComponent<Customization>()) {
    script.blueCustPanel = c->blueCustPanel;
    script._1playerStartButton = c->_1playerStartButton;
    script._2playersStartButton = c->_2playersStartButton;
  }

  buildQuitCountdown(scene, root, main);
  buildArrows(scene, main);
  buildCoinBursts(scene, root, *script.goldSpriteObj[0], main);
}

}  // namespace tv
