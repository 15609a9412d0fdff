#include "services/token_cache.h"

namespace kestrova::services {

std::optional<std::int64_t> TokenCache::Find(const std::string& tokenHash, std::int64_t now) {
  std::lock_guard lock(mutex_);
  auto found = owners_.find(tokenHash);
  if (found == owners_.end()) return std::nullopt;
  if (found->second.expiresAt <= now) {
    owners_.erase(found);
    return std::nullopt;
  }
  return found->second.playerId;
}

void TokenCache::Remember(const std::string& tokenHash, const TokenOwner& owner) {
  std::lock_guard lock(mutex_);
  // Dropping everything at the bound is crude but keeps memory fixed; the next calls refill it.
  if (owners_.size() >= capacity_) owners_.clear();
  owners_[tokenHash] = owner;
}

}  // namespace kestrova::services
