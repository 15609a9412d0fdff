/*
 * Runs a purge on its own thread after each full interval, the first included, until the
 * destructor wakes and joins it.
 */
#include "services/token_purger.h"

namespace kestrova::services {

TokenPurger::TokenPurger(Storage& storage, std::chrono::seconds every, EventLog& log, Clock clock)
    : storage_(storage), log_(log), clock_(std::move(clock)) {
  if (!clock_) {
    clock_ = [] {
      return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
    };
  }
  thread_ = std::thread([this, every] {
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, every, [this] { return stopping_; })) {
      // Released during the storage call so the destructor can set the flag meanwhile.
      lock.unlock();
      try {
        if (std::size_t purged = storage_.PurgeExpiredTokens(clock_()); purged > 0)
          log_.Write("info", "tokens purged", {{"count", purged}});
      } catch (const StorageError& e) {
        // A storage failure ends only this round; the loop tries again after the next interval.
        log_.Write("warning", "tokens purged", {{"message", e.what()}});
      }
      lock.lock();
    }
  });
}

TokenPurger::~TokenPurger() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

}  // namespace kestrova::services
