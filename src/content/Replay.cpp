/*
 * Puts GoalReplay, GoalShare and MyReplays on one "GoalReplay" object and wires them to the scene;
 * the latter two hold a pointer to the first. The panel builders create the widgets and store
 * pointers to them in those components, while their buttons reach back by object name and
 * operation name. Body order is shared state: the ball comes first, then the parts player by
 * player, and colours and thumbnail dots follow the same index. So bodies and colours must be
 * filled before the clip list is built.
 */
#include "content/Replay.h"

#include "ball/ballStart.h"
#include "content/GameClips.h"
#include "content/GameScene.h"
#include "content/SceneData.h"
#include "content/UiParts.h"
#include "cpu/Player_AI.h"
#include "cpu/Player_AI2.h"
#include "match/MainScript.h"
#include "platform/physics3d.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "players/PlayerController2.h"
#include "presentation/GoalReplay.h"
#include "presentation/GoalShare.h"
#include "presentation/MyReplays.h"

namespace tv {

using namespace uiparts;

namespace {

// Bars reach past the canvas, over the 3D picture on either side of a wide screen.
constexpr float kBarWidth = kCanvasWidth * 3.0f;
// The top bar's centre falls at 360 - 38 = 322, which is the height the dot, the title and the
// speed label are placed at; change this and those three need moving too.
constexpr float kBarHeight = 76.0f;
const Color kBar{0.0f, 0.0f, 0.0f, 0.8f};

// Fills in the progress bar, speed label and save button of the replay passed in, but not its
// replayPanel: the caller stores the returned panel there.
GameObject& buildReplayPanel(Scene& scene, GoalReplay& replay) {
  GameObject& p = panel(scene, "goalReplayPanel", nullptr, Vec3(0.0f), 0.0f);
  p.getComponent<Panel>()->depth = 50;  // over every match panel: the replay has the screen
  // Broadcast bars: the picture reads as a replay at a glance.
  GameObject& top = backdrop(scene, "replayBarTop", &p, {0, 360 - kBarHeight * 0.5f, 0},
                             {kBarWidth, kBarHeight}, kBar);
  // The dot, title and speed label carry the same flag, so they stay on this bar; the bottom bar
  // and its buttons go without it.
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
  // Starts with no width at x = -640; the full width it can reach is given to the component
  // separately, as progressWidth.
  GameObject& bar = backdrop(scene, "replayProgress", &p, {-640, -358, 0}, {0, 6}, kRed);
  replay.progressBar = &bar;
  button(scene, "replaySkipButton", &p, {540, -322, 0}, {170, 60}, "GoalReplay", "skipReplay",
         {kSlate, "SKIP", 30});
  replay.speedLabel = &slow.gameObject();
  GameObject& save = button(scene, "replaySaveButton", &p, {340, -322, 0}, {170, 60}, "GoalReplay",
                            "saveGoal", {kGreen, "SAVE", 30});
  replay.saveButton = &save;
  p.setActive(false);
  return p;
}

constexpr int kRowsPerPage = 4;
// Rows are 100 high, so this step leaves a gap of 12. From 178 the centres run 178, 66, -46, -158,
// and the last row ends at -208, clear of the message line at -262.
constexpr float kRowStep = 112.0f;
constexpr float kRowTop = 178.0f;
const Color kThumbGrass{0.16f, 0.42f, 0.2f, 1.0f};

// MY REPLAYS: four clips a page, each with its thumbnail, its score and date, and its buttons.
void buildMyReplaysPanel(Scene& scene, MyReplays& my, std::size_t bodies) {
  GameObject& root = scene.requireIncludingInactive("UI Root");
  GameObject& p = panel(scene, "myReplaysPanel", &root);
  p.getComponent<Panel>()->depth = 45;  // over the settings and the menu it opens from
  backdrop(scene, "myReplaysDim", &p, Vec3(0.0f), {kCanvasWidth * 3.0f, kCanvasHeight * 3.0f},
           Color(0.0f, 0.0f, 0.0f, 0.7f));
  backdrop(scene, "myReplaysPlate", &p, {0, 0, 0}, {1220, 680}, Color(0.08f, 0.1f, 0.15f, 1.0f),
           28);
  label(scene, "myReplaysTitle", &p, {0, 300, 0}, "MY REPLAYS", 44);
  button(scene, "myReplaysBackButton", &p, {-540, 300, 0}, {72, 72}, "GoalReplay", "closeMyReplays",
         {kSlate, nullptr, 0, "iconBack"});
  button(scene, "myReplaysPrevious", &p, {380, 300, 0}, {72, 60}, "GoalReplay", "previousClipPage",
         {kSlate, "<", 34});
  my.pageLabel = &label(scene, "myReplaysPage", &p, {460, 300, 0}, "1 / 1", 26);
  button(scene, "myReplaysNext", &p, {540, 300, 0}, {72, 60}, "GoalReplay", "nextClipPage",
         {kSlate, ">", 34});
  // The rows are fixed slots built once and hidden, with empty texts; they belong to a place on
  // the page, not to a particular clip.
  for (int r = 0; r < kRowsPerPage; ++r) {
    const std::string n = std::to_string(r);
    MyReplays::Row row;
    GameObject& o = backdrop(scene, "myReplaysRow" + n, &p, {0, kRowTop - kRowStep * r, 0},
                             {1160, 100}, Color(1.0f, 1.0f, 1.0f, 0.06f), 16);
    row.root = &o;
    GameObject& thumb =
        backdrop(scene, "myReplaysThumb" + n, &o, {-468, 0, 0}, my.thumbSize, kThumbGrass, 8);
    // The goals' mouths at either end, so the picture reads as the pitch from its side.
    for (float side : {-1.0f, 1.0f})
      backdrop(scene, "myReplaysThumbGoal" + n + (side < 0 ? "a" : "b"), &thumb,
               {side * (my.thumbSize.x * 0.5f - 14.0f), -10, 0}, {4, 60},
               Color(1.0f, 1.0f, 1.0f, 0.7f));
    // Dot b stands for body b of the replay, so the dots must be pushed in that order. A body
    // without a colour entry gets a white dot.
    for (std::size_t b = 0; b < bodies; ++b) {
      const float side = b == 0 ? 12.0f : 8.0f;  // the ball a little larger than a body part
      row.dots.push_back(&backdrop(
          scene, "myReplaysDot" + n + "_" + std::to_string(b), &thumb, Vec3(0.0f), {side, side},
          b < my.bodyColors.size() ? my.bodyColors[b] : Color(1.0f), side * 0.5f));
    }
    Label& title =
        textLabel(scene, "myReplaysRowTitle" + n, &o, {-110, 20, 0}, "", 26, Color(1.0f), 480);
    title.alignment = TextAlignment::Left;
    row.title = &title.gameObject();
    Label& detail = textLabel(scene, "myReplaysRowDetail" + n, &o, {-110, -22, 0}, "", 22,
                              Color(1.0f, 1.0f, 1.0f, 0.7f), 480);
    detail.alignment = TextAlignment::Left;
    row.detail = &detail.gameObject();
    const struct {
      const char* name;
      const char* op;
      const char* text;
      Color color;
    } kButtons[] = {{"Play", "playFull", "PLAY", kGreen},
                    {"Half", "playHalf", "HALF SPEED", kBlue},
                    {"Export", "exportClip", "VIDEO", kOrange},
                    {"Delete", "deleteClip", "DELETE", kSlate}};
    // Centres run 148, 266, 384, 502: buttons 108 wide with gaps of 10, the last ending at 556,
    // inside the row's half width of 580.
    float x = 148.0f;
    for (const auto& b : kButtons) {
      // The row number is joined to the operation name, so the third row's play button calls
      // "playFull2". Renaming an operation means changing it here and in the component that
      // answers it.
      row.buttons.push_back(&button(scene, std::string("myReplays") + b.name + n, &o, {x, 0, 0},
                                    {108, 64}, "GoalReplay", b.op + n, {b.color, b.text, 20}));
      x += 118.0f;
    }
    o.setActive(false);
    // The row is stored by copy, so its pointers and lists must be complete before this point.
    my.rows.push_back(row);
  }
  Label& said = textLabel(scene, "myReplaysMessage", &p, {0, -262, 0}, "", 22,
                          Color(1.0f, 1.0f, 1.0f, 0.9f), 1120);
  my.listMessage = &said.gameObject();
  GameObject& track = backdrop(scene, "myReplaysExportTrack", &p, {0, -300, 0},
                               {my.exportBarWidth, 14}, Color(1.0f, 1.0f, 1.0f, 0.15f), 7);
  // A child of the track, so hiding the track hides the bar with it; it starts empty at the
  // track's own height of 14.
  my.exportBar = &backdrop(scene, "myReplaysExportBar", &track, Vec3(0.0f), {0, 14}, kOrange, 7);
  track.setActive(false);
  my.exportTrack = &track;
  p.setActive(false);
  my.listPanel = &p;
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
  // The ball must be body 0: the colours and the larger thumbnail dot count on it.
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
  // Off from the start, since its depth of 10 would otherwise put it over the match picture.
  camera.setEnabled(false);
  replay.replayCamera = &cam;
  // The save label further down is parented to this panel, so the panel has to be built first.
  replay.replayPanel = &buildReplayPanel(scene, replay);

  auto& share = o.addComponent<GoalShare>();
  share.replay = &replay;
  GameObject& end = scene.requireIncludingInactive("EndGamePanel");
  GameObject& said = label(scene, "shareLabel", &end, {0, 92, 0}, "", 24, Color(1, 1, 1, 0.95f));
  said.getComponent<Label>()->size = {1100, 0};
  share.shareLabel = &said;

  auto& my = o.addComponent<MyReplays>();
  my.replay = &replay;
  my.kept = static_cast<std::size_t>(data.replayKeptClips);
  replay.clipEvery = static_cast<std::size_t>(data.replayClipEvery);
  my.exportSpeed = data.replayExportSpeed;
  my.crowdVolume = data.replayExportCrowdVolume;
  const GameClips& clips = gameClips();
  // Sounds are looked up by clip name; empty entries are skipped because their name can't be read,
  // and of two clips with one name the later stays.
  for (const AudioClipPtr& c : clips.all())
    if (c) my.sounds[c->name] = c;
  my.crowd = clips.crowdBed;
  // White for the ball at index 0, ahead of the players' parts.
  my.bodyColors.push_back(Color(1.0f));
  // Repeats the team colour once for each rigid body, using the same search as the body list so
  // the indices match. With three parts a player, entries 1 to 6 are blue and 7 to 12 red. It
  // needs at least four players, the blue pair first.
  for (int p = 0; p < 4; ++p) {
    const Color team = p < 2 ? kBlueText : kRedText;
    const std::size_t parts = built.players[p]->getComponentsInChildren<Rigidbody>(true).size();
    my.bodyColors.insert(my.bodyColors.end(), parts, team);
  }
  MainScript* main = built.mainObj->getComponent<MainScript>();
  // Captures the pointer by value because the callback outlives this function; the scores are read
  // when a clip is described, not now.
  my.describeGoal = [main](GoalClip& clip) {
    clip.blueScore = main->blueTeamScore;
    clip.redScore = main->redTeamScore;
  };
  // Comes after the colours and bodies are filled, because the dots are created here once, with
  // their count and colours taken from those lists.
  buildMyReplaysPanel(scene, my, replay.bodies.size());
  // Sits just above the SAVE button, whose top edge is at -292, and shows and hides with the
  // replay panel.
  GameObject& saved = label(scene, "replaySaveLabel", replay.replayPanel, {340, -270, 0}, "", 20,
                            Color(1, 1, 1, 0.9f));
  saved.getComponent<Label>()->size = {600, 0};
  my.saveLabel = &saved;
}

}  // namespace tv
