/*
 * Puts the whole game scene together from the loaded data and can print it as a tree.
 * buildGameScene() runs the builders one after another and collects the main object, the ball and
 * the bodies in a GameScene, which later builders read, so their order matters. Pitch, controllers
 * and sound are built by the helpers here, the rest by builders from other headers. Most of the
 * panels are handed the one MainScript that buildControllers() creates.
 */
#include "content/GameScene.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <unordered_map>

#include "ads/AdManager_RewardedVideo.h"
#include "ball/ballStart.h"
#include "content/AdvertUi.h"
#include "content/Ball.h"
#include "content/Bodies.h"
#include "content/BodyTuning.h"
#include "content/Cameras.h"
#include "content/Countries.h"
#include "content/CustomizeUi.h"
#include "content/GameClips.h"
#include "content/GameLoader.h"
#include "content/Goals.h"
#include "content/MatchUi.h"
#include "content/MenuUi.h"
#include "content/OnlineUi.h"
#include "content/PenaltyUi.h"
#include "content/PowerUps.h"
#include "content/Replay.h"
#include "content/RewardsUi.h"
#include "content/SceneData.h"
#include "content/StoreNoticeUi.h"
#include "content/TournamentUi.h"
#include "content/Triggers.h"
#include "content/Visuals.h"
#include "content/Walls.h"
#include "content/WorldCupUi.h"
#include "cpu/Player_AI.h"
#include "cpu/Player_AI2.h"
#include "customization/Customization.h"
#include "match/MainScript.h"
#include "match/goalScript.h"
#include "menu/MainMenuScript.h"
#include "online/ApiClass_.h"
#include "online/LocalServerKeeper.h"
#include "online/SkeletonIRVExample.h"
#include "platform/audio.h"
#include "platform/connectivity.h"
#include "platform/engine.h"
#include "platform/physics3d.h"
#include "platform/scene.h"
#include "players/PlayerButtonControls.h"
#include "players/PlayerController2.h"
#include "powerups/powerUps_.h"
#include "presentation/crowdControl.h"
#include "presentation/effectController.h"
#include "presentation/effectControllerBall.h"
#include "presentation/musicPlayerController.h"
#include "rules/MatchRules.h"

