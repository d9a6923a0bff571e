// trelvado-server: the game server and the world cup service in one program.
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "server/Store.h"
#include "server/http_server.h"
#include "server/residents.h"
#include "server/routes.h"
#include "server/settings.h"
#include "server/versus.h"

namespace {

// Returns 1 so that main can print the message and leave in one statement, `return fail(...)`.
int fail(const std::string& message) {
  std::fprintf(stderr, "trelvado-server: %s\n", message.c_str());
  return 1;
}

// The folder of an sqlite: store is made on first start.
void makeStoreFolder(const std::string& url) {
  // The prefix is 7 characters long, so substr(7) leaves the path: "sqlite:/srv/t/s.sqlite" gives
  // the folder /srv/t. A bare "sqlite:s.sqlite" has an empty parent and nothing is created. An
  // error here is dropped, and main goes on to openStore().
  if (!url.starts_with("sqlite:")) return;
  const std::filesystem::path dir = std::filesystem::path(url.substr(7)).parent_path();
  std::error_code ignored;
  if (!dir.empty()) std::filesystem::create_directories(dir, ignored);
}

// The lockstep matches' input logs: beside an sqlite: store, else in the temporary folder.
std::filesystem::path versusLogFolder(const std::string& url) {
  if (url.starts_with("sqlite:")) {
    const std::filesystem::path dir = std::filesystem::path(url.substr(7)).parent_path();
    // "sqlite:/srv/t/s.sqlite" gives /srv/t/versus-logs, and a bare file name gives ./versus-logs.
    return (dir.empty() ? std::filesystem::path(".") : dir) / "versus-logs";
  }
  return std::filesystem::temp_directory_path() / "trelvado-versus-logs";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tv::server;
  // `settings` below is a reference into `parsed`, so filling in the default store changes
  // `parsed` itself, which must live as long as the reference is used. Help is tested before the
  // error, so a command line with both prints the usage and returns 0.
  ParsedSettings parsed = parseSettings(argc, argv);
  if (parsed.help) {
    std::fputs(usage().c_str(), stdout);
    return 0;
  }
  if (!parsed.error.empty()) return fail(parsed.error);
  Settings& settings = parsed.settings;
  if (settings.store.empty()) {
    const std::optional<std::string> url = defaultStoreUrl();
    if (!url) return fail("no data folder for the store: set --store sqlite:PATH");
    settings.store = *url;
  }

  // SIGTERM and SIGINT wait for the thread below instead of ending the process.
  sigset_t signals;
  // A new thread inherits the signal mask of the one that starts it, so the blocking comes before
  // any thread is started here. A thread with these signals unblocked could take one and end the
  // process before sigwait() sees it. A signal that arrives early stays pending until the waiter
  // asks for it.
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // Writing to a connection the peer has closed then fails with an error instead of killing the
  // process.
  std::signal(SIGPIPE, SIG_IGN);

  const int64_t files = raiseOpenFileLimit();
  // A positive maxConnections wins; zero or less takes the cap worked out from the open-file
  // limit.
  const int cap = settings.maxConnections > 0 ? settings.maxConnections : connectionCapFor(files);
  std::fprintf(stderr, "trelvado-server: open-file limit %lld, at most %d connections\n",
               static_cast<long long>(files), cap);

  try {
    makeStoreFolder(settings.store);
    std::unique_ptr<Store> store = openStore(settings.store);
    const int64_t shift = settings.timeShiftSeconds;
    // Unix seconds plus the shift: with 3600 the service lives one hour ahead. The store's
    // preparation, the hub and the HTTP options all get this clock, so they agree on the time.
    auto clock = [shift] {
      return std::chrono::duration_cast<std::chrono::seconds>(
                 std::chrono::system_clock::now().time_since_epoch())
                 .count() +
             shift;
    };
    store->prepare(residentSeeds(), clock());
    Routes routes(*store, settings);
    VersusOptions versus;
    // Without replayWith, the program is looked for beside this one: /opt/t/trelvado-server gives
    // /opt/t/trelvado-sim. This read_symlink() throws on failure, which ends in the catch below.
    versus.replayProgram =
        settings.replayWith.empty()
            ? std::filesystem::read_symlink("/proc/self/exe").parent_path() / "trelvado-sim"
            : std::filesystem::path(settings.replayWith);
    versus.logFolder = versusLogFolder(settings.store);
    versus.hashOffset = settings.hashOffset;
    versus.clock = clock;
    VersusHub hub(*store, versus);
    // The values are matched to the fields by position, so their order must follow HttpOptions.
    // The empty last one is the upgrade handler, set next, before the server is built from `http`.
    HttpOptions http{settings.host, settings.port, settings.threads,      !settings.quiet,
                     clock,         cap,           settings.trustedProxy, {}};
    http.upgrade = [&hub](boost::asio::ip::tcp::socket socket,
                          boost::beast::http::request<boost::beast::http::string_body> request,
                          std::string address) {
      hub.accept(std::move(socket), std::move(request), std::move(address));
    };
    HttpServer server(routes, http);
    // Listening comes before the waiter starts: if it throws, there is no running thread to unwind
    // past.
    const int port = server.listen();
    std::fprintf(stderr, "trelvado-server: listening on %s:%d\n", settings.host.c_str(), port);
    std::thread waiter([&server, &hub, signals] {
      int received = 0;
      sigwait(&signals, &received);
      std::fprintf(stderr, "trelvado-server: stopping (signal %d): finishing requests\n", received);
      hub.stop();  // its matches end as no contest; their connections close
      server.stop();
    });
    server.run();
    // After a signal the waiter has already stopped the hub, so stop() must bear a second call.
    hub.stop();
    // run() can also end without a signal (never today); the waiter must not outlive main.
    if (waiter.joinable()) waiter.join();
    store.reset();
    std::fprintf(stderr, "trelvado-server: stopped, store closed\n");
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  return 0;
}
