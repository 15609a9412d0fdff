#pragma once
// Deletes expired tokens from storage on a timer, so accounts that never sign in again do
// not keep theirs for good.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "services/event_log.h"
#include "services/storage.h"

namespace kestrova::services {

class TokenPurger {
 public:
  using Clock = std::function<std::int64_t()>;  // unix seconds
  TokenPurger(Storage& storage, std::chrono::seconds every, EventLog& log, Clock clock = {});
  ~TokenPurger();  // stops without waiting for the next round
  TokenPurger(const TokenPurger&) = delete;
  TokenPurger& operator=(const TokenPurger&) = delete;

 private:
  Storage& storage_;
  EventLog& log_;
  Clock clock_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace kestrova::services
