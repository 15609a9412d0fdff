/*
 * Runs submitted jobs on a fixed set of threads that share one locked queue. Submit wakes a
 * worker, Run takes jobs oldest first, and WaitIdle sleeps until the queue is empty and no job is
 * running.
 */
#include "platform/threads/worker_pool.h"

#include <exception>

#include "platform/log/log.h"

namespace kestrova {

WorkerPool::WorkerPool(std::size_t threads) {
  if (threads == 0) threads = 1;
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { Run(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

void WorkerPool::Submit(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void WorkerPool::WaitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return jobs_.empty() && running_ == 0; });
}

WorkerPool& WorkerPool::Shared() {
  static WorkerPool pool(2);
  return pool;
}

void WorkerPool::Run() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // Reached with an empty queue only when stopping, so queued jobs are finished before a
      // worker exits.
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
      // Raised under the lock that removed the job, or WaitIdle could see the pool as idle in
      // between.
      ++running_;
    }
    // An exception leaving the thread function would end the process.
    try {
      job();
    } catch (const std::exception& e) {
      Log::Error(std::string("worker job failed: ") + e.what());
    } catch (...) {
      Log::Error("worker job failed");
    }
    {
      std::lock_guard lock(mutex_);
      --running_;
      if (jobs_.empty() && running_ == 0) idle_.notify_all();
    }
  }
}

}  // namespace kestrova
