// The request layer of the real scene against a stand-in game server that misbehaves on purpose:
// silence past the time limit, empty bodies, broken JSON, refusals, resets mid-reply, error
// statuses, a reply too large, replies of the wrong shape; and the address form of a request.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "match/MainScript.h"
#include "match/StoredKeys.h"
#include "online/ApiClass_.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "support/GameFixture.h"
#include "support/HttpTestServer.h"
#include "support/OnlineServer.h"

namespace tv {
namespace {

using testing::HttpTestServer;
using testing::logCount;
using testing::runOnline;

// Answers every request with what `reply` says; /health always as the real server does.
class FaultyServer {
 public:
  // Runs on the server's side, not in the test's thread, and is read without the mutex, so a test
  // sets it while no request is in flight. While it is empty the response goes out as httplib made
  // it.
  std::function<void(const httplib::Request&, httplib::Response&)> reply;
  // Counts what reaches the catch-all route. /health has its own route, registered first, and
  // httplib takes the first match, so the launch's health checks leave the count alone.
  std::atomic<int> requests{0};
  std::atomic<bool> release{false};
  std::string lastTarget;  // as it came over the wire, before any decoding
  std::mutex mutex;

  FaultyServer() {
    server.routes().Get("/health", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("{\"status\":\"ok\"}", "application/json");
    });
    // The count goes up before the reply is made, so a request that is then held silent is already
    // counted.
    server.routes().Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      ++requests;
      {
        // The handler writes the target while a test may read it; the tests take the same mutex.
        std::lock_guard<std::mutex> lock(mutex);
        lastTarget = req.target;
      }
      if (reply) reply(req, res);
    });
    server.start();
  }
  // The destructor body runs before the members go, so held handlers leave their loop before the
  // server is torn down.
  ~FaultyServer() { release = true; }
  // Holds the reply until the test ends.
  void silent(httplib::Response& res) {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    res.set_content("{\"status\":1}", "application/json");
  }
  // Declared last and so destroyed first, while the fields its handlers use still exist.
  HttpTestServer server;
};

class RequestLayer : public testing::GameFixture {
 protected:
  RequestLayer() {
    // The scene must point at the fake server before launch(), since the wait below needs the
    // health answer to come from there. Every test then starts with the net already verified.
    testing::pointAt(engine.scene(), fake.server.base());
    api = &engine.scene().requireIncludingInactive("Online Root").require<ApiClass_>();
    launch();
    EXPECT_TRUE(runOnline(
        engine, [&] { return engine.prefs().get(keys::netStatus_) == "NetVerified"; }, 10));
  }
  // A profile request as the login sends it.
  void askProfile() {
    api->send("getMyInfo", {{"user_id", "7"}, {"phone_id", "123456"}}, "getMyInfo");
  }
  // Frames as fast as they go: game time runs far ahead of the wall clock.
  void runFast(double gameSeconds) { engine.runSeconds(gameSeconds); }
  // Replies cross a real socket, so waiting for one needs wall-clock time; runFast could pass the
  // time limit before the reply arrives.
  bool runReal(const std::function<bool()>& done, double seconds = 10.0) {
    return runOnline(engine, done, seconds);
  }

  FaultyServer fake;
  ApiClass_* api = nullptr;
};

// After 29 s nothing has expired; at 31 s the first attempt has. At 96 s all three limits, 90 s in
// total, have passed: the first two attempts log the plain line and the third logs the "3 times"
// line instead.
TEST_F(RequestLayer, ASilentServerIsTriedThreeTimesThirtySecondsEachAndNoPanelOpens) {
  fake.reply = [&](const httplib::Request&, httplib::Response& res) { fake.silent(res); };
  askProfile();
  runFast(29.0);
  EXPECT_EQ(logCount("Timeout. - getMyInfo"), 0);
  runFast(2.0);  // past 30 s: the first attempt is given up
  EXPECT_EQ(logCount("Timeout. - getMyInfo"), 1);
  runFast(65.0);
  EXPECT_EQ(logCount("Timeout. - getMyInfo"), 2);
  EXPECT_EQ(logCount("Timeout 3 times - getMyInfo"), 1);
  // Game time outran the sockets, so the last request may still be on its way to the server; this
  // gives it up to 2 s to be counted.
  runReal([&] { return fake.requests >= 3; }, 2.0);
  EXPECT_EQ(fake.requests, 3);
  EXPECT_FALSE(main->serverErrorOccurred);
}

