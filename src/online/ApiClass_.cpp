#include "online/ApiClass_.h"

#include "match/MainScript.h"
#include "match/StoredKeys.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace tv {

namespace {
constexpr int kReconnectChecks = 11;  // one a second: the counter runs 10 down to 0, then one more
}

MainScript* ApiClass_::main() {
  if (!m_)
    if (GameObject* o = scene().findIncludingInactive("MainObj"))
      m_ = o->getComponent<MainScript>();
  return m_;
}

bool ApiClass_::online() { return engine().prefs().get(keys::isMultiplayer_) == 1; }
bool ApiClass_::netVerified() { return engine().prefs().get(keys::netStatus_) == "NetVerified"; }

void ApiClass_::setText(GameObject* label, const std::string& text) {
  if (!label) return;
  if (Label* l = label->getComponent<Label>()) l->text = text;
}

bool ApiClass_::invoke(std::string_view op) {
  return invokeFrom<ApiClass_>(*this, op,
                               {{"startnetworkControl", &ApiClass_::startnetworkControl},
                                {"stopnetworkControl", &ApiClass_::stopnetworkControl}});
}

void ApiClass_::update() {
  // Test key: a network problem on demand. Ignored while one is already running or shown, as a
  // second copy would take the frozen time scale as the one to restore and leave the match stopped.
  MainScript* ms = main();
  if (engine().input().getKeyDown(Key::K) && !netProblemRunning_ &&
      !(ms && ms->netProblemDetectFlag))
    startRoutine("netProblemDetectedNumMine",
                 netProblemDetectedNumMine(engine().clock().timeScale()));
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
  MainScript* ms = main();
  if (ms) ms->netProblemMenuIn();
  engine().clock().setTimeScale(0.0f);
  if (netProblemDetectedLabel) netProblemDetectedLabel->setActive(true);
  if (netProblemDetectedCounter) netProblemDetectedCounter->setActive(true);
  setText(netProblemDetectedLabel, "Network problem detected. Trying reconnecting to server.");
  setText(netProblemDetectedCounter, "10.");
  if (netProblemResultLabel) netProblemResultLabel->setActive(false);
  if (netProblemDetectedBackButton) netProblemDetectedBackButton->setActive(false);

  int count = 10;
  for (int check = 0; check < kReconnectChecks; ++check) {
    co_await WaitRealSeconds{1.0};
    if (count > 0) --count;
    setText(netProblemDetectedCounter, std::to_string(count) + ".");
    if (netVerified()) {
      if (ms) ms->netProblemMenuOut();
      co_await WaitRealSeconds{0.2};
      engine().clock().setTimeScale(lastTimeScale);
      netProblemRunning_ = false;
      co_return;
    }
  }
  // Given up: the match stays frozen behind the message until the back button is used.
  if (netProblemDetectedLabel) netProblemDetectedLabel->setActive(false);
  if (netProblemDetectedCounter) netProblemDetectedCounter->setActive(false);
  if (netProblemResultLabel) netProblemResultLabel->setActive(true);
  setText(netProblemResultLabel, "You have been disconnected from server.");
  if (netProblemDetectedBackButton) netProblemDetectedBackButton->setActive(true);
  netProblemRunning_ = false;  // the open panel's flag holds the test key off from here
}

}  // namespace tv
