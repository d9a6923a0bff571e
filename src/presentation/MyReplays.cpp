/*
 * Runs the list of saved goal clips: it pages through them, saves the match's last goal, and
 * plays, deletes or exports a clip as an MP4. reload() reads the shelf into entries_, showPage()
 * draws one page of it, and invoke() turns a row's button into an index in entries_. An export is
 * opened by exportEntry() and then driven by update(), at most one picture a frame, until
 * finishExport() drops writer_; while writer_ is set, playing and deleting are refused. Playing a
 * clip hides the panel, and reopen_ brings it back when the replay ends.
 */
#include "presentation/MyReplays.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/user_dirs.h"
#include "platform/video_file.h"
#include "platform/wallclock.h"
#include "presentation/GoalReplay.h"

namespace tv {

namespace {

void setText(GameObject* o, const std::string& text) {
  if (auto* l = o ? o->getComponent<Label>() : nullptr) l->text = text;
}

// "2027-01-04T14:05:41.0000000+01:00" -> "2027-01-04 14:05"
std::string shownDate(const DateTime& at) {
  // The cuts count on fixed places in the text: the date in characters 0 to 9, the time from
  // character 11.
  const std::string t = formatRoundTrip(at);
  return t.substr(0, 10) + " " + t.substr(11, 5);
}

// For 14:05:41 on 2027-01-04 the name ends in "2027-01-04-140541"; the colons are dropped.
std::string videoStem(const DateTime& at) {
  const std::string t = formatRoundTrip(at);
  std::string stem = "trelvado-goal-" + t.substr(0, 10) + "-";
  for (char c : t.substr(11, 8))
    if (c != ':') stem += c;
  return stem;
}

// The first of dir/stem.mp4, stem-2.mp4 ... that does not exist, made empty so it is ours.
std::filesystem::path takeNewName(const std::filesystem::path& dir, const std::string& stem,
                                  std::string* error) {
  std::error_code ec;
  // The result is not looked at here: if the folder is missing, the open below fails and sets the
  // message.
  std::filesystem::create_directories(dir, ec);
  for (int n = 1; n < 1000; ++n) {
    auto file = dir / (stem + (n > 1 ? "-" + std::to_string(n) : "") + ".mp4");
    // O_EXCL makes the test and the creation one act, so two writers cannot take the same name.
    // The empty file stays behind, and a caller that does not fill it has to remove it.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return file;
    }
    // Only a taken name is worth another number; a missing folder or a lack of rights would fail
    // the same way each time.
    if (errno != EEXIST) break;
  }
  *error = "NO NEW FILE COULD BE MADE IN " + dir.string();
  return {};
}

}  // namespace

void MyReplays::start() {
  if (replay)
    replay->onFinished = [this] {
      // This is also called after a replay of the match's own goal. Only playEntry() sets reopen_,
      // so only a clip started from the list brings the list back, on the page it was left at.
      if (!reopen_) return;
      reopen_ = false;
      if (listPanel) listPanel->setActive(true);
      showPage();
    };
}

void MyReplays::onDestroy() {
  if (writer_) finishExport(true);
}

bool MyReplays::invoke(std::string_view op) {
  if (invokeFrom<MyReplays>(*this, op,
                            {{"openMyReplays", &MyReplays::openList},
                             {"closeMyReplays", &MyReplays::closeList},
                             {"saveGoal", &MyReplays::saveGoal},
                             {"nextClipPage", &MyReplays::nextPage},
                             {"previousClipPage", &MyReplays::previousPage}}))
    return true;
  // Row operations end in the row's number on the page.
  for (std::string_view prefix : {"playFull", "playHalf", "exportClip", "deleteClip"}) {
    if (!op.starts_with(prefix)) continue;
    std::size_t row = 0;
    const std::string_view digits = op.substr(prefix.size());
    if (std::from_chars(digits.data(), digits.data() + digits.size(), row).ec != std::errc{})
      return false;
    // On page_ 2 with 4 rows a page, "playHalf1" means entry 9. An index past the list is refused
    // by the methods called below; the true returned here says that the operation was known, not
    // that it worked.
    const std::size_t entry = page_ * rows.size() + row;
    if (prefix == "playFull") playEntry(entry, 1.0f);
    if (prefix == "playHalf") playEntry(entry, 0.5f);
    if (prefix == "exportClip") exportEntry(entry);
    if (prefix == "deleteClip") deleteEntry(entry);
    return true;
  }
  return false;
}