// The limit is counted in game time. The 120 s at scale zero would be enough for three limits of
// 30 s, yet none expires; once the scale is 1 again, 31 s expire exactly one.
TEST_F(RequestLayer, AtTimeScaleZeroAnUnansweredRequestNeverTimesOut) {
  fake.reply = [&](const httplib::Request&, httplib::Response& res) { fake.silent(res); };
  askProfile();
  engine.clock().setTimeScale(0.0f);
  runFast(120.0);
  EXPECT_EQ(logCount("Timeout. - getMyInfo"), 0);
  engine.clock().setTimeScale(1.0f);
  runFast(31.0);
  EXPECT_EQ(logCount("Timeout. - getMyInfo"), 1);
}

TEST_F(RequestLayer, AnEmptyBodyIsRetriedAndOpensNoPanel) {
  fake.reply = [](const httplib::Request&, httplib::Response& res) {
    res.set_content("", "application/json");
  };
  askProfile();
  // The lambda returns the count itself, so any number above zero ends the wait.
  ASSERT_TRUE(runReal(
      [&] { return logCount("Sayfa yüklendi. Hata Yok ama Boş sayfa. 3 times - getMyInfo"); }));
  // Three attempts give two plain lines and one "3 times" line, which is the last attempt's.
  EXPECT_EQ(logCount("Sayfa yüklendi. Hata Yok ama Boş sayfa. - getMyInfo"), 2);
  EXPECT_EQ(fake.requests, 3);
  EXPECT_FALSE(main->serverErrorOccurred);
}

TEST_F(RequestLayer, BrokenJsonOpensTheServerErrorPanelAtEachAttempt) {
  fake.reply = [](const httplib::Request&, httplib::Response& res) {
    // The object is cut off after the comma, so the transfer succeeds and the parsing fails.
    res.set_content("{\"status\": 1,", "application/json");
  };
  askProfile();
  // Stops between the first and second attempt, so the panel seen below belongs to the first one.
  ASSERT_TRUE(runReal([&] { return logCount("JSON Bozuk - getMyInfo") == 1; }));
  EXPECT_TRUE(main->serverErrorOccurred);
  EXPECT_TRUE(engine.scene().requireIncludingInactive("ServerErrorOccurred").activeSelf());
  main->serverErrorOccurredFirstOut();  // the player closes it; the next attempt opens it again
  ASSERT_TRUE(runReal([&] { return logCount("JSON Bozuk - getMyInfo") == 2; }));
  EXPECT_TRUE(main->serverErrorOccurred);
  main->serverErrorOccurredFirstOut();
  ASSERT_TRUE(runReal(
      [&] { return logCount("Sayfa yüklendi. Hata Yok ama Boş sayfa. 3 times - getMyInfo"); }));
  EXPECT_TRUE(main->serverErrorOccurred);
  // Each attempt loaded its page, so this line comes three times although nothing was parsed; the
  // next check shows that the handler never got a reply.
  EXPECT_EQ(logCount("Sayfa yüklendi. - getMyInfo"), 3);
  EXPECT_EQ(logCount("getMyInfo geldi"), 0);
}

