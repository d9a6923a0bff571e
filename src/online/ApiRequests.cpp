// The request routine every exchange with the game server goes through, the address form, the
// device hash and the table of handler routines by name.
#include <algorithm>
#include <utility>

#include "match/StoredKeys.h"
#include "online/ApiClass_.h"
#include "platform/device_hash.h"
#include "platform/engine.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "rules/Match.h"

namespace tv {

namespace {

using Handler = Routine (*)(ApiClass_&, ApiClass_::json);

// Carries requests to the game server and hands each reply to a routine chosen by name. send adds
// the stored hash and starts getRequest, which polls the transfer once a frame, tries again on
// failure and parses the body. startHandler then looks the name up in kHandlers and starts the
// matching method. The name travels as text through every retry, so what a caller passes to send
// must match a table entry exactly.
struct NamedHandler {
  std::string_view name;
  Handler start;
};

// Takes the name and the call from one token, so the two can't drift apart. The lambda captures
// nothing, which lets it convert to the plain function pointer in Handler.
#define TV_HANDLER(fn)                                                       \
  NamedHandler {                                                             \
#fn, [](ApiClass_ & a, ApiClass_::json d) { return a.fn(std::move(d)); } \
  }

// A new reply handler has to be listed here; otherwise its reply is only logged as having no
// handler.
const NamedHandler kHandlers[] = {
    TV_HANDLER(firstRegistrationForRegister),
    TV_HANDLER(firstRegistrationForLogin),
    TV_HANDLER(userNickNameRegistration),
    TV_HANDLER(leaderBoard),
    TV_HANDLER(leaderBoard_2),
    TV_HANDLER(FullleaderBoard),
    TV_HANDLER(getMyInfo),
    TV_HANDLER(getMyInfo_2),
    TV_HANDLER(getSeasonInfo),
    TV_HANDLER(givePenaltyForLeavers),
    TV_HANDLER(getHourlyOnlineCountNum_1),
    TV_HANDLER(getHourlyOnlineCountNum_2),
    TV_HANDLER(getHourlyOnlineCountNum_3),
    TV_HANDLER(getOpponentUsers),
    TV_HANDLER(startGameApi),
    TV_HANDLER(endGameApi),
};

#undef TV_HANDLER

// A transfer's error text as the log may carry it: never with the request's hash in it.
std::string withoutHash(std::string text, const std::string& hash) {
  // An empty search text is found at position 0 every time, so without this test the loop below
  // would insert dashes forever.
  if (hash.empty()) return text;
  for (size_t at; (at = text.find(hash)) != std::string::npos;) text.replace(at, hash.size(), "-");
  return text;
}

}  // namespace

std::string ApiClass_::ComputeHash(std::string_view s) { return tv::ComputeHash(s); }

std::string ApiClass_::identityHashOf(std::string_view id) const {
  return identityHash(id, settings.hashOffset);
}

std::string ApiClass_::requestUrl(
    std::string_view endpoint,
    const std::vector<std::pair<std::string, std::string>>& pairs) const {
  // Values go in exactly as given, so a caller with free text must encode it first, as
  // validUserNameTest does. The pair phone_id and 483920 adds &phone_id=483920.
  std::string url = settings.serverUrl;
  url += kImportPath;
  url += endpoint;
  for (const auto& [key, value] : pairs) {
    url += '&';
    url += key;
    url += '=';
    url += value;
  }
  return url;
}

void ApiClass_::send(std::string_view endpoint,
                     const std::vector<std::pair<std::string, std::string>>& pairs,
                     std::string_view handler) {
  auto all = pairs;
  // Read at the moment of sending; a caller that changes identity stores the new hash first.
  all.emplace_back("hash", engine().prefs().get(keys::currentHash));
  startRoutine("getRequest",
               getRequest(requestUrl(endpoint, all), 0.0f, false, std::string(handler), 0));
}

bool ApiClass_::startHandler(std::string_view name, json data) {
  for (const NamedHandler& h : kHandlers) {
    if (h.name == name) {
      // The routine runs under the handler's own name, so stopRoutine can reach it by that name.
      startRoutine(std::string(name), h.start(*this, std::move(data)));
      return true;
    }
  }
  logLine("no reply handler named " + std::string(name));
  return false;
}

Routine ApiClass_::getRequest(std::string url, float timer, bool failed, std::string my_func,
                              int sayac) {
  HttpClient& http = engine().http();
  const HttpHandle request = http.get(url);
  while (!request->finished()) {
    // Strictly more than the limit: a reply at exactly 30 s is still taken.
    if (timer > kRequestLimitSeconds) {
      failed = true;
      break;
    }
    timer += engine().clock().deltaTime();  // game time: stands still at time scale 0
    co_await NextFrame{};
  }
  const std::string& f = my_func;
  // sayac counts the attempts already made: 0 and 1 start another one, 2 gives up, which makes
  // three in all. A retry repeats the same address, hash included, with a fresh timer.
  auto retryOr = [&](const std::string& retryLine, const std::string& lastLine) {
    if (sayac < 2) {
      logLine(retryLine);
      startRoutine("getRequest", getRequest(url, 0.0f, false, my_func, sayac + 1));
    } else {
      logLine(lastLine);
      requestGaveUp(my_func);
    }
  };
  // An error status is a failed transfer too: its body is the server's, not a reply.
  std::string transferError = request->finished() ? request->error() : std::string();
  if (transferError.empty() && request->status() >= 400)
    transferError = "HTTP " + std::to_string(request->status());
  if (failed) {
    retryOr("Timeout. - " + f, "Timeout 3 times - " + f);
  } else if (!transferError.empty()) {
    // The hash is part of the address, so a transfer's error text could repeat it.
    const std::string e = withoutHash(transferError, engine().prefs().get(keys::currentHash));
    retryOr("Yüklendi ama hata var  - " + f + " = " + e, "Yüklendi ama hata var 3 times - " + f);
  } else if (request->body().empty()) {
    retryOr("Sayfa yüklendi. Hata Yok ama Boş sayfa. - " + f,
            "Sayfa yüklendi. Hata Yok ama Boş sayfa. 3 times - " + f);
  } else {
    logLine("Sayfa yüklendi. - " + f);
    // With exceptions turned off, bad JSON comes back as a discarded value, which the next test
    // catches.
    json data = json::parse(request->body(), nullptr, false);
    if (data.is_discarded()) {
      retryOr("JSON Bozuk - " + f, "Sayfa yüklendi. Hata Yok ama Boş sayfa. 3 times - " + f);
      http.release(request);
      main().serverErrorOccurredFirstIn();
    } else {
      // The parsed data no longer depends on the body, so the request can go before the handler
      // starts.
      http.release(request);
      startHandler(f, std::move(data));
    }
    co_await EndOfFrame{};
    co_return;
  }
  // Reached by the timeout, transfer error and empty body cases. The JSON branch releases the
  // request itself and returns earlier, so each path releases it once.
  http.release(request);
}

Routine ApiClass_::panelDeaktif(GameObject* g) {
  // Longer than the 0.15 second fades its callers start, so a panel is not cut off halfway.
  co_await WaitSeconds{0.3};
  if (g) g->setActive(false);
}

}  // namespace tv
