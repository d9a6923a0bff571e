// The online road against the real trelvado-server on loopback, through the real scene by its
// buttons: first online start, registration, the multiplayer hub, room 1, the opponent search,
// the match and its deciding goal, the result report, the prize and the new score; and leaving.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ads/AdManager_RewardedVideo.h"
#include "content/GameScene.h"
#include "customization/Customization.h"
#include "match/MainScript.h"
#include "match/StoredKeys.h"
#include "online/ApiClass_.h"
#include "platform/physics3d.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "support/GameFixture.h"
#include "support/OnlineServer.h"

namespace tv {
namespace {

using testing::logCount;
using testing::OnlineServer;
using testing::runOnline;

struct Player {
  Engine& engine;
  GameScene built;
  MainScript& main;
  ApiClass_& api;

  Player(Engine& e, GameScene b)
      : engine(e),
        built(b),
        main(mainScriptOf(e.scene())),
        api(e.scene().requireIncludingInactive("Online Root").require<ApiClass_>()) {}

  Prefs& prefs() { return engine.prefs(); }
  bool run(const std::function<bool()>& done, double seconds = 20.0) {
    return runOnline(engine, done, seconds);
  }
  void wait(double seconds) {
    run([] { return false; }, seconds);
  }
  std::string text(std::string_view name) {
    GameObject* o = engine.scene().findIncludingInactive(name);
    return o && o->getComponent<Label>() ? o->getComponent<Label>()->text : "";
  }
  void press(std::string_view name) {
    ASSERT_TRUE(pressButton(engine.scene(), name)) << "cannot press " << name;
  }
  Customization& c() { return main.gameObject().require<Customization>(); }
  // The form a figure or a pitch body wears: the texture on its shirt.
  TexturePtr shirt(const std::string& model) {
    GameObject* spine = engine.scene().findIncludingInactive(model + "Spine_jnt");
    auto* r = spine ? spine->getComponent<MeshRenderer>() : nullptr;
    return r ? r->material.texture : nullptr;
  }
  TexturePtr form(bool redList, int entry) {
    const auto& list = redList ? c().Red_formalar : c().Blue_formalar;
    return list.at(static_cast<size_t>(entry));
  }
  static bool allShown(const std::vector<GameObject*>& figures) {
    return std::ranges::all_of(figures, [](GameObject* f) { return f->activeInHierarchy(); });
  }
  static bool noneShown(const std::vector<GameObject*>& figures) {
    return std::ranges::none_of(figures, [](GameObject* f) { return f->activeInHierarchy(); });
  }

  void online() {
    ASSERT_TRUE(run([&] { return prefs().get(keys::netStatus_) == "NetVerified"; }))
        << prefs().get(keys::netStatus_);
  }

  // First online start: the connecting screen, then the register screen, a name, and the hub.
  void registerAs(const std::string& nickname) {
    press("onlineButton");
    ASSERT_TRUE(run([&] { return main.firstRegistertoMultiplayer; }));
    wait(0.4);  // the register screen fades in
    auto& field = api.nicknameField->require<TextInput>();
    EXPECT_EQ(field.text, "Enter a Nickname");
    // The keyboard types into the name at once, before any touch, as the window routes it.
    const PointerRouter router(engine.scene());
    ASSERT_EQ(router.focused(), &field);
    router.focused()->type(nickname);  // the first key takes the placeholder away
    EXPECT_EQ(field.text, nickname);
    wait(0.1);
    press("okButtonGreen");
    ASSERT_TRUE(run([&] { return main.multiplayerOpenFlag && logCount("getMyInfo geldi") > 0; }));
    ASSERT_TRUE(run([&] { return !text("howManyDaysLeft").empty(); }));
    wait(0.4);
  }

  // Room 1 from the hub, through the search to the kick-off; checkFigures follows the search
  // panel's figures and the end figures' dressing on the way.
  void playRoom1(bool checkFigures = false) {
    press("openRoomsButton");
    ASSERT_TRUE(run([&] { return text("ONLINECOUNT_1").ends_with(" Online"); }));
    wait(0.4);
    press("mpRoom1Button");
    ASSERT_TRUE(run([&] { return main.inMultiOppSearching; }));
    if (checkFigures) {
      ASSERT_NO_FATAL_FAILURE(searchFigures());
    }
    ASSERT_TRUE(run([&] { return main._1player && !main.inMultiOppSearching; }, 20.0));
    if (checkFigures) {
      ASSERT_NO_FATAL_FAILURE(endFiguresDressed());
    }
    wait(1.0);
  }

