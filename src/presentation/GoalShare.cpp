/*
 * Turns the deciding goal's recorded moment into a PNG and reports the outcome on a label. A press
 * reaches faceShare through invoke; it poses the replay, draws, restores the live poses and only
 * then writes the file. Every exit goes through say, so each press leaves a message. update clears
 * that message once the replay counts another deciding goal.
 */
#include "presentation/GoalShare.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/picture_file.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/user_dirs.h"
#include "platform/wallclock.h"
#include "presentation/GoalReplay.h"

namespace tv {

namespace {

// "2026-12-25T10:57:39.1234567+01:00" -> "trelvado-goal-2026-12-25-105739": local time, sorts by
// date, no characters a file system refuses.
std::string pictureStem(const DateTime& now) {
  const std::string t = formatRoundTrip(now);
  std::string stem = "trelvado-goal-" + t.substr(0, 10) + "-";
  // Characters 11 to 18 are the clock time: "10:57:39" is appended as "105739".
  for (char c : t.substr(11, 8))
    if (c != ':') stem += c;
  return stem;
}

}  // namespace

bool GoalShare::invoke(std::string_view operation) {
  return invokeFrom<GoalShare>(*this, operation, {{"faceShare", &GoalShare::faceShare}});
}

void GoalShare::update() {
  // A new match's deciding goal: the last match's message no longer applies.
  if (replay && replay->decidingCount() != seenDeciding_) {
    seenDeciding_ = replay->decidingCount();
    say("");
  }
}

void GoalShare::say(const std::string& text) {
  // The label is optional: without one the text still reaches the log, while an empty text just
  // clears the label.
  if (auto* l = shareLabel ? shareLabel->getComponent<Label>() : nullptr) l->text = text;
  if (!text.empty()) logLine("share: " + text);
}

void GoalShare::faceShare() {
  if (!replay || !replay->hasDecidingMoment()) return say(std::string(kNoGoal));
  if (!engine().drawPicture) return say(std::string(kNoScreen));
  Image picture;
  replay->showDecidingMoment();
  const bool drawn = engine().drawPicture(pictureWidth, pictureHeight, &picture);
  // Restored before the result is checked, so a failed drawing also leaves the bodies at their
  // live poses.
  replay->showLivePoses();
  if (!drawn || picture.empty()) return say(std::string(kNoScreen));
  const std::filesystem::path dir = picturesDirectory();
  if (dir.empty()) return say(std::string(kNotSaved) + "NO PICTURES FOLDER WAS FOUND");
  std::string error;
  const std::filesystem::path file =
      writeNewPng(picture, dir, pictureStem(engine().wallClock().now()), &error);
  if (file.empty()) return say(std::string(kNotSaved) + error);
  lastPicture_ = file;
  say(std::string(kSavedTo) + file.string());
}

}  // namespace tv