// Built anew for each use from the present folder and kept. Without a set folder or a data
// directory its folder is empty, which callers check before they list or save.
ClipShelf MyReplays::shelf() const {
  std::filesystem::path dir = folder;
  if (dir.empty()) {
    const std::filesystem::path data = dataDirectory();
    if (!data.empty()) dir = data / "clips";
  }
  return ClipShelf(dir, kept);
}

std::string MyReplays::message() const {
  auto* l = listMessage ? listMessage->getComponent<Label>() : nullptr;
  return l ? l->text : std::string();
}

void MyReplays::say(const std::string& text) {
  setText(listMessage, text);
  if (!text.empty()) logLine("my replays: " + text);
}

void MyReplays::reload() {
  entries_ = shelf().folder().empty() ? std::vector<ShelfEntry>{} : shelf().list();
  const std::size_t perPage = std::max<std::size_t>(rows.size(), 1);
  // Rounded up, and at least one page for an empty list. Nine entries at 4 a page make 3 pages;
  // when the ninth is deleted 2 are left, and page_ is pulled back from 2 to 1.
  const std::size_t pages = std::max<std::size_t>((entries_.size() + perPage - 1) / perPage, 1);
  page_ = std::min(page_, pages - 1);
}

void MyReplays::openList() {
  if (!listPanel) return;
  page_ = 0;
  reload();
  listPanel->setActive(true);
  // Refused files stand in entries_ too, so they are counted apart from the goals that can be
  // played.
  std::size_t refused = 0;
  for (const ShelfEntry& e : entries_)
    if (!e.clip) ++refused;
  const std::size_t good = entries_.size() - refused;
  std::string text = good == 0 ? std::string(kEmpty)
                               : std::to_string(good) + (good == 1 ? " GOAL" : " GOALS") +
                                     " SAVED: THE " + std::to_string(kept) +
                                     " NEWEST ARE KEPT, THE OLDEST MAKES WAY";
  if (refused > 0)
    text += "   " + std::to_string(refused) + (refused == 1 ? " FILE" : " FILES") +
            " COULD NOT BE READ";
  say(text);
  showPage();
}

bool MyReplays::holdsBackKey() const {
  // During a clip's replay the panel is hidden but the key still belongs to the list, which is
  // what reopen_ covers.
  return (listPanel && listPanel->activeInHierarchy()) || reopen_;
}

void MyReplays::backKey() {
  if (reopen_) return;  // the clip's replay takes the key itself and skips
  closeList();
}

void MyReplays::closeList() {
  if (writer_) {
    finishExport(true);
    say("THE EXPORT WAS STOPPED");
  }
  if (listPanel) listPanel->setActive(false);
}

void MyReplays::nextPage() {
  if ((page_ + 1) * rows.size() < entries_.size()) ++page_;
  showPage();
}

void MyReplays::previousPage() {
  if (page_ > 0) --page_;
  showPage();
}

