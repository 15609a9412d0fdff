/*
 * Turns events into JSON lines on the caller's thread and gathers them in one shared string that
 * is written in batches. A background thread flushes on a timer, and a caller flushes itself when
 * its line is urgent or the batch is large. The string has its own lock, released before the
 * system call, so a slow write does not stop others from adding lines.
 */
#include "services/event_log.h"

#include <chrono>
#include <cstring>
#include <ctime>

#include <unistd.h>

#include "services/journal_stream.h"

namespace kestrova::services {
namespace {

constexpr std::size_t kFlushBytes = 64 * 1024;
constexpr auto kFlushEvery = std::chrono::milliseconds(50);

void WriteAll(int fd, const std::string& text) {
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t written = ::write(fd, data, left);
    if (written <= 0) return;
    data += written;
    left -= static_cast<std::size_t>(written);
  }
}

}  // namespace

EventLog::EventLog(std::FILE* out) : fd_(fileno(out)), journal_(IsJournalStream(fd_)) {
  flusher_ = std::thread([this] {
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        // The wait is true only on stopping; a timeout gives false and goes on to Flush.
        if (wake_.wait_for(lock, kFlushEvery, [this] { return stopping_; })) return;
      }
      Flush();
    }
  });
}

EventLog::~EventLog() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  flusher_.join();
  // Picks up lines added after the flusher's last batch.
  Flush();
}

void EventLog::Flush() {
  // The write lock is taken first, so batches reach the file in the order they were taken.
  std::lock_guard order(writeMutex_);
  std::string batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(pending_);
  }
  if (!batch.empty()) WriteAll(fd_, batch);
}

void EventLog::Write(const char* level, const char* event, nlohmann::json fields) {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t seconds = system_clock::to_time_t(now);
  auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char stamp[32];
  std::size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
  std::snprintf(stamp + n, sizeof stamp - n, ".%03dZ", static_cast<int>(millis));
  nlohmann::json line = {{"time", stamp}, {"level", level}, {"event", event}};
  // A caller's field named time, level or event replaces the one set above.
  line.update(fields);
  // The replace handler keeps invalid UTF-8 in a field from throwing.
  std::string text = (journal_ ? JournalPriorityPrefix(level) : "") +
                     line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  bool flushNow = false;
  {
    std::lock_guard lock(mutex_);
    pending_ += text;
    flushNow = pending_.size() >= kFlushBytes || std::strcmp(level, "error") == 0;
  }
  if (flushNow) Flush();
}

}  // namespace kestrova::services
