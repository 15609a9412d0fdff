#pragma once
// Structured log: one JSON object per line. Callers never pass tokens or device identifiers.

#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

namespace kestrova::services {

class EventLog {
 public:
  explicit EventLog(std::FILE* out = stderr) : fd_(fileno(out)) {}
  // Adds "time" (UTC, ISO 8601 with milliseconds), "level" and "event" to the fields.
  void Write(const char* level, const char* event, nlohmann::json fields = nlohmann::json::object());

 private:
  int fd_;
};

}  // namespace kestrova::services