// A transfer that fails in its own way each time: each ends as a transfer error, tried three
// times, with no panel and nothing handed to the handler.
TEST_F(RequestLayer, ErrorStatusesAndOversizedRepliesAreTransferErrors) {
  // 10u << 20 is 10 * 1,048,576 = 10,485,760 bytes.
  const std::string tooLarge(10u << 20, ' ');
  struct Case {
    const char* name;
    std::function<void(httplib::Response&)> reply;
    const char* errorPart;
  };
  const Case cases[] = {
      {"500",
       [](httplib::Response& r) {
         // The body is valid JSON, so the status alone must make this a failure.
         r.status = 500;
         r.set_content("{}", "text/plain");
       },
       "HTTP 500"},
      {"10 MB", [&](httplib::Response& r) { r.set_content(tooLarge, "application/json"); },
       "reply larger than"},
  };
  for (const Case& c : cases) {
    // Both the log and the count start afresh, so the numbers below belong to one case.
    Log::instance().clear();
    fake.requests = 0;
    fake.reply = [&](const httplib::Request&, httplib::Response& res) { c.reply(res); };
    askProfile();
    ASSERT_TRUE(runReal([&] { return logCount("Yüklendi ama hata var 3 times - getMyInfo"); }))
        << c.name;
    int retries = 0;
    // Counts the lines of the attempts that are followed by another, which also carry the cause.
    // The third attempt logs the "3 times" line, which does not start this way, so three requests
    // give two matches.
    for (const std::string& l : Log::instance().lines())
      if (l.starts_with("Yüklendi ama hata var  - getMyInfo = ") &&
          l.find(c.errorPart) != std::string::npos)
        ++retries;
    EXPECT_EQ(retries, 2) << c.name;
    EXPECT_EQ(fake.requests, 3) << c.name;
    EXPECT_EQ(logCount("getMyInfo geldi"), 0) << c.name;
    EXPECT_FALSE(main->serverErrorOccurred) << c.name;
  }
}

// A server that takes the request, starts a reply and resets the connection.
class ResettingServer {
 public:
  ResettingServer() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves the port at 0, so bind picks a free one and getsockname reads it
    // back. Listening starts before the thread does, so an early connection waits in the queue.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd_, 8) != 0)
      throw std::runtime_error("no socket for the resetting server");
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] {
      for (;;) {
        const int c = accept(fd_, nullptr, nullptr);
        // accept fails once the destructor shuts the socket down; that is how the thread ends.
        if (c < 0) return;
        char buf[4096];
        (void)!read(c, buf, sizeof buf);
        // Promises 100 bytes of body and sends 10, so the client is still waiting for the rest
        // when the reset comes. The write leaves out the string's closing zero byte.
        const char half[] = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"status\":";
        (void)!write(c, half, sizeof half - 1);
        // Lingering switched on with a time of zero makes close() drop the connection with a
        // reset.
        linger l{1, 0};  // close with a reset, not a clean end
        setsockopt(c, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        close(c);
        ++accepted;
      }
    });
  }
  // The shutdown has to come before the join: it wakes the thread blocked in accept, which would
  // otherwise never return. The join has to happen because destroying a running std::thread ends
  // the program.
  ~ResettingServer() {
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    thread_.join();
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  std::atomic<int> accepted{0};

 private:
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
};

// The first address has no listener behind it, so the three accepted connections at the end are
// the three attempts of the second case.
TEST_F(RequestLayer, ARefusedConnectionAndAResetMidReplyAreTransferErrors) {
  ResettingServer resetting;
  const std::string refused =
      "http://127.0.0.1:" + std::to_string(testing::freeLoopbackPort()) + "/";
  for (const std::string& base : {refused, resetting.base()}) {
    Log::instance().clear();
    // Changing the setting is enough to send the next request elsewhere; the fake server plays no
    // part in this test.
    api->settings.serverUrl = base;
    askProfile();
    ASSERT_TRUE(runReal([&] { return logCount("Yüklendi ama hata var 3 times - getMyInfo"); }))
        << base;
    EXPECT_FALSE(main->serverErrorOccurred);
  }
  EXPECT_EQ(resetting.accepted, 3);
}

