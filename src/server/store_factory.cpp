// The one place that turns a --store setting into a store.
#include <string_view>

#include "server/Store.h"
#include "server/store_postgres.h"
#include "server/store_sqlite.h"

namespace tv::server {

std::unique_ptr<Store> openStore(const std::string& url) {
  constexpr std::string_view kSqlite = "sqlite:";
  if (url.starts_with(kSqlite)) {
    const std::string path = url.substr(kSqlite.size());
    if (path.empty()) throw StoreError("store: sqlite: needs a file path (sqlite:PATH)");
    return openSqliteStore(path);
  }
  if (url.starts_with("postgresql://") || url.starts_with("postgres://")) {
    return openPostgresStore(url);
  }
  // The setting itself is not echoed: a connection URL may carry a password.
  throw StoreError("store: unknown store form (expected sqlite:PATH or postgresql://...)");
}

}  // namespace tv::server
