/*
 * Fixed-window limiter: each call picks the address's bucket, then checks and raises its count
 * under one mutex.
 */
#include "services/rate_limiter.h"

#include <arpa/inet.h>

#include <cstring>

namespace kestrova::services {
std::string ClientBucket(const std::string& address) {
  in6_addr v6{};
  if (address.find(':') == std::string::npos || inet_pton(AF_INET6, address.c_str(), &v6) != 1) return address;
  // Raw bytes, so different spellings of one prefix share a key.
  return std::string(reinterpret_cast<const char*>(v6.s6_addr), 8);
}

bool RateLimiter::Allow(const std::string& address, std::int64_t now) {
  std::int64_t minute = now / 60;
  std::lock_guard lock(mutex_);
  // Seconds 60 to 119 are minute 1; at 120 all counts restart.
  if (minute != minute_) {
    counts_.clear();
    minute_ = minute;
  }
  int& count = counts_[ClientBucket(address)];
  if (count >= perMinute_) return false;
  ++count;
  return true;
}

}  // namespace kestrova::services
