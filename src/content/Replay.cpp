/*
 * Wires the goal replay into a scene that already holds the ball, the players, the UI and the end
 * panel. One entry function creates the object with the replay component, fills it with timings
 * from the scene data and with pointers to what it records, hides or pauses, then adds a camera
 * and an overlay panel. The overlay and the camera both start off. The share component comes last,
 * since it points back at the replay and writes to a label on the end panel.
 */
#include "content/Replay.h"

#include "ball/ballStart.h"
#include "content/GameScene.h"
#include "content/SceneData.h"
#include "content/UiParts.h"
#include "cpu/Player_AI.h"
#include "cpu/Player_AI2.h"
#include "platform/physics3d.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "players/PlayerController2.h"
#include "presentation/GoalReplay.h"
#include "presentation/GoalShare.h"

namespace tv {

using namespace uiparts;

namespace {

// Bars reach past the canvas, over the 3D picture on either side of a wide screen.
constexpr float kBarWidth = kCanvasWidth * 3.0f;
// Half of this sets the bar's centre: 360 - 38 = 322, the height at which the dot, the labels and,
// negated, the skip button sit.
constexpr float kBarHeight = 76.0f;
const Color kBar{0.0f, 0.0f, 0.0f, 0.8f};

// Also stores the progress bar in the replay, so the component must exist before this runs.
GameObject& buildReplayPanel(Scene& scene, GoalReplay& replay) {
  GameObject& p = panel(scene, "goalReplayPanel", nullptr, Vec3(0.0f), 0.0f);
  p.getComponent<Panel>()->depth = 50;  // over every match panel: the replay has the screen
  // Broadcast bars: the picture reads as a replay at a glance.
  GameObject& top = backdrop(scene, "replayBarTop", &p, {0, 360 - kBarHeight * 0.5f, 0},
                             {kBarWidth, kBarHeight}, kBar);
  top.getComponent<Panel>()->pinTop = true;
  backdrop(scene, "replayBarBottom", &p, {0, -360 + kBarHeight * 0.5f, 0}, {kBarWidth, kBarHeight},
           kBar);
  backdrop(scene, "replayDot", &p, {-566, 322, 0}, {26, 26}, kRed, 13)
      .getComponent<Panel>()
      ->pinTop = true;
  Label& title = textLabel(scene, "replayTitle", &p, {-470, 322, 0}, "REPLAY", 40);
  title.pinTop = true;
  Label& slow = textLabel(scene, "replaySpeedLabel", &p, {-300, 322, 0}, "HALF SPEED", 24,
                          Color(1, 1, 1, 0.75f));
  slow.pinTop = true;
  // Starts with zero width at the left edge; the full width is given separately as progressWidth.
  GameObject& bar = backdrop(scene, "replayProgress", &p, {-640, -358, 0}, {0, 6}, kRed);
  replay.progressBar = &bar;
  // The click target is found by object and method name, so renaming either one must be matched
  // here.
  button(scene, "replaySkipButton", &p, {540, -322, 0}, {170, 60}, "GoalReplay", "skipReplay",
         {kSlate, "SKIP", 30});
  p.setActive(false);
  return p;
}

}  // namespace

void buildGoalReplay(Scene& scene, const SceneData& data, const GameScene& built) {
  GameObject& o = scene.create("GoalReplay");
  auto& replay = o.addComponent<GoalReplay>();
  replay.recordSeconds = data.replayRecordSeconds;
  replay.leadSeconds = data.replayLeadSeconds;
  replay.tailSeconds = data.replayTailSeconds;
  replay.speed = data.replaySpeed;
  replay.progressWidth = kCanvasWidth;
  // The ball's body is entry 0 and the players' bodies follow in the order of built.players.
  replay.bodies.push_back(&built.ball->require<Rigidbody>());
  for (GameObject* p : built.players)
    for (Rigidbody* rb : p->getComponentsInChildren<Rigidbody>(true)) replay.bodies.push_back(rb);
  replay.ballShadow = built.ball->require<ballStart>()._ballShadow;
  for (GameObject* p : built.players) replay.players.push_back(&p->require<PlayerController2>());
  GameObject& plugins = scene.requireIncludingInactive("PluginDeposu");
  replay.heldBack = {&plugins.require<Player_AI>(), &plugins.require<Player_AI2>()};
  replay.matchUi = &scene.requireIncludingInactive("UI Root");

  // The touchline camera of the replay, on only while one plays; above the match cameras.
  GameObject& cam = scene.create("replayCamera");
  auto& camera = cam.addComponent<Camera>();
  camera.fieldOfView = 50.0f;
  camera.depth = 10;
  camera.setEnabled(false);
  replay.replayCamera = &cam;
  replay.replayPanel = &buildReplayPanel(scene, replay);

  auto& share = o.addComponent<GoalShare>();
  share.replay = &replay;
  GameObject& end = scene.requireIncludingInactive("EndGamePanel");
  GameObject& said = label(scene, "shareLabel", &end, {0, 92, 0}, "", 24, Color(1, 1, 1, 0.95f));
  said.getComponent<Label>()->size = {1100, 0};
  share.shareLabel = &said;
}

}  // namespace tv