void MyReplays::showPage() {
  const std::size_t perPage = std::max<std::size_t>(rows.size(), 1);
  const std::size_t pages = std::max<std::size_t>((entries_.size() + perPage - 1) / perPage, 1);
  setText(pageLabel, std::to_string(page_ + 1) + " / " + std::to_string(pages));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    Row& row = rows[r];
    const std::size_t i = page_ * perPage + r;
    if (row.root) row.root->setActive(i < entries_.size());
    if (i >= entries_.size()) continue;
    const ShelfEntry& e = entries_[i];
    // A file that could not be read keeps only the last button of its row, so the order of
    // row.buttons matters.
    for (std::size_t b = 0; b < row.buttons.size(); ++b)
      row.buttons[b]->setActive(e.clip.has_value() || b + 1 == row.buttons.size());
    if (!e.clip) {
      setText(row.title, "[ff9c8c]" + e.why + "[-]");
      setText(row.detail, e.file.filename().string());
      for (GameObject* d : row.dots) d->setActive(false);
      continue;
    }
    const GoalClip& c = *e.clip;
    const std::string& scorer = c.redScored ? c.redName : c.blueName;
    setText(row.title, (c.redScored ? "[ffa89a]" : "[9ecbff]") + scorer + " SCORES[-]   " +
                           c.blueName + " " + std::to_string(c.blueScore) + " - " +
                           std::to_string(c.redScore) + " " + c.redName);
    char length[16];
    std::snprintf(length, sizeof length, "%.1f", c.lengthSeconds());
    setText(row.detail, shownDate(c.savedAt) + "   " + length + " S");
    // The thumbnail: every body at the goal's step, seen from the touchline.
    const auto goalStep = std::min<std::size_t>(
        static_cast<std::size_t>(std::lround(c.goalAt / c.stepSeconds)), c.steps() - 1);
    const RecordedPose* poses = c.step(goalStep);
    for (std::size_t d = 0; d < row.dots.size(); ++d) {
      GameObject* dot = row.dots[d];
      // Body d goes to dot d. Dots without a body are hidden, and bodies beyond the last dot are
      // not drawn.
      dot->setActive(d < c.bodies);
      if (d >= c.bodies) continue;
      const Vec3 p = poses[d].position;
      // z runs along the picture and y up it, both from the centre; a body outside the pitch is
      // held at the edge. At half of thumbPitchHalfLength the dot sits a quarter of the width
      // right of the centre, and the factor 0.9 leaves a margin above and below.
      const float x = std::clamp(p.z / thumbPitchHalfLength, -1.0f, 1.0f) * thumbSize.x * 0.5f;
      const float y = (std::clamp(p.y / thumbPitchHeight, 0.0f, 1.0f) - 0.5f) * thumbSize.y * 0.9f;
      const Vec3 at = dot->transform().localPosition();
      dot->transform().setLocalPosition({x, y, at.z});
    }
  }
}

void MyReplays::saveGoal() {
  if (!replay) return;
  // The goal's time stands for the goal. savedGoal_ is set only after the file is written, so a
  // failed save can be tried again.
  if (replay->goalTime() >= 0.0 && replay->goalTime() == savedGoal_)
    return setText(saveLabel, "THIS GOAL IS SAVED ALREADY");
  std::optional<GoalClip> clip = replay->clipOfGoal();
  if (!clip) return setText(saveLabel, "NO GOAL TO SAVE YET");
  // clipOfGoal() fills in neither date, score nor names. The date is set here and describeGoal
  // gets the clip before it is written.
  clip->savedAt = engine().wallClock().now();
  if (describeGoal) describeGoal(*clip);
  const ClipShelf s = shelf();
  if (s.folder().empty()) return setText(saveLabel, "NOT SAVED: NO FOLDER FOR THE GAME'S DATA");
  std::string error;
  const std::filesystem::path file = s.save(*clip, &error);
  if (file.empty()) return setText(saveLabel, "NOT SAVED: " + error);
  savedGoal_ = replay->goalTime();
  lastSaved_ = file;
  setText(saveLabel, "SAVED TO MY REPLAYS (THE " + std::to_string(kept) + " NEWEST ARE KEPT)");
  logLine("my replays: saved " + file.string());
}

bool MyReplays::playEntry(std::size_t entry, float speed) {
  // An export keeps its clip in the replay's clip buffer, which playClip() would overwrite, so
  // nothing plays while writer_ is set.
  if (entry >= entries_.size() || !entries_[entry].clip || !replay || writer_) return false;
  if (!replay->playClip(*entries_[entry].clip, speed)) {
    say("THIS CLIP WAS RECORDED WITH OTHER PLAYERS' BODIES AND CANNOT BE SHOWN");
    return false;
  }
  // Set only once the replay has begun; after a refusal the list stays open and shows the message.
  reopen_ = true;
  if (listPanel) listPanel->setActive(false);
  return true;
}