// The online start against a server that fails it every time: while tries remain the connecting
// screen waits; after the third the player sees the server-error panel, not "CONNECTING TO
// SERVER..." for good, and the back key then leaves it for the menu.
TEST_F(RequestLayer, TheConnectingScreenShowsTheFailureAfterItsLastTry) {
  ResettingServer resetting;
  const std::string tooLarge(5u << 20, ' ');
  struct Case {
    const char* name;
    std::function<void(httplib::Response&)> reply;  // none: the resetting server answers
    const char* lastLine;
  };
  const Case cases[] = {
      {"HTTP 500",
       [](httplib::Response& r) {
         r.status = 500;
         r.set_content("{\"status\": 1}", "application/json");
       },
       "Yüklendi ama hata var 3 times - firstRegistrationForRegister"},
      {"empty body", [](httplib::Response& r) { r.set_content("", "application/json"); },
       "Sayfa yüklendi. Hata Yok ama Boş sayfa. 3 times - firstRegistrationForRegister"},
      {"connection reset", nullptr, "Yüklendi ama hata var 3 times - firstRegistrationForRegister"},
      {"over 4 MB", [&](httplib::Response& r) { r.set_content(tooLarge, "application/json"); },
       "Yüklendi ama hata var 3 times - firstRegistrationForRegister"},
  };
  const std::string fakeBase = api->settings.serverUrl;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log::instance().clear();
    api->settings.serverUrl = c.reply ? fakeBase : resetting.base();
    fake.reply = [&](const httplib::Request&, httplib::Response& res) {
      if (c.reply) c.reply(res);
    };
    ASSERT_TRUE(pressButton(engine.scene(), "onlineButton"));
    ASSERT_TRUE(api->connectingShown());
    EXPECT_FALSE(main->escCanClickable);
    ASSERT_TRUE(runReal([&] { return logCount(c.lastLine) == 1; }));
    engine.runSeconds(0.4);
    EXPECT_TRUE(main->serverErrorOccurred);
    EXPECT_TRUE(engine.scene().requireIncludingInactive("ServerErrorOccurred").activeSelf());
    EXPECT_FALSE(api->connectingShown());
    EXPECT_TRUE(main->escCanClickable) << "the menu's back key works again";
    pressBack();  // closes the panel, and only that
    engine.runSeconds(0.4);
    EXPECT_FALSE(main->serverErrorOccurred);
    EXPECT_FALSE(engine.scene().requireIncludingInactive("ServerErrorOccurred").activeSelf());
    EXPECT_FALSE(main->quitFlag);
  }
  EXPECT_EQ(resetting.accepted, 3);
}

// The back key closes the connecting screen as its arrow does, and a try that fails after the
// player left it shows nothing on the menu.
TEST_F(RequestLayer, TheBackKeyClosesTheConnectingScreenLikeItsArrow) {
  fake.reply = [&](const httplib::Request&, httplib::Response& res) { fake.silent(res); };
  ASSERT_TRUE(pressButton(engine.scene(), "onlineButton"));
  engine.runSeconds(1.0);
  ASSERT_TRUE(api->connectingShown());
  pressBack();
  EXPECT_FALSE(api->connectingShown());
  EXPECT_FALSE(engine.scene().requireIncludingInactive("OnlineRootPanel").activeSelf());
  EXPECT_TRUE(main->escCanClickable);
  EXPECT_FALSE(main->quitFlag) << "the press closed the screen, it did not start the quit";
  runFast(95.0);
  EXPECT_EQ(logCount("Timeout 3 times - firstRegistrationForRegister"), 1);
  EXPECT_FALSE(main->serverErrorOccurred);
}

