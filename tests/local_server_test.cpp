// The game's own server on one machine: started when the default address finds nobody, used at
// once, and stopped with the game.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/GameScene.h"
#include "match/StoredKeys.h"
#include "online/LocalServerKeeper.h"
#include "platform/connectivity.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "support/OnlineServer.h"
#include "support/TempDir.h"

namespace tv {
namespace {

// Whether anything answers the health address, asked from outside the game.
bool answers(const std::string& url) {
  // A client of its own, because the game's engine may already be destroyed when this is asked.
  // Nothing moves unless poll is called.
  HttpClient http;
  HttpHandle r = http.get(url);
  // At most 2000 polls a millisecond apart, so a silent address costs a few seconds and not a
  // hang.
  for (int i = 0; i < 2000 && !r->finished(); ++i) {
    http.poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return r->status() == 200;
}

TEST(RequestLayerLocalServer, ASilentDefaultAddressStartsTheGamesOwnServerUntilTheGameEnds) {
  // Declared outside the inner scope, so the folder with the server's store outlives the engine
  // and the server.
  testing::TempDir data;
  // The default address stands in on a free port, so parallel tests never meet.
  const std::string listen = "127.0.0.1:" + std::to_string(testing::freeLoopbackPort());
  const std::string health = "http://" + listen + "/health";
  {
    // The engine ends with this inner scope, and that is what has to stop the server before the
    // last check.
    Engine engine(std::make_unique<MemoryPrefs>());
    buildGameScene(engine);
    GameObject& root = engine.scene().requireIncludingInactive("Online Root");
    auto& keeper = root.require<LocalServerKeeper>();
    keeper.allowed = true;
    keeper.program = TRELVADO_SERVER_BIN;
    keeper.store = (data.path() / "server.sqlite").string();
    keeper.listen = listen;
    // The probe must ask the same address the keeper listens on, or the started server would never
    // be noticed.
    root.require<ConnectivityChecker>().probeUrl = health;
    ASSERT_TRUE(testing::runOnline(
        engine, [&] { return engine.prefs().get(keys::netStatus_) == "NetVerified"; }, 30.0));
    EXPECT_TRUE(keeper.started());
    EXPECT_TRUE(std::filesystem::exists(data.path() / "server.sqlite"));
  }
  EXPECT_FALSE(answers(health));  // the game is gone, and its server with it
}

TEST(RequestLayerLocalServer, AConfiguredAddressIsUsedAsItIs) {
  Engine engine(std::make_unique<MemoryPrefs>());
  buildGameScene(engine);
  OnlineSettings s;
  // The port is free, so nobody answers there. The address is given without its final slash, which
  // setServerUrl adds, and a null error pointer is accepted.
  ASSERT_TRUE(s.setServerUrl(
      "--server", "http://127.0.0.1:" + std::to_string(testing::freeLoopbackPort()), nullptr));
  s.localServerProgram = TRELVADO_SERVER_BIN;
  // A program is named too, so only the configured address keeps the keeper from starting it.
  s.localServerStore = "/nonexistent/server.sqlite";
  applyOnlineSettings(engine.scene(), s);
  EXPECT_EQ(s.serverUrl.back(), '/');
  // The result is dropped on purpose: after a timeout the next check reports the status actually
  // reached.
  testing::runOnline(
      engine, [&] { return engine.prefs().get(keys::netStatus_) == "Offline"; }, 10.0);
  EXPECT_EQ(engine.prefs().get(keys::netStatus_), "Offline");
  EXPECT_FALSE(engine.scene()
                   .requireIncludingInactive("Online Root")
                   .require<LocalServerKeeper>()
                   .started());
}

TEST(RequestLayerLocalServer, SettingsRefuseWhatIsNoAddressOrNoOffset) {
  OnlineSettings s;
  std::string error;
  EXPECT_FALSE(s.setServerUrl("--server", "ftp://x/", &error));
  EXPECT_EQ(error,
            "--server ftp://x/: want an http:// or https:// address, e.g. http://127.0.0.1:8470/");
  EXPECT_FALSE(s.setServerUrl("--server", "http://", &error));
  // The largest offset accepted is 32, so 33 is refused just past the edge and -1 below zero.
  EXPECT_FALSE(s.setHashOffset("--hash-offset", "33", &error));
  EXPECT_FALSE(s.setHashOffset("--hash-offset", "-1", &error));
  EXPECT_TRUE(s.setHashOffset("--hash-offset", "32", &error));
  EXPECT_EQ(s.hashOffset, 32);
  // The two refused addresses left the default in place.
  EXPECT_EQ(s.serverUrl, "http://127.0.0.1:8470/");
  EXPECT_TRUE(s.usesDefaultServer());
}

}  // namespace
}  // namespace tv
