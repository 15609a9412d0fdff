#pragma once
// Opens the storage backends the settings name.

#include <memory>

#include "services/run_store.h"
#include "services/server_settings.h"
#include "services/storage.h"

namespace kestrova::services {

// Throws StorageError when the backend cannot be opened.
std::unique_ptr<Storage> OpenStorage(const ServerSettings& settings);
// The runs live beside the rest: in the runs file with SQLite, in the same Redis with Redis.
std::unique_ptr<RunStore> OpenRunStore(const ServerSettings& settings);

}  // namespace kestrova::services
