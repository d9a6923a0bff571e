#include "ads/morvax_ads.h"

#include "match/StoredKeys.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "platform/url_opener.h"
#include "rules/Match.h"

namespace tv {

bool openStorePage(Engine& engine) {
  UrlOpener& opener = engine.urlOpener();
  const std::string url = opener.canOpen(kStoreLink) ? kStoreLink : kStoreWebLink;
  const UrlOpenResult r = opener.open(url);
  logLine("store link " + url + (r.ok ? ": opened" : ": not opened: " + r.error));
  return r.ok;
}

bool morvax_ads::invoke(std::string_view op) {
  return invokeFrom<morvax_ads>(*this, op,
                                {{"reklamKapa", &morvax_ads::reklamKapa},
                                 {"linkOpeningOnStore", &morvax_ads::linkOpeningOnStore}});
}

void morvax_ads::start() { startRoutine("adChecker", adChecker()); }

namespace {
bool matchRunning(const Match& m) {
  return m._1player || m._2players || m._cpuvscpumode || m._penaltymode;
}
}  // namespace

// A match that starts while the panel is up (a key, a launch from the command line) closes it.
void morvax_ads::update() {
  if (isOpen() && matchRunning(matchOf(scene()))) reklamKapa();
}

bool morvax_ads::isOpen() const {
  return AdsUnitInGamePanel && AdsUnitInGamePanel->activeSelf() &&
         !isRoutineRunning("hidePanelLater");
}

Routine morvax_ads::adChecker() {
  co_await WaitSeconds{0.3};
  Prefs& prefs = engine().prefs();
  const int skipsLeft = prefs.get(keys::adsShowd);
  if (skipsLeft == 0) {
    // It belongs over the menu: not over a screen or a match the player already went on to.
    const Match& m = matchOf(scene());
    const bool menuUp = m.MainMenuButtonsPanel_ && m.MainMenuButtonsPanel_->activeInHierarchy();
    if (!m.dailyRewardOpenFlag && !matchRunning(m) && menuUp && AdsUnitInGamePanel) {
      AdsUnitInGamePanel->setActive(true);
      engine().tweens().uiAlpha(*AdsUnitInGamePanel, 1.0f, 0.75f);
    }
    prefs.set(keys::adsShowd, 0);
  } else if (skipsLeft > 0) {
    prefs.set(keys::adsShowd, skipsLeft - 1);
  }
}

void morvax_ads::reklamKapa() {
  engine().prefs().set(keys::adsShowd, 0);
  if (!AdsUnitInGamePanel) return;
  engine().tweens().uiAlpha(*AdsUnitInGamePanel, 0.0f, 0.25f);
  startRoutine("hidePanelLater", hidePanelLater());
}

Routine morvax_ads::hidePanelLater() {
  co_await WaitSeconds{0.25};
  if (AdsUnitInGamePanel) AdsUnitInGamePanel->setActive(false);
}

void morvax_ads::linkOpeningOnStore() {
  openStorePage(engine());  // what the opener says is logged; the menu goes on either way
  reklamKapa();
}

}  // namespace tv
