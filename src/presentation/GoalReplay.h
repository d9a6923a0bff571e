#pragma once
// The goal replay: every physics step the last seconds of play are kept as poses (the ball and
// every part of the four bodies), and the replay button plays the goal back from the touchline at
// half speed while the match stands still. Standing still means no physics step, no game-time
// wait, no press of the computer players and no control button: the goal sequence takes up again
// at the very step it was at, with every body where it was. The recorded bodies are drawn at the
// replayed poses; the live ones are never moved.
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "presentation/GoalClip.h"
#include "presentation/ReplayBuffer.h"

namespace tv {

class GameObject;
class Rigidbody;
class PlayerController2;

class GoalReplay : public ComponentT<GoalReplay> {
 public:
  // Set by the scene.
  std::vector<Rigidbody*> bodies;           // the ball first, then every part of the four bodies
  GameObject* replayCamera = nullptr;       // a camera of its own, switched on only for a replay
  GameObject* replayPanel = nullptr;        // "REPLAY", its progress bar and the skip button
  GameObject* progressBar = nullptr;        // grows across the bottom as the replay runs
  GameObject* matchUi = nullptr;            // the match's panels, out of sight during a replay
  GameObject* ballShadow = nullptr;         // follows the replayed ball
  std::vector<PlayerController2*> players;  // their shadows follow the replayed bodies
  std::vector<Component*> heldBack;  // the computer players: no presses while the match stands
  float recordSeconds = 6.0f;        // how much play is kept
  float leadSeconds = 2.0f;          // shown before the goal
  float tailSeconds = 1.0f;          // shown after it
  float speed = 0.5f;                // replay seconds per real second
  float progressWidth = 1280.0f;     // canvas width of the full progress bar
  GameObject* speedLabel = nullptr;  // "HALF SPEED" or "FULL SPEED"
  GameObject* saveButton = nullptr;  // a match's goal can be kept; a saved clip has been
  std::size_t keptSounds = 256;      // one-shots remembered for the clips, the newest
  std::size_t clipEvery = 2;         // a saved clip keeps every n-th physics step
  // Told when a replay ends, by its end or by a skip.
  std::function<void()> onFinished;

  void start() override;
  void fixedUpdate() override;
  void update() override;
  void lateUpdate() override;
  void onDestroy() override;
  bool invoke(std::string_view operation) override;

  // The goal sequence: the pose the next step records is the goal's moment; a deciding goal's
  // is kept for a picture after the match.
  void goalScored(bool redScored, bool deciding);
  // Plays the last goal back; false when there is none to show or one already plays.
  bool play();
  // Ends the replay now; the match takes up where it stood.
  void skipReplay();
  bool playing() const { return playing_; }
  // The replay shows a saved clip, not the match's last goal.
  bool playingClip() const { return playing_ && fromClip_; }

  // The goal the replay shows (or the last one): its poses from the lead to the tail and the
  // sounds heard meanwhile; the caller adds the score, the sides and the date. Empty without one.
  std::optional<GoalClip> clipOfGoal() const;
  // Plays a saved clip from the touchline at that speed; false when its bodies are not this
  // scene's or a replay already plays.
  bool playClip(const GoalClip& clip, float atSpeed);
  // For pictures of a saved clip: holds it, then draws the bodies at a time of it (seconds from
  // its first step) with the camera following; showLivePoses() ends it.
  bool loadClip(const GoalClip& clip);
  void showClipAt(double time, float dt, bool snapCamera);

  const ReplayBuffer& buffer() const { return buffer_; }
  // The game time of the play the replay shows now, and the span it plays.
  double shownTime() const { return shownTime_; }
  double replayFrom() const { return from_; }
  double replayTo() const { return to_; }
  // The game time of the last goal's moment; below 0 before any.
  double goalTime() const { return goalTime_; }

  // The deciding goal's moment, drawn from the touchline: the bodies shown at their poses of
  // that step and the camera aimed at the ball. False when no deciding goal was recorded.
  bool showDecidingMoment();
  // Every body drawn at its own pose again, the replay camera off.
  void showLivePoses();
  bool hasDecidingMoment() const { return decidingRecorded_; }
  // Grows by one at every deciding goal recorded.
  int decidingCount() const { return decidingCount_; }
  const std::vector<RecordedPose>& decidingMoment() const { return deciding_; }

 private:
  void recordStep();
  bool begin(double from, double to, float atSpeed);
  // redSide: red scored, so the camera keeps a little on the side red attacks from.
  void show(const RecordedPose* poses, bool redSide, bool snapCamera, float dt);
  void aimCamera(Vec3 ball, bool redSide, bool snap, float dt);
  void finish();
  // Shadows are objects of their own that their owners place each frame from the live poses.
  struct Shadow {
    GameObject* object = nullptr;
    std::size_t body = 0;                // in `bodies`
    PlayerController2* owner = nullptr;  // null: the ball's
    Vec3 saved{0.0f};
  };
  void placeShadows(const RecordedPose* poses);
  std::vector<Shadow> shadows_;

  ReplayBuffer buffer_;
  std::vector<RecordedPose> shown_;     // scratch for a blended step, allocated once
  std::vector<RecordedPose> deciding_;  // the deciding goal's moment
  bool decidingRecorded_ = false;
  bool decidingSideRed_ = false;
  int decidingCount_ = 0;
  bool showing_ = false;  // recorded poses are drawn
  bool goalPending_ = false;
  bool pendingDeciding_ = false;
  bool redScored_ = false;
  double goalTime_ = -1.0;

  bool playing_ = false;
  double from_ = 0.0, to_ = 0.0, shownTime_ = 0.0;
  float savedTimeScale_ = 1.0f;
  float savedUiAlpha_ = 1.0f;
  std::vector<bool> heldBackEnabled_;

  const ReplayBuffer& source() const { return fromClip_ ? clip_ : buffer_; }
  ReplayBuffer clip_;  // a saved clip's steps, from time 0
  bool fromClip_ = false;
  bool clipRedSide_ = false;
  float playSpeed_ = 0.5f;
  struct Heard {
    double time = 0.0;
    std::string clip;
    float volume = 0.0f;
  };
  std::deque<Heard> heard_;
};

}  // namespace tv
