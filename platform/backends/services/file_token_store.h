#pragma once
// The sign-in token in a file of the data folder that only its owner may read or write. The
// file is replaced in one step, so a crash leaves the old token or the new one.

#include <string>

#include "platform/backends/services/token_store.h"

namespace kestrova {

class FileTokenStore final : public TokenStore {
 public:
  // `folder` empty: Application::persistentDataPath().
  explicit FileTokenStore(std::string folder = "");

  std::string Load() override;
  void Save(const std::string& token) override;
  void Clear() override;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace kestrova
