// The online screens on the match controller: the three error panels, the multiplayer hub, the
// room list, the match search, leaving an online match, the end-of-match panel with its prize,
// the next match and the rematch request.
#include "match/MainScript.h"
#include "match/StoredKeys.h"
#include "online/ApiClass_.h"
#include "online/SkeletonIRVExample.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "players/PlayerButtonControls.h"
#include "presentation/effectController.h"

namespace tv {

namespace {

// Only this exact text counts as a working connection; any other stored value sends the callers to
// the connection error panel.
bool netVerified(Engine& engine) { return engine.prefs().get(keys::netStatus_) == "NetVerified"; }

// Rooms by "lastJoinedRoomId": the prize of a win and the gold to go on to the next match.
struct RoomEnd {
  int prize;
  int nextMatch;
};
// Indexed by room number minus one: room 2 pays 600 for a win and asks for 300 to play on.
constexpr RoomEnd kRoomEnds[3] = {{200, 100}, {600, 300}, {2000, 1000}};

// Gives 0 for anything but the three known ids. Callers must rule out 0 before they index
// kRoomEnds with room - 1, which would otherwise be -1.
int joinedRoom(Prefs& prefs) {
  const std::string r = prefs.get(keys::lastJoinedRoomId);
  return r == "1" ? 1 : r == "2" ? 2 : r == "3" ? 3 : 0;
}

}  // namespace

// Looks the component up on first use and keeps a raw pointer to it. The liveness token tells when
// the root object is gone; the lookup then runs again instead of following a dangling pointer. An
// inactive root is found as well.
ApiClass_& MainScript::api() const {
  if (!api_ || apiAlive_.expired()) {
    GameObject& root = scene().requireIncludingInactive("Online Root");
    api_ = &root.require<ApiClass_>();
    apiAlive_ = root.liveness();
  }
  return *api_;
}

// Common open and close of the online panels. Flag and fade are handled even if the panel is null;
// only switching it on or off needs the pointer.
void MainScript::onlineDialog(bool& flag, GameObject* panel, std::string_view fadeName, bool open,
                              float seconds) {
  // Each panel's hide has a name of its own: opening one again within its fade stops only that.
  const std::string hideName = "panelDeaktif:" + std::string(fadeName);
  flag = open;
  uiAlphaByName(fadeName, open ? 1.0f : 0.0f, seconds);
  if (open) {
    // Without this, the hide left over from a close moments ago would switch the reopened panel
    // off.
    stopRoutine(hideName);
    if (panel) panel->setActive(true);
  } else if (panel) {
    // The panel stays active so that its fade can be seen; the routine switches it off. For the
    // room list the name is "panelDeaktif:joinRoomPanel".
    startRoutine(hideName, panelDeaktif(panel));
  }
}

// Takes touches from the menu while at least one online screen is showing. It looks at the objects
// and not at the flags, so a panel that is fading out still covers the menu until it is
// deactivated.
void MainScript::onlineScreensCoverMenu() {
  auto shown = [](const GameObject* o) { return o && o->activeInHierarchy(); };
  ApiClass_& a = api();
  const bool covered = shown(a.ConnectingToserverPanel) || shown(a.RegisterScreenPanel) ||
                       shown(a.LoggingScreenPanel) || shown(MuliplayerMenuPanel) ||
                       shown(joinRoomPanelObj) || shown(leaderBoardFullPanel) ||
                       shown(startingMultiplayerMatchObj) || shown(ServerErrorOccurredObj) ||
                       shown(networkErrorPanelObj) || shown(firstnetworkErrorPanelObj);
  // menuTakesTouches is called only when the answer changes, so repeated calls do not override
  // what others set in between.
  if (covered == onlineCovered_) return;
  onlineCovered_ = covered;
  menuTakesTouches(!covered);
}

// ---- Error panels ----

void MainScript::serverErrorOccurredFirstIn() {
  onlineDialog(serverErrorOccurred, ServerErrorOccurredObj, "ServerErrorOccurred", true);
}
void MainScript::serverErrorOccurredFirstOut() {
  onlineDialog(serverErrorOccurred, ServerErrorOccurredObj, "ServerErrorOccurred", false);
}
void MainScript::connectionErrorFirstIn() {
  onlineDialog(connectionErrorOpenFlag, networkErrorPanelObj, "networkErrorPanel", true);
}
// The scene is not loaded again: every online screen closes, back to the menu, and the
// connection is checked again at once.
void MainScript::connectionErrorFirstOut() {
  onlineDialog(connectionErrorOpenFlag, networkErrorPanelObj, "networkErrorPanel", false);
  // The flags are tested so that only screens that are open get closed.
  if (multiplayerOpenFlag) MuliplayerMenuOut();
  if (joinRoomFlag) onlineDialog(joinRoomFlag, joinRoomPanelObj, "joinRoomPanel", false);
  escCanClickable = true;
  // Unlike api(), this accepts a scene without the root or the component and then skips the new
  // check.
  if (GameObject* root = scene().findIncludingInactive("Online Root"))
    if (auto* flag = root->getComponent<SkeletonIRVExample>()) flag->forceReverification();
}
// Has its own flag, panel and fade name, so it opens and closes independently of the connection
// error panel above.
void MainScript::firstconnectionErrorFirstIn() {
  onlineDialog(firstconnectionErrorOpenFlag, firstnetworkErrorPanelObj, "firstnetworkErrorPanel",
               true);
}
void MainScript::firstconnectionErrorFirstOut() {
  onlineDialog(firstconnectionErrorOpenFlag, firstnetworkErrorPanelObj, "firstnetworkErrorPanel",
               false);
}

// ---- Register screen and the multiplayer hub ----

void MainScript::firstRegisterOpen() {
  firstRegistertoMultiplayer = true;
  if (firstRegisterScreenPanel) firstRegisterScreenPanel->setActive(true);
  uiAlphaByName("RegisterScreen", 1.0f, 0.3f);
}

// Also gives the escape key back, which firstRegisterOpen does not touch.
void MainScript::firstRegisterClose() {
  hideLater(firstRegisterScreenPanel);
  firstRegistertoMultiplayer = false;
  escCanClickable = true;
  uiAlphaByName("RegisterScreen", 0.0f, 0.3f);
}

void MainScript::MuliplayerMenuIn() {
  onlineDialog(multiplayerOpenFlag, MuliplayerMenuPanel, "MultiplayerPanel", true);
}
void MainScript::MuliplayerMenuOut() {
  onlineDialog(multiplayerOpenFlag, MuliplayerMenuPanel, "MultiplayerPanel", false);
}

void MainScript::leaderBoardFullMenuIn() {
  onlineDialog(leaderBoardFullFlag, leaderBoardFullPanel, "LeaderBoardFull", true, 0.2f);
  // Started after the panel has been activated, with the fade already running.
  api().LeaderBoardFullStart();
}
void MainScript::leaderBoardFullMenuOut() {
  leaderBoardFullFlag = false;
  uiAlphaByName("LeaderBoardFull", 0.0f, 0.2f);
  hideLater(leaderBoardFullPanel);
}

// ---- Rooms and the match search ----

void MainScript::openRoomsButtonIn() {
  // The connection is checked before anything changes, so on failure the hub stays open beneath
  // the error panel.
  if (!netVerified(engine())) {
    connectionErrorFirstIn();
    return;
  }
  if (joinRoomPanelObj) joinRoomPanelObj->setActive(true);
  MuliplayerMenuOut();
  onlineDialog(joinRoomFlag, joinRoomPanelObj, "joinRoomPanel", true);
  api().getHourlyOnlineCount();
}

// Back to the hub: it fades in while the room list fades out.
void MainScript::openRoomsButtonOut() {
  MuliplayerMenuIn();
  onlineDialog(joinRoomFlag, joinRoomPanelObj, "joinRoomPanel", false);
}

// Closes the room list without reopening the hub, unlike openRoomsButtonOut.
void MainScript::openRoomsButtonOutMulti() {
  onlineDialog(joinRoomFlag, joinRoomPanelObj, "joinRoomPanel", false);
}

// Only a check: with a verified connection this does nothing.
void MainScript::findMatchRoom1() {
  if (!netVerified(engine())) connectionErrorFirstIn();
}

void MainScript::openStartMatchButtonIn() {
  if (!netVerified(engine())) {
    connectionErrorFirstIn();
    return;
  }
  onlineDialog(inMultiOppSearching, startingMultiplayerMatchObj, "startingMultiplayerMatch", true);
}
void MainScript::openStartMatchButtonOut() {
  onlineDialog(inMultiOppSearching, startingMultiplayerMatchObj, "startingMultiplayerMatch", false);
}
void MainScript::openBigLeaderBoardButtonIn() {
  if (!netVerified(engine())) {
    connectionErrorFirstIn();
    return;
  }
  // Shares its panel and fade name with the match search but keeps a flag of its own. The hide
  // routine is named after the fade, so opening through either method stops a hide left pending by
  // the other.
  onlineDialog(inBigLeaderBoardFlag, startingMultiplayerMatchObj, "startingMultiplayerMatch", true);
}
void MainScript::openBigLeaderBoardButtonOut() {
  onlineDialog(inBigLeaderBoardFlag, startingMultiplayerMatchObj, "startingMultiplayerMatch",
               false);
}

// Leaving a running online match: reported as lost by forfeit. Not during a goal's pause.
void MainScript::quitInMultiplayerGame() {
  if (!canGoal) return;
  // The argument true marks the forfeit; a match played to its end is reported with false in
  // MultiEnds_InFunction.
  api().endGameFunction(true);
  returnMenuinGame();
  areyousureexitButtonOut();
  effects().PlayClick();
}

// ---- Match end ----

void MainScript::MultiEnds_InFunction(int winnerTeam) {
  lastMultiEndsWinner = winnerTeam;
  Prefs& prefs = engine().prefs();
  ApiClass_& a = api();
  const int side = prefs.get(keys::currentSide);
  // Reported before winnerTeam is checked, so the match is closed with the server interface even
  // if no valid winner was passed and no panel opens.
  if (side == 0 || side == 1) a.endGameFunction(false);
  if (winnerTeam != 0 && winnerTeam != 1) return;
  if (MultiEndGamePanel) MultiEndGamePanel->setActive(true);
  for (GameObject* f : dummiesForMPEnd)
    if (f) f->setActive(true);
  uiAlphaByName("MultiEndGamePanel", 1.0f, 0.7f);
  backButtonOutFunction();
  // Without a valid side the panel is already showing, but there is no winner or loser to write on
  // it.
  if (side != 0 && side != 1) return;
  const bool won = winnerTeam == side;
  const int room = joinedRoom(prefs);
  if (won) {
    // An unknown room pays nothing. A win in room 3 starts the animation with 2000.
    if (room != 0)
      startRoutine("gainGoldAnimMultiEnds", gainGoldAnimMultiEnds(kRoomEnds[room - 1].prize));
    setLabel("MpEndStatusText_", "VICTORY");
    setLabel("MpEndStatusText_S", "VICTORY");
  } else {
    setLabel("MpEndStatusText_", "DEFEAT");
    setLabel("MpEndStatusText_S", "DEFEAT");
  }
  if (GameObject* t = scene().findIncludingInactive("MpEndStatusText_"))
    if (auto* w = t->getComponent<Widget>())
      w->color = won ? Color(0.0f, 1.0f, 0.0f, 1.0f) : Color(1.0f, 0.0f, 0.0f, 1.0f);
  if (GameObject* bg = scene().findIncludingInactive("EndMultiplayerMatchBackground_"))
    if (auto* w = bg->getComponent<Widget>())
      w->color = won ? Color(0.15294118f, 0.9254902f, 0.09019608f, 1.0f)
                     : Color(0.9137255f, 0.08627451f, 0.08627451f, 1.0f);
  // The left score is blue's and the right one red's, whichever side the player is on.
  setLabel("LeftLastStatusEndMatch", std::to_string(blueTeamScore));
  setLabel("RightLastStatusEndMatch", std::to_string(redTeamScore));
  // Side 1 is the blue, left side. For side 1 the player's name goes to
  // "EndMultiLeftNickSearchingPlayer_mp" and the opponent's to the "Right" label.
  const std::string own = side == 1 ? "Left" : "Right";
  const std::string other = side == 1 ? "Right" : "Left";
  // A negative id turns into a huge unsigned number here and then fails the size check below, so
  // the opponent's labels are left alone.
  const auto s = static_cast<size_t>(a.selectedOpponentHomeArrayId);
  // Label markup: a colour in brackets, closed by [-]. The 25 points are only appended as text;
  // the score in front is not changed. A score of 1200 after a win reads "1200[00ff00] + 25[-]".
  const std::string plus = "[00ff00] + 25[-]", minus = "[ff0000] - 25[-]";
  for (const char* suffix : {"_mp", "_mpS"}) {
    setLabel("EndMulti" + own + "NickSearchingPlayer" + suffix, prefs.get(keys::myUserNickName));
    setLabel("EndMulti" + own + "Rank" + suffix,
             std::to_string(a.myCurrentlyScore) + (won ? plus : minus));
    // Only the length of opponentName is checked, so opponentScores must be kept parallel to it.
    if (s < a.opponentName.size()) {
      setLabel("EndMulti" + other + "NickSearchingPlayer" + suffix, a.opponentName[s]);
      // The opponent gets the opposite sign: the player's win is the opponent's loss.
      setLabel("EndMulti" + other + "Rank" + suffix, a.opponentScores[s] + (won ? minus : plus));
    }
  }
}

Routine MainScript::gainGoldAnimMultiEnds(int amounth) {
  // Lets the panel's 0.7 second fade nearly finish, so the coins appear on a visible panel.
  co_await WaitSeconds{0.65};
  co_await coinBurst(endGameMultiWinSprite1, endGameMultiWinSprite2, endGameMultiWinSprite3,
                     amounth);
}

void MainScript::MultiGoNextMatch() {
  Prefs& prefs = engine().prefs();
  if (OnlinePanel) OnlinePanel->setActive(true);
  // Read once and kept, so the room entered at the end is the one whose price was checked,
  // whatever the calls in between store.
  const int room = joinedRoom(prefs);
  if (room == 0) return;
  // Room 2 needs 300: with 299 the gold dialog opens and the end panel stays, with 300 the match
  // goes on. Nothing is deducted here.
  if (prefs.get(keys::currentGold_) < kRoomEnds[room - 1].nextMatch) {
    inGoldPanelOpen();
    return;
  }
  for (GameObject* f : dummiesForMPEnd)
    if (f) f->setActive(false);
  returnMenuinGame();
  backButtonInFunction();
  ApiClass_& a = api();
  a.updateLastInfoStatus();
  uiAlphaByName("MultiEndGamePanel", 0.0f, 0.3f);
  hideLater(MultiEndGamePanel);
  // Room is 1, 2 or 3 by now, so exactly one of these runs.
  if (room == 1) a.mpRoom_1();
  if (room == 2) a.mpRoom_2();
  if (room == 3) a.mpRoom_3();
}

// Leaves the end panel without a new match: the same cleanup as MultiGoNextMatch, but no gold
// check, and startFake in place of entering a room.
void MainScript::MultiEnds_OutFunction() {
  for (GameObject* f : dummiesForMPEnd)
    if (f) f->setActive(false);
  escCanClickable = true;
  returnMenuinGame();
  backButtonInFunction();
  uiAlphaByName("MultiEndGamePanel", 0.0f, 0.3f);
  api().startFake();
  hideLater(MultiEndGamePanel);
}

void MainScript::RematchRequestMenuIn() {
  // Lets one request through and blocks the rest, since the flag is cleared below. Closing the
  // panel does not raise it again.
  if (!multiRematchSpamFlag) return;
  if (MultiRematchRequestPanel) MultiRematchRequestPanel->setActive(true);
  multiRematchRequestFlag = true;
  uiAlphaByName("RematchRequestPanel", 1.0f, 0.2f);
  api().MultiRematchRequestIncoming();
  multiRematchSpamFlag = false;
  for (GameObject* f : dummiesForMPEnd)
    if (f) f->setActive(false);
}

void MainScript::RematchRequestMenuOut() {
  hideLater(MultiRematchRequestPanel);
  multiRematchRequestFlag = false;
  uiAlphaByName("RematchRequestPanel", 0.0f, 0.2f);
}

void MainScript::fakeBotJumperAfterSingle() {
  // Single matches only; online, the figures are not made to jump from here.
  if (engine().prefs().get(keys::isMultiplayer_) == 0)
    startRoutine("fakeBotJumperAfterSingle", fakeBotJumperAfterSingleNum());
}

// Makes the computer's figures jump after a random pause by holding and releasing the kick
// controls, as a player would.
Routine MainScript::fakeBotJumperAfterSingleNum() {
  Random& random = engine().random();
  PlayerButtonControls& b = buttons();
  co_await WaitSeconds{random.range(0.3f, 1.5f)};
  // One jump: the button is held for up to 0.32 seconds. The lambda captures locals by reference,
  // so each jump has to be awaited before this routine ends.
  auto jump = [&](bool blue) -> Routine {
    if (blue)
      b.twoplayersBlue_onebuttonmodeKickHold();
    else
      b.twoplayersRed_onebuttonmodeKickHold();
    co_await WaitSeconds{random.range(0.0f, 0.32f)};
    if (blue)
      b.twoplayersBlue_onebuttonmodeKickRelease();
    else
      b.twoplayersRed_onebuttonmodeKickRelease();
  };
  Prefs& prefs = engine().prefs();
  const int tab = prefs.get(keys::sira_customizePanel);
  if (_cpuvscpumode) {
    // With the computer on both sides, both jump in random order: a draw of 1 lets blue go first,
    // 0 red.
    const bool blueFirst = random.rangeInclusive(0, 1) == 1;
    co_await jump(blueFirst);
    // The pause counts from the first side's release, because the first jump has been awaited to
    // its end.
    co_await WaitSeconds{random.range(0.1f, 0.42f)};
    co_await jump(!blueFirst);
  } else if ((tab == 0 || tab == 1) && !prefs.get(keys::myUserNickName).empty()) {
    // Otherwise only blue jumps, and only on tab 0 or 1 with a nickname stored.
    co_await jump(true);
  }
  co_await WaitSeconds{0.5};
}

// Called by invoke before its own table; a false result lets the search go on there. A method that
// is to be reached by name needs an entry here.
bool MainScript::invokeOnline(std::string_view op) {
  return invokeFrom<MainScript>(
      *this, op,
      {{"serverErrorOccurredFirstIn", &MainScript::serverErrorOccurredFirstIn},
       {"serverErrorOccurredFirstOut", &MainScript::serverErrorOccurredFirstOut},
       {"connectionErrorFirstIn", &MainScript::connectionErrorFirstIn},
       {"connectionErrorFirstOut", &MainScript::connectionErrorFirstOut},
       {"firstconnectionErrorFirstIn", &MainScript::firstconnectionErrorFirstIn},
       {"firstconnectionErrorFirstOut", &MainScript::firstconnectionErrorFirstOut},
       {"firstRegisterOpen", &MainScript::firstRegisterOpen},
       {"firstRegisterClose", &MainScript::firstRegisterClose},
       {"MuliplayerMenuIn", &MainScript::MuliplayerMenuIn},
       {"MuliplayerMenuOut", &MainScript::MuliplayerMenuOut},
       {"leaderBoardFullMenuIn", &MainScript::leaderBoardFullMenuIn},
       {"leaderBoardFullMenuOut", &MainScript::leaderBoardFullMenuOut},
       {"openRoomsButtonIn", &MainScript::openRoomsButtonIn},
       {"openRoomsButtonOut", &MainScript::openRoomsButtonOut},
       {"findMatchRoom1", &MainScript::findMatchRoom1},
       {"openStartMatchButtonIn", &MainScript::openStartMatchButtonIn},
       {"openStartMatchButtonOut", &MainScript::openStartMatchButtonOut},
       {"openBigLeaderBoardButtonIn", &MainScript::openBigLeaderBoardButtonIn},
       {"openBigLeaderBoardButtonOut", &MainScript::openBigLeaderBoardButtonOut},
       {"quitInMultiplayerGame", &MainScript::quitInMultiplayerGame},
       {"MultiGoNextMatch", &MainScript::MultiGoNextMatch},
       {"MultiEnds_OutFunction", &MainScript::MultiEnds_OutFunction},
       {"RematchRequestMenuIn", &MainScript::RematchRequestMenuIn},
       {"RematchRequestMenuOut", &MainScript::RematchRequestMenuOut},
       {"fakeBotJumperAfterSingle", &MainScript::fakeBotJumperAfterSingle}});
}

}  // namespace tv