bool MyReplays::deleteEntry(std::size_t entry) {
  if (entry >= entries_.size() || writer_) return false;
  // Taken before reload() replaces entries_, as the message below still needs it.
  const std::string name = entries_[entry].file.filename().string();
  if (!shelf().remove(entries_[entry].file)) {
    say("COULD NOT DELETE " + name);
    return false;
  }
  reload();
  showPage();
  say("DELETED " + name);
  return true;
}

// Mixes the clip's sounds over the crowd into interleaved stereo: 6 s at 48000 Hz gives 288000
// frames and 576000 values.
std::vector<float> MyReplays::mixSound(const GoalClip& clip, double seconds, int rate) const {
  const auto frames = static_cast<std::size_t>(std::max(0.0, seconds) * rate);
  std::vector<float> out(frames * 2, 0.0f);
  auto add = [&](const AudioClip& a, double at, float volume, bool loop) {
    if (a.samples.empty() || a.channels < 1 || a.sampleRate <= 0) return;
    const std::size_t length = a.samples.size() / static_cast<std::size_t>(a.channels);
    // Source frames per output frame: a 24000 Hz sound in a 48000 Hz mix gives 0.5, so each of its
    // frames is used twice. Frames are picked without blending between neighbours.
    const double step = static_cast<double>(a.sampleRate) / rate;
    const auto first = static_cast<std::size_t>(std::max(0.0, at * rate));
    for (std::size_t f = first; f < frames; ++f) {
      auto src = static_cast<std::size_t>((static_cast<double>(f) - at * rate) * step);
      if (src >= length) {
        if (!loop) break;
        src %= length;
      }
      // A mono sound goes to both sides; of a sound with more than two channels only the first two
      // are heard.
      const float* s = &a.samples[src * static_cast<std::size_t>(a.channels)];
      out[f * 2] += s[0] * volume;
      out[f * 2 + 1] += s[a.channels > 1 ? 1 : 0] * volume;
    }
  };
  // The crowd loops under the whole video, while the clip's sounds play once and are cut at its
  // end.
  if (crowd) add(*crowd, 0.0, crowdVolume, true);
  // Sounds keep their pitch and length; a slowed clip spreads their starts out.
  for (const ClipSound& s : clip.sounds)
    if (auto it = sounds.find(s.clip); it != sounds.end() && it->second)
      add(*it->second, s.time / exportSpeed, std::clamp(s.volume, 0.0f, 1.0f), false);
  for (float& v : out) v = std::tanh(v);  // several at once stay below full scale, softly
  return out;
}

bool MyReplays::exportEntry(std::size_t entry) {
  if (entry >= entries_.size() || !entries_[entry].clip || !replay) return false;
  if (writer_) {
    say("A VIDEO IS BEING MADE: WAIT FOR IT OR CLOSE THE LIST TO STOP IT");
    return false;
  }
  if (!engine().drawPicture) {
    say(std::string(kNoScreen));
    return false;
  }
  const GoalClip& clip = *entries_[entry].clip;
  // The clip stays loaded in the replay, where update() draws it picture by picture through
  // showClipAt().
  if (!replay->loadClip(clip)) {
    say("THIS CLIP WAS RECORDED WITH OTHER PLAYERS' BODIES AND CANNOT BE SHOWN");
    return false;
  }
  const std::filesystem::path dir = picturesDirectory();
  if (dir.empty()) {
    say("NO VIDEO WAS MADE: NO PICTURES FOLDER WAS FOUND");
    return false;
  }
  std::string error;
  // From here an empty file exists, which is why a failed open below removes it again.
  const std::filesystem::path file = takeNewName(dir, videoStem(clip.savedAt), &error);
  if (file.empty()) {
    say("NO VIDEO WAS MADE: " + error);
    return false;
  }
  // A 3 s clip at an export speed of 0.5 makes 6 s of video, or 180 pictures at 30 a second. The
  // sound's length is taken from the rounded picture count, so both end together.
  const double seconds = clip.lengthSeconds() / exportSpeed;
  const int frames = std::max(1, static_cast<int>(std::lround(seconds * videoFramesPerSecond)));
  VideoFormat format{videoWidth, videoHeight, videoFramesPerSecond, 48000};
  auto writer = std::make_shared<VideoWriter>();
  if (!writer->open(
          file, format, frames,
          mixSound(clip, static_cast<double>(frames) / videoFramesPerSecond, format.sampleRate),
          &error)) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
    say("NO VIDEO WAS MADE: " + error);
    return false;
  }
  // A set writer_ marks the export as running; it is handed over only after open() succeeded, and
  // update() does the rest.
  writer_ = std::move(writer);
  exported_ = clip;
  exportedFile_ = file;
  drawn_ = 0;
  lastVideo_.clear();
  if (exportTrack) exportTrack->setActive(true);
  say("MAKING THE VIDEO 0%");
  logLine("my replays: exporting " + file.string());
  return true;
}

