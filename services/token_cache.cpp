/*
 * Keeps three containers in step under one mutex: entries by token hash, the hashes in order of
 * caching, and the hashes of each player. Single entries leave through Erase, which updates all
 * three, and a lookup drops an entry it finds stale.
 */
#include "services/token_cache.h"

#include <algorithm>

namespace kestrova::services {

// The caller holds mutex_. entries_ is erased last, since the iterator supplies the player, hash
// and list position for the other two.
void TokenCache::Erase(std::unordered_map<std::string, Entry>::iterator entry) {
  auto player = byPlayer_.find(entry->second.owner.playerId);
  if (player != byPlayer_.end()) {
    auto& hashes = player->second;
    hashes.erase(std::remove(hashes.begin(), hashes.end(), entry->first), hashes.end());
    if (hashes.empty()) byPlayer_.erase(player);
  }
  byAge_.erase(entry->second.age);
  entries_.erase(entry);
}

std::optional<std::int64_t> TokenCache::Find(const std::string& tokenHash, std::int64_t now) {
  std::lock_guard lock(mutex_);
  auto found = entries_.find(tokenHash);
  if (found == entries_.end()) return std::nullopt;
  // With maxAge_ 60, an entry cached at 1000 is served at 1059 and dropped at 1060.
  if (found->second.owner.expiresAt <= now || now - found->second.cachedAt >= maxAge_) {
    Erase(found);
    return std::nullopt;
  }
  return found->second.owner.playerId;
}

void TokenCache::Remember(const std::string& tokenHash, const TokenOwner& owner, std::int64_t now) {
  if (maxAge_ <= 0 || capacity_ == 0) return;
  std::lock_guard lock(mutex_);
  // emplace below would keep an existing entry, so the old one goes first.
  if (auto found = entries_.find(tokenHash); found != entries_.end()) Erase(found);
  // Entries go in in time order, so the stale ones and the overflow are all at the front.
  while (!byAge_.empty()) {
    auto oldest = entries_.find(byAge_.front());
    if (entries_.size() < capacity_ && now - oldest->second.cachedAt < maxAge_) break;
    Erase(oldest);
  }
  byAge_.push_back(tokenHash);
  entries_.emplace(tokenHash, Entry{owner, now, std::prev(byAge_.end())});
  byPlayer_[owner.playerId].push_back(tokenHash);
}

void TokenCache::Forget(const std::string& tokenHash) {
  std::lock_guard lock(mutex_);
  if (auto found = entries_.find(tokenHash); found != entries_.end()) Erase(found);
}

void TokenCache::ForgetPlayer(std::int64_t player) {
  std::lock_guard lock(mutex_);
  auto found = byPlayer_.find(player);
  if (found == byPlayer_.end()) return;
  // A copy, because Erase shrinks this vector and frees it with the last hash.
  std::vector<std::string> hashes = found->second;
  for (const auto& hash : hashes) {
    if (auto entry = entries_.find(hash); entry != entries_.end()) Erase(entry);
  }
}

void TokenCache::Clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
  byAge_.clear();
  byPlayer_.clear();
}

}  // namespace kestrova::services
