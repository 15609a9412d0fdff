#pragma once
// Analytics events: the standard level events and custom events with parameters. The app
// installs a sink (JsonLinesAnalyticsSink appends one JSON object per line to
// "analytics.jsonl" in the data folder); without one events are dropped. An AnalyticsCapture
// sees every event while it exists (tests).

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kestrova {

using AnalyticsValue = std::variant<std::string, double>;
using AnalyticsParams = std::map<std::string, AnalyticsValue>;

struct AnalyticsEvent {
  std::string name;        // "level_start", "level_complete", "level_fail", "level_quit" or custom
  AnalyticsParams params;  // level events carry "level_name" and, when given, "score"
};

class AnalyticsSink {
 public:
  virtual ~AnalyticsSink() = default;
  virtual bool Record(const AnalyticsEvent& event) = 0;
};

// Appends every event as one JSON line {"time": <unix seconds>, "event": name, "params": {...}}.
class JsonLinesAnalyticsSink : public AnalyticsSink {
 public:
  static constexpr const char* kFileName = "analytics.jsonl";
  // `path` empty: Application::persistentDataPath() + "/analytics.jsonl".
  explicit JsonLinesAnalyticsSink(std::string path = "");
  bool Record(const AnalyticsEvent& event) override;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  bool endChecked_ = false;
};

class Analytics {
 public:
  static void SetSink(AnalyticsSink* sink);  // not owned

  // Each returns false when no sink took the event (none installed, or its write failed).
  static bool LevelStart(const std::string& levelName);
  static bool LevelComplete(const std::string& levelName, std::optional<double> score = std::nullopt);
  static bool LevelFail(const std::string& levelName, std::optional<double> score = std::nullopt);
  static bool LevelQuit(const std::string& levelName, std::optional<double> score = std::nullopt);
  // The same level events with parameters of their own besides "level_name".
  static bool LevelComplete(const std::string& levelName, const AnalyticsParams& params);
  static bool LevelFail(const std::string& levelName, const AnalyticsParams& params);
  static bool CustomEvent(const std::string& name, const AnalyticsParams& params = {});

 private:
  static bool Send(AnalyticsEvent event);
  static bool LevelEvent(const char* name, const std::string& levelName, std::optional<double> score);
};

class AnalyticsCapture {
 public:
  AnalyticsCapture();
  ~AnalyticsCapture();
  AnalyticsCapture(const AnalyticsCapture&) = delete;
  AnalyticsCapture& operator=(const AnalyticsCapture&) = delete;

  const std::vector<AnalyticsEvent>& events() const { return events_; }
  int Count(const std::string& name) const;

 private:
  friend class Analytics;
  std::vector<AnalyticsEvent> events_;
};

}  // namespace kestrova
