#pragma once
// The end panel's share button: a picture of the deciding goal's moment, drawn from the
// touchline at the step the ball went in, saved as a PNG in the player's pictures folder under a
// name of its own. The panel's label says where it went, or why there is none.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/component.h"

namespace tv {

class GameObject;
class GoalReplay;

class GoalShare : public ComponentT<GoalShare> {
 public:
  // Set by the scene.
  GoalReplay* replay = nullptr;
  GameObject* shareLabel = nullptr;  // on the end panel
  int pictureWidth = 1280;
  int pictureHeight = 720;

  // The texts the label shows.
  static constexpr std::string_view kSavedTo = "SAVED TO ";
  static constexpr std::string_view kNoScreen =
      "NO PICTURE CAN BE TAKEN HERE: THE GAME RUNS WITHOUT A SCREEN";
  static constexpr std::string_view kNoGoal = "NO GOAL TO SHARE YET";
  static constexpr std::string_view kNotSaved = "THE PICTURE WAS NOT SAVED: ";

  void update() override;
  bool invoke(std::string_view operation) override;

  // Draws and saves the picture; the label tells the outcome.
  void faceShare();
  // The last picture saved; empty before one.
  const std::filesystem::path& lastPicture() const { return lastPicture_; }

 private:
  void say(const std::string& text);
  std::filesystem::path lastPicture_;
  int seenDeciding_ = 0;
};

}  // namespace tv
