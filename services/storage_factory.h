#pragma once
// Opens the storage backend the settings name.

#include <memory>

#include "services/server_settings.h"
#include "services/storage.h"

namespace kestrova::services {

// Throws StorageError when the backend cannot be opened.
std::unique_ptr<Storage> OpenStorage(const ServerSettings& settings);

}  // namespace kestrova::services