float MyReplays::exportProgress() const {
  if (!writer_) return 0.0f;
  // The total is held at 1 or more so that the division cannot be by zero.
  return static_cast<float>(writer_->framesDone()) /
         static_cast<float>(std::max(writer_->framesTotal(), 1));
}

void MyReplays::update() {
  // A new goal's replay: what SAVE said of the last one no longer applies.
  if (replay && replay->goalTime() != labelGoal_) {
    labelGoal_ = replay->goalTime();
    setText(saveLabel, "");
  }
  if (!writer_) return;
  // One picture a frame, and only when the encoder has room: the frame never waits for it.
  if (drawn_ < writer_->framesTotal() && writer_->canTake()) {
    // The clip time comes from the picture's number, not from the game's clock: at speed 0.5 and
    // 30 pictures a second, picture 30 shows 0.5 s. A slow frame therefore delays the export but
    // does not change the video. The camera snaps for the first picture and glides for the others.
    const double t = static_cast<double>(drawn_) * exportSpeed / videoFramesPerSecond;
    replay->showClipAt(t, exportSpeed / static_cast<float>(videoFramesPerSecond), drawn_ == 0);
    Image picture;
    const bool drawn = engine().drawPicture(videoWidth, videoHeight, &picture);
    // Bodies, shadows and camera go back right after the picture, ahead of the early return below,
    // so the clip's poses do not linger in the match.
    replay->showLivePoses();
    if (!drawn || picture.width != videoWidth || picture.height != videoHeight) {
      finishExport(true);
      say(std::string(kNoScreen));
      return;
    }
    writer_->push(std::move(picture));
    ++drawn_;
  }
  // Counts the frames the writer has done, not those drawn and handed over, so the bar can lag
  // behind drawn_.
  const float share = exportProgress();
  if (auto* w = exportBar ? exportBar->getComponent<Widget>() : nullptr) {
    w->size.x = exportBarWidth * share;
    const Vec3 at = exportBar->transform().localPosition();
    exportBar->transform().setLocalPosition({(share - 1.0f) * exportBarWidth * 0.5f, at.y, at.z});
  }
  if (writer_->failed()) {
    // Copied first, because finishExport() lets go of the writer that holds the text.
    const std::string why = writer_->error();
    finishExport(true);
    say("NO VIDEO WAS MADE: " + why);
    return;
  }
  if (writer_->finished()) return finishExport(false);
  // Written straight to the label, as say() would add a log line every frame.
  setText(listMessage,
          "MAKING THE VIDEO " + std::to_string(static_cast<int>(share * 100.0f)) + "%");
}

void MyReplays::finishExport(bool cancelled) {
  // Makes a second call harmless: once writer_ is reset, nothing is left to end.
  if (!writer_) return;
  if (cancelled) {
    writer_->cancel();
  } else {
    // Only a completed export sets lastVideo_; after a cancelled one it stays empty, as
    // exportEntry() cleared it.
    lastVideo_ = exportedFile_;
  }
  writer_.reset();
  if (exportTrack) exportTrack->setActive(false);
  if (!cancelled) say(std::string(kVideoSaved) + lastVideo_.string());
}

}  // namespace tv