namespace tv {

namespace {

// The box is centred half its thickness below zero, so its top, the playing surface, lies at y = 0
// whatever the thickness: 1 thick means a centre at -0.5 and a span from -1 to 0. The data holds
// half-sizes, hence the doubling for width and length.
GameObject& buildPitch(Scene& scene, const SceneData& d) {
  GameObject& ground = scene.create("Pitch");
  ground.setTag("Ground");
  ground.transform().setPosition({0.0f, -d.pitchThickness * 0.5f, 0.0f});
  auto& box = ground.addComponent<BoxCollider>();
  box.size = Vec3(d.pitchHalfWidth * 2.0f, d.pitchThickness, d.pitchHalfLength * 2.0f);
  box.material = std::make_shared<PhysicMaterial>();
  box.material->dynamicFriction = box.material->staticFriction = d.pitchFriction;
  box.material->bounciness = d.pitchBounciness;
  box.material->bounceCombine = d.pitchBounceCombine;
  return ground;
}

// Needs out.ball to be set already, because MainScript takes the ball from it, and sets
// out.mainObj for the steps that follow. The computer player's waiting times are copied from the
// scene data into the component, so a change to the data afterwards does not reach it.
void buildControllers(Scene& scene, const SceneData& d, GameScene& out) {
  GameObject& mainObj = scene.create("MainObj");
  auto& main = mainObj.addComponent<MainScript>();
  main._timeScale = d.timeScale;
  main._Top = out.ball;
  main.countriesIOC = countryCodes();
  mainObj.addComponent<Customization>();
  mainObj.addComponent<AdManager_RewardedVideo>();
  out.mainObj = &mainObj;

  GameObject& plugins = scene.create("PluginDeposu");
  plugins.addComponent<Player_AI>();
  auto& blue = plugins.addComponent<Player_AI2>();  // plays blue computer against computer
  blue.pressSeconds = d.blueCpuPressSeconds;
  blue.restSeconds = d.blueCpuRestSeconds;
  blue.rearmSeconds = d.blueCpuRearmSeconds;
  blue.otherKickOffWait = d.blueCpuOtherKickOffWait;
  blue.ownKickOffWait = d.blueCpuOwnKickOffWait;
  blue.normalPlayAfter = d.blueCpuNormalPlayAfter;
  plugins.addComponent<crowdControl>();

  GameObject& online = scene.create("Online Root");
  online.addComponent<ApiClass_>();
  // The game server's health address is probed once the settings name it (applyOnlineSettings).
  online.addComponent<ConnectivityChecker>();
  online.addComponent<SkeletonIRVExample>();
  online.addComponent<LocalServerKeeper>();
}

// Hangs three objects under one parent kept in MainScript: general effects, ball effects and
// music. The clips are shared pointers into the process's one set, so building the scene again
// makes no new sounds.
void buildSound(Scene& scene, MainScript& main) {
  GameObject& sources = scene.create("SoundSources");
  main.soundSources_ = &sources;

  GameObject& effects = scene.create("EffectSource", &sources);
  effects.setTag("effectSource");
  effects.addComponent<AudioSource>();
  auto& fx = effects.addComponent<effectController>();
  fx.m = &main;
  // The first call in the process loads or synthesises the whole set, so it can take far longer
  // than later ones.
  const GameClips& clips = gameClips();
  fx.hakemDudukKisa = clips.whistleShort;
  fx.hakemDudukMacSonu = clips.whistleFinal;
  fx.Click = clips.click;
  fx.multiClick = clips.multiClick;
  fx.Jump = clips.jump;
  fx.swooshBacak1 = clips.legSwoosh;
  fx.jumpDownSound = clips.landingThud;
  fx.punchs = clips.punches;
  fx.kafaPunch = clips.headPunch;
  fx.potayaCarpma = clips.bumper;
  fx.bigwin = clips.bigWin;
  fx.cspend = clips.coinSpend;
  fx.popInst = clips.popSpawn;
  fx.popTake = clips.popTake;

  GameObject& ballFx = scene.create("EffectSourceBall", &sources);
  ballFx.setTag("effectSourceBall");
  ballFx.addComponent<AudioSource>();  // first: the ball sounds' one-shots play through it
  auto& bfx = ballFx.addComponent<effectControllerBall>();
  bfx.m = &main;
  bfx.ballShootSound = clips.kick;
  bfx.topYereCarma = clips.ballBounce;
  bfx.topDirek1 = clips.crossbarClang;
  bfx.basket_ = clips.goalCheer;
  // The clip set must hold at least three ball taps, as these indexes are not checked.
  bfx.ballSek1 = clips.ballTaps[0];
  bfx.ballSek2 = clips.ballTaps[1];
  bfx.ballSek3 = clips.ballTaps[2];
  bfx.macBitti = fx.hakemDudukMacSonu;
  bfx.potayaCarpma = fx.potayaCarpma;
  // The stands' murmur rides on the ball sounds' object, so the effects setting silences it too.
  auto& crowd = ballFx.addComponent<AudioSource>();
  // This is the second AudioSource on the object. It has to stay after the one for the one-shots,
  // or the ball sounds would be played through the looping murmur's source.
  crowd.clip = clips.crowdBed;
  crowd.loop = true;

  GameObject& music = scene.create("musicSource", &sources);
  auto& m = music.addComponent<AudioSource>();
  m.clip = clips.music;
  m.loop = true;
  // One piece of music so far: the loop the source plays.
  auto& list = music.addComponent<musicPlayerController>();
  list.musicList = {m.clip};
  list.musicNames = {"Stadium Loop"};
}

}  // namespace

// The ball and the bodies come first because they are linked to each other and handed on through
// out. buildControllers() must run before anything that uses MainScript, and buildSound() before
// whatever looks up the sound objects.
GameScene buildGameScene(Engine& engine, const GameData& data) {
  Scene& scene = engine.scene();
  scene.buildIndex = kGameSceneBuildIndex;
  GameScene out;
  buildPitch(scene, data.scene);
  buildGoals(scene);
  out.ball = &buildBall(scene, data.ball);
  out.ball->addComponent<goalScript>();
  buildTriggers(scene, data.ball.radius);  // the ball's radius in play
  buildWalls(scene);
  for (int i = 0; i < 4; ++i) out.players[i] = &buildBody(scene, data.bodies, i);
  linkBallAndBodies(*out.ball, out.players);
  buildControllers(scene, data.scene, out);
  // out.mainObj is null until buildControllers() has run, so this line cannot move above it.
  out.mainObj->addComponent<MatchRules>().data = data.rules;
  MainScript& main = out.mainObj->require<MainScript>();
  buildSound(scene, main);
  buildMatchCameras(scene, main);
  buildMatchUi(scene, main);
  addVisuals(engine, out);
  buildPowerUps(scene, *out.ball, main);
  buildCustomizeUi(scene, data, main);
  buildMenuUi(scene, main);
  buildOnlineUi(scene, data, main);
  buildTournamentUi(scene, main);
  buildRewardsUi(scene, data.rewards, main);
  buildWorldCupUi(scene);
  buildGoalReplay(scene, data.scene, out);
  buildAdvertUi(scene, data.ads, main);
  buildStoreNotice(scene, data.scene);
  buildPenaltyUi(scene, *out.ball, data.penalty);
  return out;
}

// The data is a temporary that is gone once the build returns, so a builder must copy what its
// components need later rather than keep a reference into it.
GameScene buildGameScene(Engine& engine) {
  return buildGameScene(engine, loadGameData(assetsDir()));
}

namespace {

// Writes one line for the object, then calls itself for each child one level deeper, two spaces of
// indent per level. The flag shown is the object's own, so a child of an inactive parent can still
// read as active. An object without components gets no brackets.
void dumpObject(std::ostringstream& out, const GameObject& o, int depth) {
  const Vec3 p = o.transform().position();
  char pos[96];
  // The size limit cuts an extremely long position short instead of writing past the buffer.
  std::snprintf(pos, sizeof pos, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
  out << std::string(static_cast<size_t>(depth) * 2, ' ') << '"' << o.name() << "\" tag=" << o.tag()
      << (o.activeSelf() ? " active" : " inactive") << " pos=" << pos;
  if (!o.components().empty()) {
    out << " [";
    bool first = true;
    for (const auto& c : o.components()) {
      out << (first ? "" : ", ") << c->typeName();
      first = false;
    }
    out << ']';
  }
  out << '\n';
  for (const Transform* c : o.transform().children()) dumpObject(out, c->gameObject(), depth + 1);
}

}  // namespace

std::string dumpScene(const Engine& engine) {
  std::ostringstream out;
  // The cast is there to reach the scene through a const engine; the dump itself only reads.
  Engine& e = const_cast<Engine&>(engine);
  for (GameObject* root : e.scene().roots()) dumpObject(out, *root, 0);
  return out.str();
}

}  // namespace tv
