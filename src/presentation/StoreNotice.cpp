/*
 * Turns the store's list of troubles into banners shown one at a time. Each update looks at the
 * entries added since the last one, queues a text for a kind not yet said, and raises the next
 * banner when none is up. `showing_` doubles as the state: it holds the text while a banner is up
 * and is cleared as the fade-out begins, so a queued notice can take the panel over during that
 * fade.
 */
#include "presentation/StoreNotice.h"

#include "platform/engine.h"
#include "platform/routine.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace tv {

namespace {

constexpr float kFadeSeconds = 0.25f;

// The folder a player would look in, or the file itself when it has no folder.
std::string placeOf(const std::filesystem::path& file) {
  return file.has_parent_path() ? file.parent_path().string() : file.string();
}

}  // namespace

std::string StoreNotice::message(const PrefsTrouble& t) {
  using Kind = PrefsTrouble::Kind;
  switch (t.kind) {
    case Kind::HeldByAnotherGame:
      return "Trelvado is already running with this progress. This game shows it, but nothing "
             "you change here will be kept.";
    case Kind::ReadOnly:
      return "Your progress can only be read: it shows, but nothing you change will be kept "
             "after the game closes, as " +
             t.file.string() + " cannot be written to.";
    case Kind::NotKept:
      // Without a path there is no place to name, so this case gets a sentence of its own.
      if (t.file.empty())
        return "No folder for your progress could be found: nothing you change will be kept "
               "after the game closes.";
      return "Your progress cannot be kept in " + placeOf(t.file) +
             ": nothing you change will be kept after the game closes.";
    case Kind::SetAside:
      return "Your saved progress could not be read, so the game starts afresh. The damaged "
             "file was kept as " +
             t.aside.string() + ".";
    case Kind::DiskFull:
      return "The disk is full, so your progress cannot be saved now. The game holds on to it "
             "and saves it once there is room again.";
    case Kind::WriteFailed:
      return "Your progress cannot be saved right now. The game holds on to it and saves it as "
             "soon as it can.";
  }
  return {};
}

void StoreNotice::update() {
  const std::vector<PrefsTrouble>& troubles = engine().prefs().troubles();
  for (; seen_ < troubles.size(); ++seen_) {
    const PrefsTrouble& t = troubles[seen_];
    // A full disk and another failed write are one thing to the player: said once.
    const PrefsTrouble::Kind kind =
        t.kind == PrefsTrouble::Kind::DiskFull ? PrefsTrouble::Kind::WriteFailed : t.kind;
    // `insert` reports true only for a kind not yet in the set. The text still comes from the
    // trouble's own kind: a full disk followed by a failed write shows the disk text and drops the
    // second.
    if (said_.insert(kind).second) waiting_.push_back(message(t));
  }
  // Until both objects are set, notices stay queued rather than being lost.
  if (showing_.empty() && !waiting_.empty() && panel && text) {
    showing_ = waiting_.front();
    waiting_.pop_front();
    if (auto* label = text->getComponent<Label>()) label->text = showing_;
    startRoutine("showFor", showFor(showSeconds));
  }
}

Routine StoreNotice::showFor(double seconds) {
  panel->setActive(true);
  engine().tweens().uiAlpha(*panel, 1.0f, kFadeSeconds);
  // Real time: a paused match does not keep the notice up for good.
  co_await WaitRealSeconds{seconds};
  // Running out of time closes the banner the same way as its button does.
  storeNoticeClose();
}

void StoreNotice::storeNoticeClose() {
  // A second tap during the fade-out ends here and does not start the fade again.
  if (showing_.empty()) return;
  // After a tap the old wait must end, or it would close the next notice early.
  stopRoutine("showFor");
  engine().tweens().uiAlpha(*panel, 0.0f, kFadeSeconds);
  showing_.clear();
  startRoutine("hideAfterFade", hideAfterFade());
}

Routine StoreNotice::hideAfterFade() {
  co_await WaitRealSeconds{kFadeSeconds};
  if (showing_.empty()) panel->setActive(false);  // unless the next notice took the banner
}

bool StoreNotice::invoke(std::string_view operation) {
  return invokeFrom<StoreNotice>(*this, operation,
                                 {{"storeNoticeClose", &StoreNotice::storeNoticeClose}});
}

}  // namespace tv
