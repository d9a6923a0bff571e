#include "online/ApiClass_.h"

#include "customization/Customization.h"
#include "match/StoredKeys.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "rules/Match.h"

namespace tv {

namespace {
constexpr int kReconnectChecks = 11;  // one a second: the counter runs 10 down to 0, then one more
}

void ApiClass_::awake() {
  if (GameObject* o = scene().findIncludingInactive("MainObj"))
    c = o->getComponent<Customization>();
}

void ApiClass_::start() {
  if (!nicknameField) return;
  if (auto* field = nicknameField->getComponent<TextInput>())
    field->onChange = [this, field](const std::string&) { nicknameEdited(*field); };
}

Match& ApiClass_::main() {
  if (!m_) m_ = &scene().requireIncludingInactive("MainObj").require<Match>();
  return *m_;
}

bool ApiClass_::online() { return engine().prefs().get(keys::isMultiplayer_) == 1; }
bool ApiClass_::netVerified() { return engine().prefs().get(keys::netStatus_) == "NetVerified"; }

void ApiClass_::setText(GameObject* label, const std::string& text) {
  if (!label) return;
  if (Label* l = label->getComponent<Label>()) l->text = text;
  if (TextInput* t = label->getComponent<TextInput>()) t->setText(text);
}

void ApiClass_::fade(std::string_view name, float alpha, float seconds) {
  fade(scene().findIncludingInactive(name), alpha, seconds);
}

void ApiClass_::fade(GameObject* o, float alpha, float seconds) {
  if (o) engine().tweens().uiAlpha(*o, alpha, seconds);
}

void ApiClass_::show(GameObject* o, bool on) {
  if (o) o->setActive(on);
}

bool ApiClass_::invoke(std::string_view op) {
  return invokeFrom<ApiClass_>(
      *this, op,
      {{"startnetworkControl", &ApiClass_::startnetworkControl},
       {"stopnetworkControl", &ApiClass_::stopnetworkControl},
       {"startFake", &ApiClass_::startFake},
       {"tryRegisterUsername", &ApiClass_::tryRegisterUsername},
       {"connectingCancel", &ApiClass_::connectingCancel},
       {"updateLastInfoStatus", &ApiClass_::updateLastInfoStatus},
       {"LeaderBoardFullStart", &ApiClass_::LeaderBoardFullStart},
       {"LeaderBoardFullStartNext", &ApiClass_::LeaderBoardFullStartNext},
       {"LeaderBoardFullStartPrev", &ApiClass_::LeaderBoardFullStartPrev},
       {"getHourlyOnlineCount", &ApiClass_::getHourlyOnlineCount},
       {"mpRoom_1", &ApiClass_::mpRoom_1},
       {"mpRoom_2", &ApiClass_::mpRoom_2},
       {"mpRoom_3", &ApiClass_::mpRoom_3},
       {"resetAllData", &ApiClass_::resetAllData},
       {"MultiRematchRequestIncoming", &ApiClass_::MultiRematchRequestIncoming},
       {"RematchRequestCanceledButton", &ApiClass_::RematchRequestCanceledButton}});
}

void ApiClass_::update() {
  // The nickname check: the register button takes presses only for a name it may send.
  if (nicknameField && okButtonRed && okButtonGreen) {
    const std::string name = nicknameText();
    TextInput* field = nicknameField->getComponent<TextInput>();
    const size_t length = field ? field->length() : name.size();
    const bool bad = name.empty() || name == kNicknamePlaceholder || length > kMaxNicknameLength;
    if (okButtonGreen->activeSelf() == bad) okButtonGreen->setActive(!bad);
    if (okButtonRed->activeSelf() != bad) okButtonRed->setActive(bad);
  }
  // Test key: a network problem on demand. Ignored while one is already running or shown, as a
  // second copy would take the frozen time scale as the one to restore and leave the match stopped.
  if (engine().input().getKeyDown(Key::K) && !netProblemRunning_ && !main().netProblemDetectFlag)
    startRoutine("netProblemDetectedNumMine",
                 netProblemDetectedNumMine(engine().clock().timeScale()));
}

std::string ApiClass_::nicknameText() const {
  if (!nicknameField) return "";
  if (const auto* field = nicknameField->getComponent<TextInput>()) return field->text;
  if (const auto* label = nicknameField->getComponent<Label>()) return label->text;
  return "";
}

// The placeholder goes as the player starts typing: the first key replaces it.
void ApiClass_::nicknameEdited(TextInput& field) {
  if (!placeholderShown_ || field.text == kNicknamePlaceholder) return;
  placeholderShown_ = false;
  // Twice the longest name: room for the check to say "too long", never without bound.
  field.maxLength = 2 * kMaxNicknameLength;
  const std::string_view p = kNicknamePlaceholder;
  if (field.text.starts_with(p))
    field.setText(field.text.substr(p.size()));
  else if (field.text.size() < p.size())
    field.setText("");
}

void ApiClass_::startnetworkControl() { startRoutine("networkControl", networkControl()); }

void ApiClass_::stopnetworkControl() { stopRoutine("networkControl"); }

Routine ApiClass_::networkControl() {
  for (;;) {
    co_await WaitSeconds{0.05};
    if (!netVerified()) break;
  }
  netproblemDetected(engine().clock().timeScale(), true);
}

void ApiClass_::netproblemDetected(float lastTimeScale, bool isMine) {
  if (online() && isMine)
    startRoutine("netProblemDetectedNumMine", netProblemDetectedNumMine(lastTimeScale));
}

Routine ApiClass_::netProblemDetectedNumMine(float lastTimeScale) {
  if (!online()) co_return;
  netProblemRunning_ = true;
  Match& ms = main();
  ms.netProblemMenuIn();
  engine().clock().setTimeScale(0.0f);
  show(netProblemDetectedLabel);
  show(netProblemDetectedCounter);
  setText(netProblemDetectedLabel, "Network problem detected. Trying reconnecting to server.");
  setText(netProblemDetectedCounter, "10.");
  show(netProblemResultLabel, false);
  show(netProblemDetectedBackButton, false);

  int count = 10;
  for (int check = 0; check < kReconnectChecks; ++check) {
    co_await WaitRealSeconds{1.0};
    if (count > 0) --count;
    setText(netProblemDetectedCounter, std::to_string(count) + ".");
    if (netVerified()) {
      ms.netProblemMenuOut();
      co_await WaitRealSeconds{0.2};
      engine().clock().setTimeScale(lastTimeScale);
      netProblemRunning_ = false;
      co_return;
    }
  }
  // Given up: the match stays frozen behind the message until the back button is used.
  show(netProblemDetectedLabel, false);
  show(netProblemDetectedCounter, false);
  show(netProblemResultLabel);
  setText(netProblemResultLabel, "You have been disconnected from server.");
  show(netProblemDetectedBackButton);
  netProblemRunning_ = false;  // the open panel's flag holds the test key off from here
}

}  // namespace tv
