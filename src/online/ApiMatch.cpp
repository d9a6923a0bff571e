// Room entry, the opponent list, the start sequence with its roulette, the dressing of both
// sides, the result report and the rematch wait.
#include <algorithm>

#include "ads/AdManager_RewardedVideo.h"
#include "customization/Customization.h"
#include "match/StoredKeys.h"
#include "menu/MainMenuScript.h"
#include "online/ApiClass_.h"
#include "online/Replies.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "presentation/effectController.h"
#include "rules/Match.h"

namespace tv {

namespace {

// Carries an online match from the room button to the rematch screen. mpRoom asks for candidates,
// getOpponentUsers stores them, picks one and charges the fee, and startGameApi plays the roulette
// over them before the match opens. The candidates lie in parallel arrays of ids, names and
// scores, and selectedOpponentHomeArrayId is the index of the chosen one. That index must be set
// before startGame is sent and must hold until endGameFunction reports the result. The room and
// the number of candidates pass between the steps through the prefs.
struct Room {
  int needed;  // gold needed to enter
  int fee;     // gold taken when the opponent list arrives
};
// Indexed by room number minus one. Room 2 lets a player with 350 gold in and takes 300, which
// leaves 50.
constexpr Room kRooms[3] = {{100, 100}, {350, 300}, {1000, 1000}};
// Upper end of the random candidate count. getOpponentUsers writes the opponent arrays without a
// clamp, so they need at least this many slots.
constexpr int kMostOpponents = 24;

// The room is kept as text and read back here, since the reply handler gets only the server's
// data. Any other text, an empty one included, gives 0.
int roomOf(Prefs& prefs) {
  const std::string r = prefs.get(keys::lastJoinedRoomId);
  return r == "1" ? 1 : r == "2" ? 2 : r == "3" ? 3 : 0;
}

// Null when the scene has no tagged object or the object lacks the component, so callers test the
// result before playing a sound.
effectController* effects(Scene& scene) {
  GameObject* o = scene.findWithTag("effectSource");
  return o ? o->getComponent<effectController>() : nullptr;
}

}  // namespace

void ApiClass_::mpRoom_1() { mpRoom(1); }
void ApiClass_::mpRoom_2() { mpRoom(2); }
void ApiClass_::mpRoom_3() { mpRoom(3); }

void ApiClass_::mpRoom(int room) {
  Prefs& prefs = engine().prefs();
  Match& ms = main();
  // Entry needs a verified connection, no earlier entry still under way and no multiplayer match
  // already marked in the prefs.
  if (!netVerified() || !ms.mpRoomEnterSpamFlag || prefs.get(keys::isMultiplayer_) != 0) return;
  logLine("mp room 1");
  // Only a check: no gold is taken here. The fee goes in getOpponentUsers, so a request that
  // brings no list costs nothing.
  if (prefs.get(keys::currentGold_) < kRooms[room - 1].needed) {
    ms.insuffGoldOpen();
    return;
  }
  // Stored before the request goes out, because getOpponentUsers finds the room, and with it the
  // fee, through this value.
  prefs.set(keys::lastJoinedRoomId, std::to_string(room));
  send("getUsers2", {{"user_id", prefs.get(keys::myUserID)}, {"score_limit", "200"}},
       "getOpponentUsers");
  // Lowered only once a request is on its way; a player turned away for lack of gold can tap again
  // at once.
  ms.mpRoomEnterSpamFlag = false;
}

Routine ApiClass_::getOpponentUsers(json data) {
  logLine("mac baslatilmaya calısılıyor");
  // The order of the tests matters: users is looked up only after contains has found it.
  const bool ok = reply::status(data) == 1 && data.contains("users") && data["users"].is_array();
  if (!ok) {
    logLine("rakip oyuncu datalari gelirken sorun oldu");
    co_await EndOfFrame{};
    co_return;
  }
  const json& users = data["users"];
  logLine("rakip oyuncu datalari geldi. Count = " + std::to_string(users.size()));
  Prefs& prefs = engine().prefs();
  const int room = roomOf(prefs);
  // Slot 0 belongs to an unknown room, so roomOf's answer can index the table directly.
  const int counts[4] = {0, ONLINECOUNT_1int, ONLINECOUNT_2int, ONLINECOUNT_3int};
  const int online = std::max(0, counts[room]);
  // Up to 20 players online, the count is used as it is: 8 online give 8 candidates. Above that it
  // is drawn from 20 to 24, so 150 online may give 23, which the next step cuts to 21 if the reply
  // holds only 21.
  int n = online <= 20 ? online : engine().random().rangeInclusive(20, kMostOpponents);
  // Never more candidates than the reply brought, each of them [id, name, score].
  n = std::min(n, static_cast<int>(users.size()));
  for (int i = 0; i < n; ++i) {
    const json& u = users[static_cast<size_t>(i)];
    const auto id = reply::shownAt(u, 0), name = reply::shownAt(u, 1), score = reply::shownAt(u, 2);
    // One incomplete entry drops the whole list. This happens before the fee is taken and before
    // startGame is sent, though entries already copied stay in the arrays.
    if (!id || !name || !score) {
      logLine("rakip oyuncu datalari gelirken sorun oldu");
      co_await EndOfFrame{};
      co_return;
    }
    opponentId[static_cast<size_t>(i)] = *id;
    opponentName[static_cast<size_t>(i)] = *name;
    opponentScores[static_cast<size_t>(i)] = *score;
  }
  oppCount = n;
  // The opponent is settled here, before the roulette is shown. The exclusive bound keeps the
  // index below n, and an empty list gives 0.
  selectedOpponentHomeArrayId = n > 0 ? engine().random().rangeExclusive(0, n) : 0;
  if (c) c->foundOppForms(oppCount);
  // startGameApi reads this back as the number of roulette steps.
  prefs.set(keys::WhichOppFound_, oppCount);
  // Needs the ids and the chosen index from above, as it sends opponentId at that index.
  startRoutine("multiMatchStarting", multiMatchStarting());

  Match& ms = main();
  if (effectController* fx = effects(scene())) fx->coin_spending();
  ms.openRoomsButtonOutMulti();
  ms.openStartMatchButtonIn();
  // Takes the fee, not the amount needed to enter; the labels are refreshed after it so that they
  // show the new sum.
  prefs.set(keys::currentGold_, prefs.get(keys::currentGold_) - kRooms[room - 1].fee);
  ms.refreshGoldLabels();
  prefs.set(keys::isMultiplayer_, 1);
  prefs.set(keys::whichMultiplayer, 1);
  // Only the pairing and the result travel, so nothing asks for a side: the player plays blue on
  // the left, as in every other mode.
  prefs.set(keys::currentSide, 1);
  // Runs until startGameApi stops it by name.
  startRoutine("searchingPlayerText", searchingPlayerText());
  for (GameObject* f : dummiesForMP) show(f);
  // Reads currentSide to choose the figures and labels, so the side has to be set first.
  fillOwnSide(false);
  const bool red = prefs.get(keys::currentSide) == 0;
  if (GameObject* bg = scene().findIncludingInactive("startingMultiplayerMatchBackground_"))
    if (auto* w = bg->getComponent<Widget>())
      w->color = red ? Color(0.8901961f, 0.21960784f, 0.21960784f, 1.0f)
                     : Color(0.20392157f, 0.6431373f, 0.7882353f, 1.0f);
  co_await EndOfFrame{};
}

// Tells the server who plays whom. It waits for nothing itself; the sequence goes on in
// startGameApi when the reply comes.
Routine ApiClass_::multiMatchStarting() {
  Prefs& prefs = engine().prefs();
  send("startGame",
       {{"user_id", prefs.get(keys::myUserID)},
        {"other_user", opponentId[static_cast<size_t>(selectedOpponentHomeArrayId)]},
        {"phone_id", prefs.get(keys::phone_id)}},
       "startGameApi");
  co_return;
}

// The player's names, scores and figures; pairingReversed swaps which form goes on which figure,
// as the start sequence does.
void ApiClass_::fillOwnSide(bool pairingReversed) {
  Prefs& prefs = engine().prefs();
  const bool blue = prefs.get(keys::currentSide) == 1;
  const std::string side = blue ? "Blue" : "Red";
  const std::string nick = prefs.get(keys::myUserNickName);
  const std::string score = prefs.get(keys::myCurrentMultiplayerScore);
  // Each name and score is shown by two labels that differ only in this suffix, and both are kept
  // the same.
  for (const char* suffix : {"_mp", "_mpS"}) {
    setText(scene().findIncludingInactive(side + "NickSearchingPlayer" + suffix), nick);
    setText(scene().findIncludingInactive(side + "Rank" + suffix), score);
  }
  setText(scene().findIncludingInactive("playerinfo_" + side), nick);
  // With guard 3 and pivot 5, the Player2 figure gets entry 3 and Player1 gets 5; with
  // pairingReversed they change places.
  const int guard = prefs.get(keys::sira_blueguard), pivot = prefs.get(keys::sira_bluepivot);
  dress(scene().findIncludingInactive("mp" + side + "Player2Dummy"), true,
        pairingReversed ? pivot : guard);
  dress(scene().findIncludingInactive("mp" + side + "Player1Dummy"), true,
        pairingReversed ? guard : pivot);
}

// Candidate i on the opponent's side; ownList dresses it from the opponent side's own list.
void ApiClass_::showOpponent(int i, bool ownList) {
  // The opponent always takes the colour the player does not have.
  const bool playerBlue = engine().prefs().get(keys::currentSide) == 1;
  const std::string side = playerBlue ? "Red" : "Blue";
  // Keeps the index inside the name and score arrays. The form lists have their own lengths, so
  // they are tested separately below.
  const auto k = static_cast<size_t>(std::clamp(i, 0, kOpponentSlots - 1));
  for (const char* suffix : {"_mp", "_mpS"}) {
    setText(scene().findIncludingInactive(side + "NickSearchingPlayer" + suffix), opponentName[k]);
    setText(scene().findIncludingInactive(side + "Rank" + suffix), opponentScores[k]);
  }
  setText(scene().findIncludingInactive("playerinfo_" + side), opponentName[k]);
  // The texts are already written at this point, so a candidate without forms still shows a name
  // and score, and the figures keep what they wear.
  if (!c || k >= c->oppFoundedForms1.size() || k >= c->oppFoundedForms2.size()) return;
  // The red list is used only for the final pick of a blue player's opponent. While the roulette
  // runs, ownList is false and the candidates wear the blue list.
  const bool redList = ownList && playerBlue;
  dress(scene().findIncludingInactive("mp" + side + "Player1Dummy"), redList,
        c->oppFoundedForms1[k]);
  dress(scene().findIncludingInactive("mp" + side + "Player2Dummy"), redList,
        c->oppFoundedForms2[k]);
}

// Puts one entry of the red or blue list on a figure. A missing model, an unset dressModel or an
// entry outside the list leaves the figure as it is, so callers need no checks of their own.
void ApiClass_::dress(GameObject* model, bool redList, int entry) {
  if (!model || !c || !c->dressModel) return;
  const auto& list = redList ? c->Red_formalar : c->Blue_formalar;
  if (entry < 0 || static_cast<size_t>(entry) >= list.size()) return;
  GameObject* target = model;
  // The form goes on the Base_mesh child where there is one, otherwise on the model itself.
  if (Transform* mesh = model->transform().find("Base_mesh")) target = &mesh->gameObject();
  c->dressModel(*target, list[static_cast<size_t>(entry)]);
}

// Clears what an earlier match left on the start screen. It blanks the labels of both sides, so
// fillOwnSide has to come after it.
void ApiClass_::resetAllData() {
  main().escCanClickable = false;
  for (const char* side : {"Blue", "Red"})
    for (const char* suffix : {"_mp", "_mpS"}) {
      setText(scene().findIncludingInactive(std::string(side) + "NickSearchingPlayer" + suffix),
              "");
      setText(scene().findIncludingInactive(std::string(side) + "Rank" + suffix), "");
    }
  // All four figures go back to entry 1 of the blue list until the roulette dresses them.
  for (const char* f :
       {"mpBluePlayer1Dummy", "mpBluePlayer2Dummy", "mpRedPlayer1Dummy", "mpRedPlayer2Dummy"})
    dress(scene().findIncludingInactive(f), false, 1);
  if (RematchRequestButton) {
    if (auto* b = RematchRequestButton->getComponent<Button>()) {
      // Undoes the half-faded, untouchable state in which a declined or cancelled rematch leaves
      // the button.
      b->colliderEnabled = true;
      b->color.a = 1.0f;
    }
  }
}

Routine ApiClass_::searchingPlayerText() {
  return labelCycle({scene().findIncludingInactive("searchingPlayer_mp"),
                     scene().findIncludingInactive("searchingPlayer_mpS")},
                    {"SEARCHING A PLAYER.  ", "SEARCHING A PLAYER.. ", "SEARCHING A PLAYER...",
                     "SEARCHING A PLAYER   "});
}

// Four equal texts keep the label steady while still using the shared cycle.
Routine ApiClass_::playerFoundText() {
  return labelCycle({scene().findIncludingInactive("searchingPlayer_mp"),
                     scene().findIncludingInactive("searchingPlayer_mpS")},
                    {"PLAYER FOUND!", "PLAYER FOUND!", "PLAYER FOUND!", "PLAYER FOUND!"});
}

Routine ApiClass_::matchStartingText() {
  return labelCycle(
      {scene().findIncludingInactive("searchingPlayer_mp"),
       scene().findIncludingInactive("searchingPlayer_mpS")},
      {"MATCH STARTING.  ", "MATCH STARTING.. ", "MATCH STARTING...", "MATCH STARTING   "});
}

Routine ApiClass_::startGameApi(json data) {
  if (reply::status(data) != 1) {
    logLine("oyun baslarken sorun olustu + Error = " + reply::code(data));
    co_await EndOfFrame{};
    co_return;
  }
  logLine("Oyun baslatilmak için hazır. Rakip random şekilde seçilmeye çalışılıyor.");
  resetAllData();
  fillOwnSide(true);
  Prefs& prefs = engine().prefs();
  effectController* fx = effects(scene());
  // The count comes from the prefs, so it is held to the number of slots before it drives the
  // loop.
  const int n = std::clamp(prefs.get(keys::WhichOppFound_), 0, kOpponentSlots);
  // The roulette: each candidate appears for 0.2 seconds with a click, so 20 of them take 4
  // seconds. It is only for show, as the server was already told the chosen opponent.
  for (int i = 0; i < n; ++i) {
    co_await WaitSeconds{0.2};
    showOpponent(i, false);
    if (fx) fx->playMultiClick();
  }
  co_await WaitSeconds{0.25};
  if (fx) fx->playMultiClick();
  const int s = selectedOpponentHomeArrayId;
  // Wherever the roulette ended, this puts the chosen opponent on screen, now with the list of the
  // opponent's own side.
  showOpponent(s, true);
  fillOwnSide(true);
  // Both routines write to the same two labels, so the old one is stopped before the next starts.
  stopRoutine("searchingPlayerText");
  startRoutine("playerFoundText", playerFoundText());
  logLine("Rakip bulundu Random.Range(3f, 5f) daha bekle. Son hazirliklar.");
  co_await WaitSeconds{engine().random().range(3.0f, 6.0f)};
  stopRoutine("playerFoundText");
  startRoutine("matchStartingText", matchStartingText());
  stopRoutine("matchStartingText");
  logLine("Oyun baslatildi!! Rakip id = " + opponentId[static_cast<size_t>(s)]);
  for (GameObject* f : dummiesForMP) show(f, false);
  Match& ms = main();
  ms.openStartMatchButtonOut();
  MainMenuScript& menu = scene().require("MainMenuButtonsPanel").require<MainMenuScript>();
  menu.onePlayergo();
  menu.arrowActivatorTrig(prefs.get(keys::currentSide) == 1 ? 1 : 0);
  dressStart();
  logLine(std::to_string(prefs.get(keys::sira_blueguard)) + "--" +
          std::to_string(prefs.get(keys::sira_bluepivot)));
  co_await EndOfFrame{};
}

// Dresses the figures of the match itself and of its end screen from the forms used on the start
// screen.
void ApiClass_::dressStart() {
  Prefs& prefs = engine().prefs();
  if (!c) return;
  const auto s = static_cast<size_t>(selectedOpponentHomeArrayId);
  const int pivot = prefs.get(keys::sira_bluepivot), guard = prefs.get(keys::sira_blueguard);
  // An opponent without a stored form gets entry 0 here, while showOpponent leaves the figure
  // unchanged in that case.
  const int opp1 = s < c->oppFoundedForms1.size() ? c->oppFoundedForms1[s] : 0;
  const int opp2 = s < c->oppFoundedForms2.size() ? c->oppFoundedForms2[s] : 0;
  const bool blue = prefs.get(keys::currentSide) == 1;
  auto find = [&](const char* name) { return scene().findIncludingInactive(name); };
  // On the court each side wears its own colour's list. For a blue player with pivot 5 and guard 3
  // against forms 2 and 7, blue gets entries 5 and 3 and red gets 2 and 7.
  dress(find("BluePlayer1"), false, blue ? pivot : opp1);
  dress(find("BluePlayer2"), false, blue ? guard : opp2);
  dress(find("RedPlayer1"), true, blue ? opp1 : pivot);
  dress(find("RedPlayer2"), true, blue ? opp2 : guard);
  // The player's end-of-match figures take the red list, the opponent's the blue one.
  dress(endDummyBlue1, blue, blue ? pivot : opp1);
  dress(endDummyBlue2, blue, blue ? guard : opp2);
  dress(endDummyRed1, !blue, blue ? opp1 : pivot);
  dress(endDummyRed2, !blue, blue ? opp2 : guard);
}

// ---- Match end and rematch ----

void ApiClass_::endGameFunction(bool isnormal) {
  Prefs& prefs = engine().prefs();
  Match& ms = main();
  const bool blue = prefs.get(keys::currentSide) == 1;
  const int own = blue ? ms.blueTeamScore : ms.redTeamScore;
  const int other = blue ? ms.redTeamScore : ms.blueTeamScore;
  // When isnormal is true, a fixed 0 to 5 against the player is reported. Otherwise the live
  // scores go out with the player's first: a red player at red 12, blue 9 sends 12,9.
  const std::string baskets = isnormal ? "0,5" : std::to_string(own) + "," + std::to_string(other);
  const auto s =
      static_cast<size_t>(std::clamp(selectedOpponentHomeArrayId, 0, kOpponentSlots - 1));
  // The ids stand in the same order as the baskets, player first and opponent second.
  send("gameData",
       {{"user_ids", prefs.get(keys::myUserID) + "," + opponentId[s]},
        {"baskets", baskets},
        {"phone_id", prefs.get(keys::phone_id)}},
       "endGameApi");
}

// Only an accepted result stops the network control; after a refusal it is left as it was.
Routine ApiClass_::endGameApi(json data) {
  if (reply::status(data) == 1) {
    logLine("oyun basarili sekilde bitti");
    stopnetworkControl();
  } else {
    logLine("oyun biterken sorun olustu. Error = " + reply::code(data));
  }
  co_await EndOfFrame{};
}

void ApiClass_::MultiRematchRequestIncoming() {
  // Stops a countdown still running, or two of them would write to the same counter.
  stopRoutine("MultiRematchRequestIncomingNum");
  startRoutine("MultiRematchRequestIncomingNum", MultiRematchRequestIncomingNum());
}

Routine ApiClass_::MultiRematchRequestIncomingNum() {
  // The answer comes after 3 to 9 seconds while the counter starts at 10, so it never reaches 0. A
  // wait of 4 shows 10, 9, 8, 7 and 6 before the refusal.
  const int wait = engine().random().rangeInclusive(3, 9);
  int countdown = 10;
  show(RematchRequestLabel);
  setText(RematchRequestLabel, "Your rematch request is pending.");
  show(RematchRequestCounter);
  setText(RematchRequestCounter, "10.");
  show(RematchRequestBackButton, false);
  show(RematchResultLabel, false);
  show(RematchAdOfferButton, false);
  Button* rematch = RematchRequestButton ? RematchRequestButton->getComponent<Button>() : nullptr;
  if (rematch) {
    rematch->colliderEnabled = true;
    rematch->color.a = 1.0f;
  }
  for (int i = 0; i < wait; ++i) {
    co_await WaitSeconds{1.0};
    --countdown;
    setText(RematchRequestCounter, std::to_string(countdown) + ".");
  }
  // No request goes to the server: the opponent always declines.
  show(RematchRequestLabel, false);
  show(RematchRequestCounter, false);
  show(RematchResultLabel);
  setText(RematchResultLabel, "The opponent has declined your rematch request.");
  show(RematchRequestBackButton);
  const GameObject* plugins = scene().find("MainObj");
  const auto* videos = plugins ? plugins->getComponent<AdManager_RewardedVideo>() : nullptr;
  // The offer appears only while canWatchRematchVideo is still false, and stays hidden when the
  // scene has no rewarded video component.
  show(RematchAdOfferButton, videos && !videos->canWatchRematchVideo);
  if (rematch) {
    // The button can't be used again after the refusal; resetAllData restores it when the next
    // match starts.
    rematch->colliderEnabled = false;
    rematch->color.a = 0.5f;
  }
}

void ApiClass_::RematchRequestCanceledButton() {
  Match& ms = main();
  ms.RematchRequestMenuOut();
  if (RematchRequestButton)
    if (auto* b = RematchRequestButton->getComponent<Button>()) {
      b->colliderEnabled = false;
      b->color.a = 0.5f;
    }
  // Brings the end-of-match figures back once the rematch menu is closed.
  for (GameObject* f : ms.dummiesForMPEnd) show(f);
}

}  // namespace tv
