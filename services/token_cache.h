#pragma once
// Remembers which player a token hash belongs to until the token expires, so most calls
// need no storage round trip to authenticate. Tokens are never revoked before they expire,
// which is what makes a cached answer as good as the stored one.

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "services/storage.h"

namespace kestrova::services {

class TokenCache {
 public:
  explicit TokenCache(std::size_t capacity = 100'000) : capacity_(capacity) {}

  std::optional<std::int64_t> Find(const std::string& tokenHash, std::int64_t now);
  void Remember(const std::string& tokenHash, const TokenOwner& owner);

 private:
  std::size_t capacity_;
  std::mutex mutex_;
  std::unordered_map<std::string, TokenOwner> owners_;
};

}  // namespace kestrova::services
