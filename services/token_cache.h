#pragma once
// Remembers which player a token hash belongs to, so most calls need no storage round trip
// to authenticate. An entry is believed for a bounded time only (tokens can be revoked by
// another server sharing the storage); the oldest entries go first when the cache is full.

#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "services/storage.h"

namespace kestrova::services {

class TokenCache {
 public:
  explicit TokenCache(std::int64_t maxAgeSeconds = 60, std::size_t capacity = 100'000)
      : maxAge_(maxAgeSeconds), capacity_(capacity) {}

  std::optional<std::int64_t> Find(const std::string& tokenHash, std::int64_t now);
  void Remember(const std::string& tokenHash, const TokenOwner& owner, std::int64_t now);
  void Forget(const std::string& tokenHash);
  // Drops every entry of the player (their tokens changed in storage).
  void ForgetPlayer(std::int64_t player);
  // Drops every entry (tokens were revoked somewhere).
  void Clear();

 private:
  struct Entry {
    TokenOwner owner;
    std::int64_t cachedAt = 0;
    std::list<std::string>::iterator age;
  };
  void Erase(std::unordered_map<std::string, Entry>::iterator entry);

  std::int64_t maxAge_;
  std::size_t capacity_;
  std::mutex mutex_;
  std::list<std::string> byAge_;  // oldest first
  std::unordered_map<std::string, Entry> entries_;
  std::unordered_map<std::int64_t, std::vector<std::string>> byPlayer_;
};

}  // namespace kestrova::services
