#pragma once
// Counts events per client address in one-minute windows. Memory holds only the addresses
// seen in the current minute. IPv6 addresses count per /64, the block one subscriber gets.

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace kestrova::services {

// The bucket an address counts in: the address itself, or the first 64 bits of an IPv6 address.
std::string ClientBucket(const std::string& address);

class RateLimiter {
 public:
  explicit RateLimiter(int perMinute) : perMinute_(perMinute) {}

  // True when the address may have one more event in the minute of `now` (unix seconds).
  bool Allow(const std::string& address, std::int64_t now);

 private:
  int perMinute_;
  std::mutex mutex_;
  std::int64_t minute_ = -1;
  std::unordered_map<std::string, int> counts_;
};

}  // namespace kestrova::services
