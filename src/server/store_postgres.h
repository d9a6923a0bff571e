#pragma once
// The scale-out store: PostgreSQL through libpqxx. Any number of server processes share one
// database; a process keeps nothing but its idle connections, so it may be stopped at any time.
#include <memory>
#include <string>

#include "server/Store.h"

namespace tv::server {

// `url` is a libpq connection URI ("postgresql://user:password@host:port/database"); the first
// connection is opened at once, so a wrong address or password is reported at start.
std::unique_ptr<Store> openPostgresStore(const std::string& url);

}  // namespace tv::server
