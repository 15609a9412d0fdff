/*
 * Turns a delay into a due time on the steady clock, then keeps reposting a check to the
 * main-thread queue until one runs at or after that time.
 */
#include "platform/backends/services/main_thread_timer.h"

#include <chrono>
#include <memory>

#include "platform/threads/main_thread.h"

namespace kestrova {
namespace {

using Clock = std::chrono::steady_clock;

void PostUntil(Clock::time_point due, std::shared_ptr<std::function<void()>> fn) {
  MainThread::Post([due, fn] {
    if (Clock::now() >= due) {
      (*fn)();
    } else {
      PostUntil(due, fn);
    }
  });
}

}  // namespace

void PostAfter(double seconds, std::function<void()> fn) {
  auto due = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  // Shared, so each repost copies a pointer instead of the function.
  PostUntil(due, std::make_shared<std::function<void()>>(std::move(fn)));
}

}  // namespace kestrova
