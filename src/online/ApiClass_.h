#pragma once
// The game server's request layer on "Online Root" (kept across scene reloads), and the network
// watch of an online match.
#include <string>
#include <string_view>
#include <vector>

#include "online/OnlineSettings.h"
#include "platform/component.h"
#include "platform/routine.h"

namespace tv {

class MainScript;

class ApiClass_ : public ComponentT<ApiClass_> {
 public:
  static constexpr int kOpponentSlots = 50;
  // The service addresses and the hash window (OnlineSettings.h).
  OnlineSettings settings;
  // Found opponents, written by index.
  std::vector<std::string> opponentName = std::vector<std::string>(kOpponentSlots);
  std::vector<std::string> opponentId = std::vector<std::string>(kOpponentSlots);
  std::vector<std::string> opponentScores = std::vector<std::string>(kOpponentSlots);

  // Parts of the network-problem panel.
  GameObject* netProblemDetectedLabel = nullptr;
  GameObject* netProblemDetectedCounter = nullptr;
  GameObject* netProblemResultLabel = nullptr;
  GameObject* netProblemDetectedBackButton = nullptr;

  void update() override;
  bool invoke(std::string_view op) override;

  // The network watch: every 0.05 s of game time while the connection holds; the first drop
  // runs the network-problem routine and the watch stays off for the rest of the match.
  void startnetworkControl();
  void stopnetworkControl();
  void netproblemDetected(float lastTimeScale, bool isMine);

 private:
  Routine networkControl();
  // Freezes the match behind the panel and counts down, in real time, for the connection.
  Routine netProblemDetectedNumMine(float lastTimeScale);
  MainScript* main();
  bool online();
  bool netVerified();
  void setText(GameObject* label, const std::string& text);
  MainScript* m_ = nullptr;
  bool netProblemRunning_ = false;  // from the freeze until the time scale is back
};

}  // namespace tv
