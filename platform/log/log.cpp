/*
 * Sends each log line to stderr and then to the registered sinks, all under one process-wide lock.
 * Info, Warning and Error funnel into Write, which builds one LogEntry and hands it to the sinks
 * in order of id. LogCapture is such a sink, registered for its own lifetime, with a second mutex
 * around its stored lines.
 */
#include "platform/log/log.h"

#include <cstdio>
#include <map>

namespace kestrova {
namespace {

struct LogState {
  // Recursive because sinks run while it is held: a sink that logs again on the same thread would
  // deadlock on a plain mutex.
  std::recursive_mutex mutex;
  std::map<int, LogSink> sinks;
  int nextId = 1;
  LogLevel consoleLevel = LogLevel::Info;
};

LogState& State() {
  static LogState state;
  return state;
}

}  // namespace

const char* ToString(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }

void Log::Write(LogLevel level, std::string_view message) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  LogEntry entry{level, std::string(message)};
  // The level filters stderr alone; the sinks below get every line.
  if (level >= s.consoleLevel) {
    std::fprintf(stderr, "[%s] %s\n", ToString(level), entry.message.c_str());
  }
  for (auto& [id, sink] : s.sinks) sink(entry);
}

int Log::AddSink(LogSink sink) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  int id = s.nextId++;
  s.sinks.emplace(id, std::move(sink));
  return id;
}

void Log::RemoveSink(int id) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.sinks.erase(id);
}

void Log::SetConsoleLevel(LogLevel level) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.consoleLevel = level;
}

LogCapture::LogCapture() {
  id_ = Log::AddSink([this](const LogEntry& e) {
    std::lock_guard lock(mutex_);
    entries_.push_back(e);
  });
}

// Removal waits for the log's lock, so no other thread is still inside the sink when the members
// are destroyed.
LogCapture::~LogCapture() { Log::RemoveSink(id_); }

std::vector<LogEntry> LogCapture::Entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

// Counts lines, not occurrences: a line holding the text twice adds one.
int LogCapture::Count(std::string_view text) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const auto& e : entries_)
    if (e.message.find(text) != std::string::npos) ++n;
  return n;
}

int LogCapture::CountAt(LogLevel level) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const auto& e : entries_)
    if (e.level == level) ++n;
  return n;
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

}  // namespace kestrova
