// The web request layer against a real server on loopback: bodies and statuses, refusals, the
// size cap, the encoding of awkward text, and the connectivity checker's statuses.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/connectivity.h"
#include "platform/engine.h"
#include "platform/http.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "support/HttpTestServer.h"

namespace tv {
namespace {

using testing::HttpTestServer;

// Polls as a frame loop would, until the request finishes or five real seconds pass.
bool waitFor(HttpClient& client, const HttpHandle& r) {
  // The second finished() check skips the sleep when this poll completed the request. On a timeout
  // the result is false, so callers assert on it before reading the reply.
  for (int i = 0; i < 5000 && !r->finished(); ++i) {
    client.poll();
    if (!r->finished()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return r->finished();
}

// A loopback port nobody listens on: bound, then let go.
int closedPort() {
  // The zeroed address leaves the port at 0, which lets the system pick a free one; getsockname
  // then reads back which it was. As listen() is never called, a connection to that port is
  // refused.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // ADD_FAILURE rather than ASSERT, because a fatal assertion needs a function returning void.
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) ADD_FAILURE() << "no loopback port";
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

TEST(RequestLayerHttp, RepliesBringStatusAndBodyAndErrorsSayWhatFailed) {
  HttpTestServer server;
  server.routes().Get("/ok", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("{\"status\":1}", "application/json");
  });
  server.routes().Get("/broken", [](const httplib::Request&, httplib::Response& res) {
    res.status = 500;
    res.set_content("oops", "text/plain");
  });
  server.start();
  HttpClient client;
  HttpHandle ok = client.get(server.base() + "ok");
  HttpHandle broken = client.get(server.base() + "broken");
  HttpHandle refused = client.get("http://127.0.0.1:" + std::to_string(closedPort()) + "/");
  // Requests count as in flight from the moment they are started, before any poll. Once finished
  // they leave the count, though the test still holds their handles.
  EXPECT_EQ(client.inFlight(), 3u);
  ASSERT_TRUE(waitFor(client, ok));
  ASSERT_TRUE(waitFor(client, broken));
  ASSERT_TRUE(waitFor(client, refused));
  EXPECT_EQ(ok->status(), 200);
  EXPECT_EQ(ok->body(), "{\"status\":1}");
  EXPECT_TRUE(ok->error().empty());
  // An error status is a reply, not a failed transfer: the caller decides what it means.
  EXPECT_EQ(broken->status(), 500);
  EXPECT_EQ(broken->body(), "oops");
  EXPECT_TRUE(broken->error().empty());
  // No reply came at all, so the status stays 0 and only the error text tells what happened.
  EXPECT_EQ(refused->status(), 0);
  EXPECT_FALSE(refused->error().empty());
  EXPECT_EQ(client.inFlight(), 0u);
}

TEST(RequestLayerHttp, AReplyOverTheCapEndsAsAnErrorAndKeepsNoBody) {
  // 10 << 20 is 10485760 bytes, well over the cap of 4194304. Declared before the server because
  // the handlers hold a reference to it.
  const std::string tenMegabytes(10u << 20, 'x');
  HttpTestServer server;
  // Once with its length announced and once streamed without one: both must stop at the cap.
  server.routes().Get("/sized", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(tenMegabytes, "text/plain");
  });
  server.routes().Get("/streamed", [&](const httplib::Request&, httplib::Response& res) {
    // Without an announced length the client can only find the excess by counting what arrives.
    // The provider is called again with a growing offset and sends 64 KiB each time; 10485760 /
    // 65536 is exactly 160 pieces, so the last write ends at the end of the string. Another piece
    // size must also divide the total, or that write would read past it.
    res.set_chunked_content_provider("text/plain", [&](size_t offset, httplib::DataSink& sink) {
      if (offset >= tenMegabytes.size()) {
        sink.done();
        return true;
      }
      return sink.write(tenMegabytes.data() + offset, std::size_t{64} << 10);
    });
  });
  server.start();
  HttpClient client;
  for (const char* path : {"sized", "streamed"}) {
    HttpHandle r = client.get(server.base() + path);
    ASSERT_TRUE(waitFor(client, r)) << path;
    EXPECT_EQ(r->error(), "reply larger than 4194304 bytes") << path;
    EXPECT_TRUE(r->body().empty()) << path;
  }
}

TEST(RequestLayerHttp, AwkwardTextArrivesUnchangedThroughPercentEncoding) {
  // Holds the characters that have a meaning of their own in a query or form, plus a two-byte
  // UTF-8 letter. Sent raw, the name would end at the first ampersand and arrive as "a".
  const std::string awkward = "a&b=c#d e+f%/?\xc3\xa9";
  EXPECT_EQ(HttpClient::percentEncode("Az09-._~"), "Az09-._~");
  // A space becomes %20, not a plus sign.
  EXPECT_EQ(HttpClient::percentEncode("& =#"), "%26%20%3D%23");
  HttpTestServer server;
  std::string seenQuery, seenForm;
  server.routes().Get("/q", [&](const httplib::Request& req, httplib::Response& res) {
    seenQuery = req.get_param_value("name");
    res.set_content("ok", "text/plain");
  });
  server.routes().Post("/f", [&](const httplib::Request& req, httplib::Response& res) {
    seenForm = req.get_param_value("name");
    res.set_content("ok", "text/plain");
  });
  server.start();
  HttpClient client;
  HttpHandle q = client.get(server.base() + "q?name=" + HttpClient::percentEncode(awkward));
  // The form takes the raw text and encodes it itself, while a query string is encoded by the
  // caller. Encoding here as well would deliver percent signs in place of the text.
  HttpHandle f = client.postForm(server.base() + "f", {{"name", awkward}});
  ASSERT_TRUE(waitFor(client, q));
  ASSERT_TRUE(waitFor(client, f));
  EXPECT_EQ(seenQuery, awkward);
  EXPECT_EQ(seenForm, awkward);
}

TEST(RequestLayerHttp, AReleasedRequestIsDroppedAndPollingGoesOn) {
  HttpTestServer server;
  server.routes().Get("/slow", [](const httplib::Request&, httplib::Response& res) {
    // Long enough that the reply cannot be in before the release below.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    res.set_content("late", "text/plain");
  });
  server.start();
  HttpClient client;
  HttpHandle r = client.get(server.base() + "slow");
  client.poll();
  client.release(r);
  EXPECT_EQ(client.inFlight(), 0u);
  // A poll after the release must cope with the transfer being gone. The handle held here stays
  // readable and is not marked finished.
  client.poll();
  EXPECT_FALSE(r->finished());
}

// The checker on an object of a headless engine, its status names as the listener heard them.
struct CheckerRun {
  Engine engine{nullptr};
  ConnectivityChecker* checker = nullptr;
  std::vector<std::string> heard;
  explicit CheckerRun(const std::string& url) {
    checker = &engine.scene().create("Checker").addComponent<ConnectivityChecker>();
    // Address and listener are set before the first frame runs, so the opening PendingVerification
    // is heard too. The listener keeps a pointer to this object, which must therefore stay where
    // it was built.
    checker->probeUrl = url;
    checker->subscribe([this](NetStatus s) { heard.emplace_back(netStatusName(s)); });
  }
  // Real frames, so the probe's transfer has the time to finish.
  void runUntilHeard(size_t count) {
    // Each pass moves the engine on by 1/60 s but sleeps only about a millisecond, so 3000 passes
    // cover 50 engine seconds in far less real time. Running out is not reported here; the callers
    // see it in what was heard.
    for (int i = 0; i < 3000 && heard.size() < count; ++i) {
      engine.frame(1.0 / 60.0);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
};

TEST(RequestLayerConnectivity, TheStatusNamesFollowWhatTheHealthAddressAnswers) {
  HttpTestServer server;
  // Atomic because the test changes it while the server's own thread reads it.
  std::atomic<int> healthStatus = 200;
  server.routes().Get("/health", [&](const httplib::Request&, httplib::Response& res) {
    res.status = healthStatus.load();
    // The redirect itself has to be the answer. Names under .invalid never resolve, so a client
    // that followed it would get no reply from there.
    if (healthStatus == 302) res.set_header("Location", "http://portal.invalid/");
    res.set_content("ok", "text/plain");
  });
  server.start();
  struct Case {
    int status;
    const char* name;
  };
  for (const Case& c : {Case{200, "NetVerified"}, Case{503, "Error"}, Case{302, "Mismatch"}}) {
    healthStatus = c.status;
    // A new engine and checker for each case, so every one starts from PendingVerification.
    CheckerRun run(server.base() + "health");
    run.runUntilHeard(2);
    ASSERT_EQ(run.heard.size(), 2u) << c.name;
    EXPECT_EQ(run.heard[0], "PendingVerification");
    EXPECT_EQ(run.heard[1], c.name);
  }
  // Nobody answers here, which must read as Offline; the 503 above is an answer and reads as
  // Error.
  CheckerRun offline("http://127.0.0.1:" + std::to_string(closedPort()) + "/health");
  offline.runUntilHeard(2);
  ASSERT_EQ(offline.heard.size(), 2u);
  EXPECT_EQ(offline.heard[1], "Offline");
}

TEST(RequestLayerConnectivity, ALostServerIsNoticedAndItsReturnToo) {
  HttpTestServer server;
  std::atomic<bool> up = true;
  server.routes().Get("/health", [&](const httplib::Request&, httplib::Response& res) {
    res.status = up ? 200 : 503;
  });
  server.start();
  CheckerRun run(server.base() + "health");
  run.runUntilHeard(2);
  up = false;
  // Nothing prompts the checker this time: it has to probe again on its own to notice the loss.
  run.runUntilHeard(3);
  up = true;
  run.checker->forceReverification();
  run.runUntilHeard(4);
  // The whole list is compared, so a status repeated without a change would fail, and so would a
  // second PendingVerification after the forced check.
  EXPECT_EQ(run.heard, (std::vector<std::string>{"PendingVerification", "NetVerified", "Error",
                                                 "NetVerified"}));
}

}  // namespace
}  // namespace tv