TEST_F(RequestLayer, RepliesOfTheWrongShapeAreFailuresForTheirHandlers) {
  struct Case {
    const char* handler;
    const char* body;
    const char* failureLine;
  };
  // Every body is valid JSON, so parsing passes and the handler must notice the fault: an array at
  // the top, a status that is the text "1", a list that is a string or an object, an entry that is
  // a number, a null id.
  const Case cases[] = {
      {"leaderBoard", "[1, 2, 3]", "leaderboard gelirken fail oldu."},
      {"leaderBoard", "{\"status\": \"1\", \"users\": []}", "leaderboard gelirken fail oldu."},
      {"leaderBoard", "{\"status\": 1, \"page_count\": 1, \"users\": \"none\"}",
       "leaderboard gelirken fail oldu."},
      {"leaderBoard", "{\"status\": 1, \"page_count\": 1, \"users\": [{\"username\": [1]}]}",
       "leaderboard gelirken fail oldu."},
      {"FullleaderBoard", "{\"status\": 1, \"users\": [7]}", "fullboard gelirken fail oldu."},
      {"getOpponentUsers", "{\"status\": 1, \"users\": {\"a\": 1}}",
       "rakip oyuncu datalari gelirken sorun oldu"},
      {"getHourlyOnlineCountNum_2", "{\"status\": 1, \"online_count\": \"many\"}",
       "Room Online Root sayıları gelirken olustu. Error = "},
      {"userNickNameRegistration", "{\"status\": 1, \"user_id\": null}",
       "kayıt olurken sorun oldu"},
      {"firstRegistrationForLogin", "\"status\"", "giris yaparken sorun oldu."},
  };
  for (const Case& c : cases) {
    Log::instance().clear();
    const std::string body = c.body;
    // The body is copied into the lambda because the reply function outlives this turn of the
    // loop.
    fake.reply = [body](const httplib::Request&, httplib::Response& res) {
      res.set_content(body, "application/json");
    };
    // The path stays getBoard throughout; the last argument picks the handler that gets the reply.
    api->send("getBoard", {{"user_id", "7"}, {"page", "1"}}, c.handler);
    EXPECT_TRUE(runReal([&] { return logCount(c.failureLine) == 1; }, 5.0))
        << c.handler << " " << c.body;
  }
}

TEST_F(RequestLayer, TheAddressHasNoQuestionMarkTheHashLastAndTheNicknameEncoded) {
  fake.reply = [](const httplib::Request&, httplib::Response& res) {
    res.set_content("{\"status\": 0, \"code\": \"taken\"}", "application/json");
  };
  // A fixed hash makes the whole address predictable and gives the log check at the end something
  // to search for.
  engine.prefs().set(keys::currentHash, "0123456789abcdef0123456789abcdef");
  api->send("getBoard", {{"user_id", "17"}, {"page", "1"}}, "leaderBoard");
  ASSERT_TRUE(runReal([&] { return logCount("leaderboard gelirken fail oldu.") == 1; }));
  {
    std::lock_guard<std::mutex> lock(fake.mutex);
    EXPECT_EQ(fake.lastTarget,
              "/games/Trelvado/import/getBoard&user_id=17&page=1&hash="
              "0123456789abcdef0123456789abcdef");
  }
  // The register button's request: the typed name survives the trip whatever it holds.
  const std::string awkward = "a&b=c #d";
  api->nicknameField->require<TextInput>().setText(awkward);
  api->tryRegisterUsername();
  ASSERT_TRUE(runReal([&] { return logCount("kayıt olurken sorun oldu") == 1; }));
  std::string target;
  {
    // Copies the target out so that the checks below run without holding the lock.
    std::lock_guard<std::mutex> lock(fake.mutex);
    target = fake.lastTarget;
  }
  const std::string prefix = "/games/Trelvado/import/saveName&username=";
  ASSERT_TRUE(target.starts_with(prefix)) << target;
  // Cuts out what lies between the prefix and "&hash=". An ampersand in the name arrives as %26,
  // so the name cannot end the cut early.
  const std::string encoded = target.substr(prefix.size(), target.find("&hash=") - prefix.size());
  // & becomes %26, = becomes %3D, the space %20 and # becomes %23; left raw, the first two would
  // read as a new parameter and # would cut the address short.
  EXPECT_EQ(encoded, "a%26b%3Dc%20%23d");
  std::string decoded;
  // The false keeps a plus sign as a plus instead of turning it into a space.
  httplib::detail::decode_url(encoded, false).swap(decoded);
  EXPECT_EQ(decoded, awkward);
  // A failure reply lets the player try again; the log never carries the hash.
  EXPECT_TRUE(api->permissionFlag);
  for (const std::string& l : Log::instance().lines())
    EXPECT_EQ(l.find("0123456789abcdef0123456789abcdef"), std::string::npos) << l;
}

}  // namespace
}  // namespace tv
