/*
 * Collects functions from different threads in one mutex-guarded list and runs them, in posting
 * order, on the thread that calls RunPending.
 */
#include "platform/threads/main_thread.h"

#include <mutex>
#include <vector>

namespace kestrova {
namespace {

std::mutex& QueueMutex() {
  static std::mutex m;
  return m;
}

std::vector<std::function<void()>>& Queue() {
  static std::vector<std::function<void()>> q;
  return q;
}

}  // namespace

void MainThread::Post(std::function<void()> fn) {
  std::lock_guard lock(QueueMutex());
  Queue().push_back(std::move(fn));
}

int MainThread::RunPending() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(QueueMutex());
    // Emptying the queue first lets the functions run unlocked, so one may call Post without
    // deadlocking.
    batch.swap(Queue());
  }
  for (auto& fn : batch) fn();
  return static_cast<int>(batch.size());
}

void MainThread::Clear() {
  std::lock_guard lock(QueueMutex());
  Queue().clear();
}

}  // namespace kestrova
