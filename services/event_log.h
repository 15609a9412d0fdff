#pragma once
// Structured log: one JSON object per line. Callers never pass tokens or device identifiers.
// Lines are gathered in memory and written together (every 50 ms, when 64 KB have piled up,
// and at once for errors), so a busy server does not make one system call per request.
// Written to the systemd journal, each line carries its level as the journal's priority.

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

namespace kestrova::services {

class EventLog {
 public:
  explicit EventLog(std::FILE* out = stderr);
  ~EventLog();  // writes what is still gathered
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  // Adds "time" (UTC, ISO 8601 with milliseconds), "level" and "event" to the fields.
  void Write(const char* level, const char* event, nlohmann::json fields = nlohmann::json::object());
  // Writes every line gathered so far before returning.
  void Flush();

 private:
  int fd_;
  bool journal_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::mutex writeMutex_;  // held across a write, so batches keep their order
  std::string pending_;
  bool stopping_ = false;
  std::thread flusher_;
};

}  // namespace kestrova::services
