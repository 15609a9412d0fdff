/*
 * Chooses between Redis and SQLite by comparing settings.storage with "redis"; both functions test
 * the same value, so the two stores end up on the same kind of backend.
 */
#include "services/storage_factory.h"

#include "services/redis_run_store.h"
#include "services/redis_storage.h"
#include "services/sqlite_run_store.h"
#include "services/sqlite_storage.h"

namespace kestrova::services {

std::unique_ptr<Storage> OpenStorage(const ServerSettings& settings) {
  if (settings.storage == "redis") return std::make_unique<RedisStorage>(settings.redis, settings.redisPrefix);
  // Every value other than exactly "redis" falls through to SQLite.
  return std::make_unique<SqliteStorage>(settings.database);
}

std::unique_ptr<RunStore> OpenRunStore(const ServerSettings& settings) {
  if (settings.storage == "redis") return std::make_unique<RedisRunStore>(settings.redis, settings.redisPrefix);
  return std::make_unique<SqliteRunStore>(RunsDatabasePath(settings));
}

}  // namespace kestrova::services
