// The online start, the device identity, the connecting, register and logging-in screens, and
// the nickname registration.
#include "match/StoredKeys.h"
#include "online/ApiClass_.h"
#include "online/Replies.h"
#include "platform/engine.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "platform/ui_keyboard.h"
#include "rules/Match.h"

namespace tv {

// Takes the player from the connecting screen to the multiplayer menu. startFake sends openGame,
// and an accepted reply leads through connectedLabelChanger to connectServerCheck, which opens
// either the nickname form or the logging-in screen. A new name goes out from validUserNameTest,
// and its reply stores the new identity and sends openGame again under it. The steps start and
// stop one another by routine name. The animated labels share labelCycle, which never ends by
// itself, so each one runs until stopRoutine is called with its name.
Routine ApiClass_::labelCycle(std::vector<GameObject*> labels, std::vector<std::string> texts) {
  for (;;) {
    for (const std::string& t : texts) {
      for (GameObject* l : labels) setText(l, t);
      co_await WaitSeconds{0.65};
    }
  }
}

Routine ApiClass_::connectLabelChanger() {
  return labelCycle({connectServerLabel}, {"CONNECTING TO SERVER.  ", "CONNECTING TO SERVER.. ",
                                           "CONNECTING TO SERVER...", "CONNECTING TO SERVER   "});
}

Routine ApiClass_::loginScreenChange() {
  return labelCycle({scene().findIncludingInactive("ldslds")},
                    {"LOGGING IN.  ", "LOGGING IN.. ", "LOGGING IN...", "LOGGING IN   "});
}

Routine ApiClass_::checkingnum() {
  return labelCycle({validLabel}, {"CHECKING.  ", "CHECKING.. ", "CHECKING...", "CHECKING   "});
}

void ApiClass_::startFake() {
  Prefs& prefs = engine().prefs();
  Match& ms = main();
  if (!netVerified()) {
    ms.firstconnectionErrorFirstIn();
    return;
  }
  // Escape stays blocked while the connecting screens are up; loginScreenChangeDone and
  // connectingCancel give it back.
  ms.escCanClickable = false;
  show(OnlineRootPanel);
  show(ConnectingToserverPanel);
  fade("ConnectingToserver", 1.0f, 0.1f);
  // A fresh screen each start: the connecting text back, the connected text hidden.
  fade(connectServerLabel, 1.0f, 0.0f);
  fade(connecttedServerLabel, 0.0f, 0.0f);
  startRoutine("connectLabelChanger", connectLabelChanger());
  if (prefs.get(keys::firstTimeOpen) == 0) {
    doesRegisterRequired = true;
    // The upper bound is exclusive, so the id has six digits, from 100000 to 999998.
    const std::string phone = std::to_string(engine().random().rangeExclusive(100000, 999999));
    prefs.set(keys::phone_id, phone);
    // The hash has to be stored before send, because send reads currentHash from the prefs and
    // adds it to the request.
    prefs.set(keys::currentHash, identityHashOf(phone));
    send("openGame", {{"phone_id", phone}}, "firstRegistrationForRegister");
    // Set without waiting for the reply. If this first request fails, the next start takes the
    // branch below and reuses the same phone_id instead of drawing a new one.
    prefs.set(keys::firstTimeOpen, 1);
  } else if (prefs.get(keys::firstTimeOpen) == 1) {
    // This does not rule out the register form: connectServerCheck still opens it while myUserID
    // is empty.
    doesRegisterRequired = false;
    // A registered player is known by the combined id that userNickNameRegistration stored and
    // hashed. The hash is not computed again here, so id and stored hash must always be changed
    // together.
    const std::string id = prefs.get(keys::alreadyRegisteredAsUser) == 1
                               ? prefs.get(keys::myRUserID)
                               : prefs.get(keys::phone_id);
    send("openGame", {{"phone_id", id}}, "firstRegistrationForRegister");
  }
}

// Shared by both openGame handlers. connectedSequence is true for the start of the online part and
// false after a registration, where the connecting screen must not play again.
Routine ApiClass_::openGameReply(json data, bool connectedSequence) {
  if (reply::status(data) != 1) {
    logLine("giris yaparken sorun oldu.");
    main().serverErrorOccurredFirstIn();
    co_await EndOfFrame{};
    co_return;
  }
  logLine("Server oyun açma isteği onaylandi.");
  if (connectedSequence) startRoutine("connectedLabelChanger", connectedLabelChanger());
  if (engine().prefs().get(keys::alreadyRegisteredAsUser) == 1)
    updateLastInfoStatus();
  else if (connectedSequence)
    logLine("Üyelik açılması gerekli.");
  co_await EndOfFrame{};
}

Routine ApiClass_::firstRegistrationForRegister(json data) {
  return openGameReply(std::move(data), true);
}

Routine ApiClass_::firstRegistrationForLogin(json data) {
  return openGameReply(std::move(data), false);
}

// Plays the change from connecting to connected at a fixed pace: 1.5 + 0.1 + 1.2 + 0.05 seconds,
// so the next step starts 2.85 seconds after the accepted reply, however fast the server was.
Routine ApiClass_::connectedLabelChanger() {
  co_await WaitSeconds{1.5};
  // The cycle would otherwise go on rewriting the label for as long as the game runs.
  stopRoutine("connectLabelChanger");
  fade(connectServerLabel, 0.0f, 0.15f);
  co_await WaitSeconds{0.1};
  fade(connecttedServerLabel, 1.0f, 0.15f);
  co_await WaitSeconds{1.2};
  show(ConnectingToserverPanel);
  fade("ConnectingToserver", 0.0f, 0.3f);
  co_await WaitSeconds{0.05};
  startRoutine("connectServerCheck", connectServerCheck());
}

Routine ApiClass_::connectServerCheck() {
  co_await WaitSeconds{0.2};
  Match& ms = main();
  show(ConnectingToserverPanel, false);  // faded out by now; it takes no more touches
  // The empty id also catches a player who opened the game before but never finished registering.
  if (doesRegisterRequired || engine().prefs().get(keys::myUserID).empty()) {
    ms.firstRegisterOpen();
    setText(validLabel, "CHECKING.");
    if (GameObject* status = scene().findIncludingInactive("statusregLabel_")) {
      engine().tweens().uiColor(*status, Color(1.0f, 1.0f, 1.0f, 1.0f), 0.1f);
      setText(status, "Please enter a username to register.");
    }
    if (auto* field = nicknameField ? nicknameField->getComponent<TextInput>() : nullptr)
      field->maxLength = 0;  // the placeholder and the first keys fit whole
    setText(nicknameField, std::string(kNicknamePlaceholder));
    // Records that the text in the field is the placeholder and not a typed name.
    placeholderShown_ = true;
    // Where the game draws its own keys (no physical keyboard), they come up for the name.
    if (GameObject* keys = scene().find("OnScreenKeyboard"))
      if (auto* keyboard = keys->getComponent<OnScreenKeyboard>())
        if (auto* field = nicknameField ? nicknameField->getComponent<TextInput>() : nullptr)
          keyboard->show(*field);
  } else {
    show(LoggingScreenPanel);
    fade("LoggingScreen", 1.0f, 0.15f);
    startRoutine("loginScreenChange", loginScreenChange());
    startRoutine("loginScreenChangeDone", loginScreenChangeDone());
  }
}

// Runs on time alone and looks at no server reply.
Routine ApiClass_::loginScreenChangeDone() {
  co_await WaitSeconds{3.2};
  // Must come before the text below, or the cycle would write over it within 0.65 seconds.
  stopRoutine("loginScreenChange");
  GameObject* label = scene().findIncludingInactive("ldslds");
  setText(label, " SUCCEDD!   ");
  co_await WaitSeconds{0.65};
  setText(label, " SUCCEDD!   ");
  co_await WaitSeconds{0.65};
  show(LoggingScreenPanel);
  fade("LoggingScreen", 0.0f, 0.15f);
  // The panels go inactive after panelDeaktif's 0.3 seconds, which leaves the 0.15 second fade
  // time to finish.
  startRoutine("panelDeaktif", panelDeaktif(LoggingScreenPanel));
  startRoutine("panelDeaktif", panelDeaktif(OnlineRootPanel));
  logLine("login done");
  // Asked again because the connection may have gone during the 4.5 seconds of waits above.
  if (netVerified()) {
    main().MuliplayerMenuIn();
    main().escCanClickable = true;
  }
}

// The connecting screen's back arrow: a server that never answers leaves the player a way out.
void ApiClass_::connectingCancel() {
  // Any of the three may be pending, depending on how far the sequence got. One left running could
  // still open the register or logging-in screen after the player has gone back.
  stopRoutine("connectLabelChanger");
  stopRoutine("connectedLabelChanger");
  stopRoutine("connectServerCheck");
  show(ConnectingToserverPanel, false);
  show(OnlineRootPanel, false);
  main().escCanClickable = true;
}

bool ApiClass_::connectingShown() const {
  return OnlineRootPanel && OnlineRootPanel->activeSelf() && ConnectingToserverPanel &&
         ConnectingToserverPanel->activeSelf();
}

// getRequest calls this after its last attempt, with the name of the handler that will get no
// reply. A player who has already left the connecting screen sees no error.
void ApiClass_::requestGaveUp(std::string_view handler) {
  // Nothing else would ever end the wait: the player would see "CONNECTING TO SERVER..." for good.
  if (handler != "firstRegistrationForRegister" || !connectingShown()) return;
  connectingCancel();
  main().serverErrorOccurredFirstIn();
}

void ApiClass_::tryRegisterUsername() {
  // Two locks guard the button. spamFlag is handed to a 0.75 second flagLock, while permissionFlag
  // comes back when userNickNameRegistration handles a refusal.
  if (!spamFlag || !permissionFlag) return;
  spamFlag = permissionFlag = false;
  startRoutine("spamFlagChange", flagLock(spamFlag, 0.75));
  startRoutine("validUserNameTest", validUserNameTest());
}

Routine ApiClass_::validUserNameTest() {
  fade(validBar, 1.0f, 0.15f);
  // Stops a cycle left from an earlier try, so that only one writes to validLabel.
  stopRoutine("checkingnum");
  startRoutine("checkingnum", checkingnum());
  // The request leaves only after this random pause of 2 to 5 seconds, so the time on screen says
  // nothing about the server's speed.
  co_await WaitSeconds{engine().random().range(2.0f, 5.0f)};
  // The typed name is the one text of a request that is not plain: it travels percent-encoded.
  send("saveName", {{"username", HttpClient::percentEncode(nicknameText())}},
       "userNickNameRegistration");
  co_await WaitSeconds{0.15};
  fade(validBar, 0.0f, 0.15f);
}

Routine ApiClass_::userNickNameRegistration(json data) {
  Prefs& prefs = engine().prefs();
  GameObject* status = scene().findIncludingInactive("statusregLabel_");
  const std::optional<std::string> userId = reply::shown(data, "user_id");
  // A status of 1 is not enough: without a non-empty user_id there is nothing to build the
  // identity from, so the reply counts as a refusal.
  if (reply::status(data) == 1 && userId && !userId->empty()) {
    main().firstRegistertoMultiplayer = false;
    logLine("kayit onaylandi ve id = " + *userId);
    prefs.set(keys::myUserID, *userId);
    // User id 57 and phone_id 483920 give 57_483920.
    prefs.set(keys::myRUserID, *userId + "_" + prefs.get(keys::phone_id));
    prefs.set(keys::myUserNickName, nicknameText());
    startRoutine("successRegisterEnd", successRegisterEnd());
    setText(validLabel, "SUCCEEDED!");
    prefs.set(keys::alreadyRegisteredAsUser, 1);
    setText(status, "           Registration Succeeded!           ");
    if (status) engine().tweens().uiColor(*status, Color(0.0f, 1.0f, 0.0f, 1.0f), 0.1f);
    const std::string identity = prefs.get(keys::myRUserID);
    // From here on requests carry the hash of the new identity. It replaces the phone_id's hash
    // before the send below, which reads it from the prefs.
    prefs.set(keys::currentHash, identityHashOf(identity));
    // The Login handler is named so that the reply refreshes the player's info without replaying
    // the connected sequence. alreadyRegisteredAsUser is already 1 by then, which openGameReply
    // checks.
    send("openGame", {{"phone_id", identity}}, "firstRegistrationForLogin");
    stopRoutine("checkingnum");
  } else {
    logLine("kayıt olurken sorun oldu");
    setText(validLabel, "ERROR");
    if (status) engine().tweens().uiColor(*status, Color(1.0f, 0.0f, 0.0f, 1.0f), 0.1f);
    setText(status, "An error occurred. Please try again.");
    permissionFlag = true;
  }
  co_await EndOfFrame{};
}

// Leaves the success text up for a second, then closes the form and its root panel and opens the
// menu if the connection still holds.
Routine ApiClass_::successRegisterEnd() {
  co_await WaitSeconds{1.0};
  show(RegisterScreenPanel);
  fade("RegisterScreen", 0.0f, 0.15f);
  startRoutine("panelDeaktif", panelDeaktif(RegisterScreenPanel));
  startRoutine("panelDeaktif", panelDeaktif(OnlineRootPanel));
  if (netVerified()) main().MuliplayerMenuIn();
}

}  // namespace tv