  // Shown through the search; once the opponent is found the player's pair wears its stored
  // forms the other way round from the red list and the opponent's pair its side's own list.
  void searchFigures() {
    ASSERT_EQ(api.dummiesForMP.size(), 4u);
    EXPECT_TRUE(allShown(api.dummiesForMP));
    ASSERT_TRUE(run([] {
      return logCount(
                 "Rakip bulundu Random.Range(3f, 5f) daha bekle. Son "
                 "hazirliklar.") == 1;
    }));
    EXPECT_TRUE(allShown(api.dummiesForMP));
    const bool blue = prefs().get(keys::currentSide) == 1;
    const std::string own = blue ? "Blue" : "Red", other = blue ? "Red" : "Blue";
    const auto s = static_cast<size_t>(api.selectedOpponentHomeArrayId);
    EXPECT_EQ(shirt("mp" + own + "Player1Dummy"), form(true, prefs().get(keys::sira_blueguard)));
    EXPECT_EQ(shirt("mp" + own + "Player2Dummy"), form(true, prefs().get(keys::sira_bluepivot)));
    EXPECT_EQ(shirt("mp" + other + "Player1Dummy"), form(blue, c().oppFoundedForms1.at(s)));
    EXPECT_EQ(shirt("mp" + other + "Player2Dummy"), form(blue, c().oppFoundedForms2.at(s)));
  }

  // At the kick-off the search figures are gone and the end figures wear the player's forms
  // from the red list, the opponent's from the blue list, still hidden.
  void endFiguresDressed() {
    EXPECT_TRUE(noneShown(api.dummiesForMP));
    EXPECT_TRUE(noneShown(main.dummiesForMPEnd));
    const bool blue = prefs().get(keys::currentSide) == 1;
    const auto s = static_cast<size_t>(api.selectedOpponentHomeArrayId);
    const TexturePtr pivot = form(true, prefs().get(keys::sira_bluepivot));
    const TexturePtr guard = form(true, prefs().get(keys::sira_blueguard));
    const TexturePtr opp1 = form(false, c().oppFoundedForms1.at(s));
    const TexturePtr opp2 = form(false, c().oppFoundedForms2.at(s));
    EXPECT_EQ(shirt("endDummyBlue1"), blue ? pivot : opp1);
    EXPECT_EQ(shirt("endDummyBlue2"), blue ? guard : opp2);
    EXPECT_EQ(shirt("endDummyRed1"), blue ? opp1 : pivot);
    EXPECT_EQ(shirt("endDummyRed2"), blue ? opp2 : guard);
  }

