/*
 * Fills one day entry from values its owner sets beforehand, and formats a time span as text. Part
 * references are first redirected into the entry's own subtree, on waking and again on each
 * refresh, so that a copied entry doesn't write to the template's parts. A part with no match
 * becomes null and is skipped.
 */
#include "economy/DailyRewardUI.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/scene.h"
#include "platform/ui.h"

namespace tv {

namespace {

// The object of the same name under root, or the reference itself when it is already there.
GameObject* ownPart(GameObject& root, GameObject* ref) {
  if (!ref) return nullptr;
  // A reference already inside root is kept, which makes repeated calls harmless.
  for (Transform* t = &ref->transform(); t; t = t->parent())
    if (&t->gameObject() == &root) return ref;
  if (ref->name() == root.name()) return &root;
  std::vector<Transform*> open{&root.transform()};
  while (!open.empty()) {
    Transform* t = open.back();
    open.pop_back();
    if (t->gameObject().name() == ref->name()) return &t->gameObject();
    for (Transform* c : t->children()) open.push_back(c);
  }
  return nullptr;
}

void setText(GameObject* o, const std::string& text) {
  if (o)
    if (auto* l = o->getComponent<Label>()) l->text = text;
}

}  // namespace

void DailyRewardUI::awake() { takeOwnParts(); }

void DailyRewardUI::takeOwnParts() {
  GameObject& root = gameObject();
  txtDay = ownPart(root, txtDay);
  txtReward = ownPart(root, txtReward);
  imgBackground = ownPart(root, imgBackground);
  imgClaimed = ownPart(root, imgClaimed);
}

void DailyRewardUI::Refresh() {
  takeOwnParts();  // a copy made inside a panel that is still opening has not woken yet
  setText(txtDay, "Day " + std::to_string(day));
  setText(txtReward, std::to_string(reward));
  if (imgBackground)
    if (auto* w = imgBackground->getComponent<Widget>()) {
      // Available wins over claimed, and a day that is neither keeps the colour the widget already
      // has.
      if (isAvailable)
        w->color = availableColor;
      else if (isClaimed)
        w->color = claimedColor;
    }
  if (imgClaimed) imgClaimed->setActive(isClaimed && !isAvailable);
}

std::string hoursMinutesSeconds(double seconds) {
  // 3725.9 is floored to 3725 and gives "01:02:05"; hours don't wrap into days, so 100 hours
  // prints "100:00:00".
  const long long whole = seconds > 0.0 ? static_cast<long long>(std::floor(seconds)) : 0;
  char out[32];
  std::snprintf(out, sizeof out, "%02lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
  return out;
}

}  // namespace tv
