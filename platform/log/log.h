#pragma once
// The development log: three levels, any number of sinks. Lines are developer-only texts.

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

enum class LogLevel { Info, Warning, Error };

const char* ToString(LogLevel level);

struct LogEntry {
  LogLevel level;
  std::string message;
};

// Receives every line; called on the thread that logged, under the log's lock.
using LogSink = std::function<void(const LogEntry&)>;

class Log {
 public:
  static void Info(std::string_view message);
  static void Warning(std::string_view message);
  static void Error(std::string_view message);
  static void Write(LogLevel level, std::string_view message);

  // Returns an id for RemoveSink. The console sink (stderr) is present from the start.
  static int AddSink(LogSink sink);
  static void RemoveSink(int id);
  // Lines below this level are not written to the console sink (tests keep it quiet).
  static void SetConsoleLevel(LogLevel level);
};

// Collects lines for the lifetime of the object; tests read them back.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogEntry> Entries() const;
  bool Contains(std::string_view text) const;
  int Count(std::string_view text) const;
  int CountAt(LogLevel level) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<LogEntry> entries_;
  int id_;
};

}  // namespace kestrova