  // The deciding goal of the player's side or the opponent's, through the real goal sequence.
  void decide(bool playerWins) {
    const bool playerBlue = prefs().get(keys::currentSide) == 1;
    const bool blueScores = playerBlue == playerWins;
    (blueScores ? main.blueTeamScore : main.redTeamScore) = 2;
    GameObject* volume =
        engine.scene().findWithTag(blueScores ? "redGoalTrigger" : "blueGoalTrigger");
    built.ball->transform().setPosition(volume->transform().position());
    built.ball->getComponent<Rigidbody>()->setVelocity(Vec3(0.0f));
  }
};

class OnlineRoad : public testing::GameFixture {
 protected:
  OnlineRoad() : me(engine, built) {
    testing::pointAt(engine.scene(), server.base());
    launch();
    me.online();
  }
  OnlineServer server;
  Player me;
};

class OnlineEndRoad : public OnlineRoad, public ::testing::WithParamInterface<bool> {};
using Registration = OnlineRoad;
using OnlineRoomEntry = OnlineRoad;

TEST_P(OnlineEndRoad, RegisterPlayRoomOneAndTheServerKeepsTheResult) {
  const bool win = GetParam();
  me.prefs().set(keys::currentGold_, 400);
  // Entry 0 tells the red list from the blue one; the lists share the later entries.
  me.prefs().set(keys::sira_bluepivot, 0);
  me.prefs().set(keys::sira_blueguard, 7);
  ASSERT_NO_FATAL_FAILURE(me.registerAs("Road Runner"));
  // The hub: the profile and the short leaderboard from the server.
  EXPECT_EQ(me.text("myNick"), "Road Runner");
  EXPECT_TRUE(me.text("myinfoPoint").starts_with("POINT: [ffcc00]"));
  EXPECT_FALSE(me.text("nick_1").empty());
  EXPECT_EQ(me.prefs().get(keys::phone_id).size(), 6u);
  const int scoreBefore = me.api.myCurrentlyScore;

  ASSERT_NO_FATAL_FAILURE(me.playRoom1(true));
  EXPECT_EQ(me.prefs().get(keys::currentGold_), 300);  // room 1 takes 100
  EXPECT_EQ(me.prefs().get(keys::isMultiplayer_), 1);
  const auto s = static_cast<size_t>(me.api.selectedOpponentHomeArrayId);
  const std::string opponent = me.api.opponentName[s];
  ASSERT_FALSE(opponent.empty());
  const bool blue = me.prefs().get(keys::currentSide) == 1;
  EXPECT_EQ(me.text(blue ? "playerinfo_Red" : "playerinfo_Blue"), opponent);
  EXPECT_EQ(me.text(blue ? "playerinfo_Blue" : "playerinfo_Red"), "Road Runner");

  me.decide(win);
  ASSERT_TRUE(me.run([&] { return logCount("oyun basarili sekilde bitti") == 1; }, 15.0));
  EXPECT_EQ(me.main.lastMultiEndsWinner, win == blue ? 1 : 0);
  EXPECT_EQ(me.text("MpEndStatusText_"), win ? "VICTORY" : "DEFEAT");
  const std::string own = blue ? "Left" : "Right", other = blue ? "Right" : "Left";
  EXPECT_EQ(me.text("EndMulti" + own + "NickSearchingPlayer_mp"), "Road Runner");
  EXPECT_EQ(me.text("EndMulti" + other + "NickSearchingPlayer_mp"), opponent);
  EXPECT_EQ(me.text("EndMulti" + own + "Rank_mp"),
            std::to_string(scoreBefore) + (win ? "[00ff00] + 25[-]" : "[ff0000] - 25[-]"));
  me.wait(2.0);  // the prize's coins
  EXPECT_EQ(me.prefs().get(keys::currentGold_), win ? 500 : 300);
  const std::vector<GameObject*>& figures = me.main.dummiesForMPEnd;
  EXPECT_TRUE(Player::allShown(figures));

  // The gold dialog parks the end figures out of view and brings them back to their homes.
  me.main.inGoldPanelOpen();
  for (GameObject* f : figures) EXPECT_EQ(f->transform().position(), Vec3(1000.0f));
  me.main.inGoldPanelClose();
  for (size_t k = 0; k < figures.size(); ++k)
    EXPECT_EQ(figures[k]->transform().position(), me.c().startDummyPositions.at(4 + k));
  me.wait(0.5);

  // The server applied the result: the profile shows the new score.
  me.api.updateLastInfoStatus();
  ASSERT_TRUE(me.run([&] { return logCount("getMyInfo geldi") >= 2; }));
  me.wait(0.2);
  EXPECT_EQ(me.api.myCurrentlyScore, scoreBefore + (win ? 25 : -25));
  EXPECT_EQ(me.text("myWinCount"), win ? "WIN: [ffcc00]1[-]" : "WIN: [ffcc00]0[-]");

  // The rematch is always declined, and its button stays off afterwards.
  me.press("RematchRequestButton");
  EXPECT_TRUE(me.main.multiRematchRequestFlag);
  EXPECT_TRUE(Player::noneShown(figures));
  EXPECT_EQ(me.text("RematchRequestLabel"), "Your rematch request is pending.");
  me.wait(10.0);
  EXPECT_EQ(me.text("RematchResultLabel"), "The opponent has declined your rematch request.");
  // The declined rematch offers this launch's rematch video, bound to the ads manager.
  auto& videos = me.engine.scene().require("MainObj").require<AdManager_RewardedVideo>();
  EXPECT_FALSE(videos.canWatchRematchVideo);
  EXPECT_TRUE(pressButton(me.engine.scene(), "RematchRequestAdOfferButton"));
  EXPECT_TRUE(videos.canWatchRematchVideo);
  me.press("RematchRequestBackButton");
  me.wait(0.5);
  EXPECT_FALSE(me.main.multiRematchRequestFlag);
  EXPECT_TRUE(Player::allShown(figures));
  EXPECT_FALSE(pressButton(me.engine.scene(), "RematchRequestButton"));

  // Back to the menu: the online start leads to the hub again, this time by logging in.
  me.press("MultiEndsMenuButton");
  ASSERT_TRUE(me.run([&] { return me.main.multiplayerOpenFlag; }));
  EXPECT_EQ(me.prefs().get(keys::isMultiplayer_), 0);
  EXPECT_EQ(logCount("login done"), 1);
}

INSTANTIATE_TEST_SUITE_P(OnlineEnd, OnlineEndRoad, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Victory" : "Defeat"; });

TEST_F(Registration, ChangesTheIdentityAndTheHashOnce) {
  ASSERT_NO_FATAL_FAILURE(me.registerAs("Hash Keeper"));
  Prefs& p = me.prefs();
  const std::string phone = p.get(keys::phone_id);
  EXPECT_EQ(p.get(keys::myRUserID), p.get(keys::myUserID) + "_" + phone);
  EXPECT_EQ(p.get(keys::currentHash), identityHash(p.get(keys::myRUserID), kDefaultHashOffset));
  EXPECT_NE(p.get(keys::currentHash), identityHash(phone, kDefaultHashOffset));
  EXPECT_EQ(p.get(keys::alreadyRegisteredAsUser), 1);
  EXPECT_EQ(p.get(keys::myUserNickName), "Hash Keeper");
  EXPECT_EQ(logCount("Server oyun açma isteği onaylandi."), 2);  // the start and the login
  // The menu under the hub takes no touches; back on the menu it does again.
  EXPECT_FALSE(pressButton(engine.scene(), "onePlayerButton"));
  me.press("MultiplayerBackButton");
  me.wait(0.5);
  EXPECT_FALSE(main->multiplayerOpenFlag);
  EXPECT_TRUE(pressButton(engine.scene(), "onePlayerButton"));
}

TEST_F(OnlineRoomEntry, ARoomNeedsItsGoldAndNothingIsSentWithout) {
  me.prefs().set(keys::currentGold_, 99);
  ASSERT_NO_FATAL_FAILURE(me.registerAs("Short Purse"));
  me.press("openRoomsButton");
  ASSERT_TRUE(me.run([&] { return me.text("ONLINECOUNT_1").ends_with(" Online"); }));
  me.wait(0.4);
  me.press("mpRoom1Button");
  me.wait(1.0);
  EXPECT_TRUE(me.main.insufficientGoldOpenFlag);
  EXPECT_EQ(logCount("mac baslatilmaya calısılıyor"), 0);
  EXPECT_EQ(me.prefs().get(keys::currentGold_), 99);
  EXPECT_TRUE(me.main.mpRoomEnterSpamFlag);
}

TEST_F(OnlineRoomEntry, NextMatchEntersTheSameRoomAgainForItsFee) {
  me.prefs().set(keys::currentGold_, 400);
  ASSERT_NO_FATAL_FAILURE(me.registerAs("Twice"));
  ASSERT_NO_FATAL_FAILURE(me.playRoom1());
  // The player's side is blue on the left in every online match, as in every other mode.
  EXPECT_EQ(me.prefs().get(keys::currentSide), 1);
  EXPECT_EQ(me.text("playerinfo_Blue"), "Twice");
  me.decide(false);
  ASSERT_TRUE(me.run([&] { return logCount("oyun basarili sekilde bitti") == 1; }, 15.0));
  me.wait(1.0);
  EXPECT_EQ(me.prefs().get(keys::currentGold_), 300);
  me.press("MultiGoNextMatchButton");
  ASSERT_TRUE(me.run([&] { return me.main.inMultiOppSearching; }));
  EXPECT_EQ(me.prefs().get(keys::currentGold_), 200);  // room 1's fee once more
  ASSERT_TRUE(me.run([&] { return me.main._1player && !me.main.inMultiOppSearching; }));
  EXPECT_EQ(me.prefs().get(keys::currentSide), 1);
  EXPECT_EQ(me.text("playerinfo_Blue"), "Twice");
  EXPECT_EQ(me.prefs().get(keys::isMultiplayer_), 1);
  EXPECT_EQ(me.main.blueTeamScore + me.main.redTeamScore, 0);
}

// Leaving through the quit question reports a forfeit: a loss, and no penalty at the next start.
// A match left without a word (the game killed) is penalised at the next start, once.
TEST(OnlineRoomLeaving, AForfeitIsALossAndAMatchLeftSilentlyIsPenalisedOnce) {
  OnlineServer server({"--abandon-after", "1"});
  Log::instance().clear();
  Engine first(std::make_unique<MemoryPrefs>());
  Player a(first, buildGameScene(first));
  testing::pointAt(first.scene(), server.base());
  a.wait(0.25);
  a.online();
  a.prefs().set(keys::currentGold_, 1000);
  ASSERT_NO_FATAL_FAILURE(a.registerAs("Leaver"));
  const int start = a.api.myCurrentlyScore;

  ASSERT_NO_FATAL_FAILURE(a.playRoom1());
  a.main.backKeyFunction();  // an online match asks before leaving
  a.wait(0.5);
  a.press("areyousureexitYes");
  ASSERT_TRUE(a.run([&] { return logCount("oyun basarili sekilde bitti") == 1; }));
  EXPECT_EQ(a.prefs().get(keys::isMultiplayer_), 0);
  a.api.updateLastInfoStatus();
  ASSERT_TRUE(a.run([&] { return logCount("getMyInfo geldi") >= 2; }));
  a.wait(0.2);
  EXPECT_EQ(a.api.myCurrentlyScore, start - 25);
  EXPECT_EQ(logCount("daha once macdan kacmis. -25 penalty"), 0);

  // A second match, then the game is gone mid-match: the same device starts again.
  a.wait(0.5);
  a.press("onlineButton");
  ASSERT_TRUE(a.run([&] { return a.main.multiplayerOpenFlag; }));
  a.wait(0.5);
  ASSERT_NO_FATAL_FAILURE(a.playRoom1());
  // Past --abandon-after: the server keeps whole seconds and a pairing counts as abandoned once
  // it started more than one whole second ago, so up to two seconds after it began.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));

  for (int restart = 0; restart < 2; ++restart) {
    Engine next(std::make_unique<MemoryPrefs>());
    Player b(next, buildGameScene(next));
    for (TextKey k :
         {keys::phone_id, keys::currentHash, keys::myUserID, keys::myRUserID, keys::myUserNickName})
      b.prefs().set(k, a.prefs().get(k));
    b.prefs().set(keys::firstTimeOpen, 1);
    b.prefs().set(keys::alreadyRegisteredAsUser, 1);
    testing::pointAt(next.scene(), server.base());
    b.wait(0.25);
    b.online();
    b.press("onlineButton");
    ASSERT_TRUE(b.run([&] { return b.main.multiplayerOpenFlag && !b.text("myNick").empty(); }));
    b.wait(0.5);
    EXPECT_EQ(logCount("ceza başarıyla verildi."), 1) << "restart " << restart;
    EXPECT_EQ(b.api.myCurrentlyScore, start - 50) << "restart " << restart;
  }
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

// The register button's looks and gates, on the scene alone: no request leaves without a name
// it may send, and a press counts once until a failure reply comes back.
class RegistrationButton : public testing::GameFixture {
 protected:
  RegistrationButton() {
    // Nothing here may reach a real server: the address is a port nobody listens on.
    testing::pointAt(engine.scene(),
                     "http://127.0.0.1:" + std::to_string(testing::freeLoopbackPort()) + "/");
    launch();
    api = &engine.scene().requireIncludingInactive("Online Root").require<ApiClass_>();
    engine.scene().requireIncludingInactive("OnlineRootPanel").setActive(true);
    main->firstRegisterOpen();
    engine.runSeconds(0.4);
  }
  bool enabledFor(const std::string& name) {
    api->nicknameField->require<TextInput>().setText(name);
    engine.runFrames(1);
    EXPECT_NE(api->okButtonGreen->activeSelf(), api->okButtonRed->activeSelf());
    return api->okButtonGreen->activeSelf();
  }
  ApiClass_* api = nullptr;
};

TEST_F(RegistrationButton, SixteenLettersAreANameSeventeenAreNotNorIsThePlaceholder) {
  EXPECT_TRUE(enabledFor("abcdefghijklmnop"));
  EXPECT_FALSE(enabledFor("abcdefghijklmnopq"));
  EXPECT_FALSE(enabledFor("Enter a Nickname"));
  EXPECT_FALSE(enabledFor(""));
  EXPECT_TRUE(enabledFor("Ünal Ağça"));  // letters, not bytes, are counted
}

TEST_F(RegistrationButton, APressCountsOnceUntilAFailureReplyAndNotWithinThreeQuarters) {
  ASSERT_TRUE(enabledFor("Spammer"));
  ASSERT_TRUE(pressButton(engine.scene(), "okButtonGreen"));
  EXPECT_FALSE(api->spamFlag);
  EXPECT_FALSE(api->permissionFlag);
  engine.runSeconds(1.0);
  EXPECT_TRUE(api->spamFlag);  // back after 0.75 s, but the permission waits for a reply
  api->tryRegisterUsername();
  EXPECT_TRUE(api->spamFlag);
  EXPECT_EQ(api->isRoutineRunning("validUserNameTest"), true);
  api->startHandler("userNickNameRegistration", nlohmann::json{{"status", 0}});
  engine.runFrames(1);
  EXPECT_TRUE(api->permissionFlag);
  EXPECT_EQ(testing::logCount("kayıt olurken sorun oldu"), 1);
}

}  // namespace
}  // namespace tv
