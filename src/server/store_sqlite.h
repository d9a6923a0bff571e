#pragma once
// The embedded store: one SQLite file in WAL mode, created with its schema on first start.
#include <memory>
#include <string>

#include "server/Store.h"

namespace tv::server {

std::unique_ptr<Store> openSqliteStore(const std::string& path);

}  // namespace tv::server
