/*
 * Turns level and custom events into one event record and hands it to the registered captures and
 * the installed sink. The public calls build the event and end in Send, which works on one shared
 * state under a mutex. The JSON sink writes each event as a line of its own at the end of a file.
 */
#include "platform/analytics/analytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/device/application.h"
#include "platform/device/files.h"
#include "platform/log.h"

namespace kestrova {

namespace {

// The mutex guards both members. The pointers are not owned: a sink has to stay alive until it is
// replaced, while captures remove themselves.
struct State {
  std::mutex mutex;
  AnalyticsSink* sink = nullptr;
  std::vector<AnalyticsCapture*> captures;
};

State& Current() {
  // Built at the first call, so it is ready even for code that runs during static initialisation.
  static State state;
  return state;
}

}  // namespace

// The sink records while the lock is held, so writes from several threads come one after another.
// A sink must therefore not send events or call SetSink from Record, as the mutex is not
// recursive.
bool Analytics::Send(AnalyticsEvent event) {
  auto& state = Current();
  std::lock_guard lock(state.mutex);
  // Captures get the event even without a sink, when the result is false.
  for (auto* capture : state.captures) capture->events_.push_back(event);
  return state.sink && state.sink->Record(event);
}

bool Analytics::LevelEvent(const char* name, const std::string& levelName, std::optional<double> score) {
  AnalyticsEvent event{name, {{"level_name", levelName}}};
  // Without a score the key is left out altogether, not written as zero.
  if (score) event.params["score"] = *score;
  return Send(std::move(event));
}

namespace {
// True just when the last byte was read and is no newline. A missing, empty or unreadable file
// counts as ending cleanly, so no blank line is put in front of the first event.
bool EndsMidLine(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  char last = '\n';
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
      ::pread(fd, &last, 1, info.st_size - 1) != 1)
    last = '\n';
  ::close(fd);
  return last != '\n';
}
}  // namespace

JsonLinesAnalyticsSink::JsonLinesAnalyticsSink(std::string path)
    : path_(path.empty() ? Files::Join(Application::persistentDataPath(), kFileName) : std::move(path)) {}

bool JsonLinesAnalyticsSink::Record(const AnalyticsEvent& event) {
  nlohmann::json params = nlohmann::json::object();
  // Text stays a JSON string and a double a number; the library writes NaN and infinity as null.
  for (const auto& [key, value] : event.params)
    std::visit([&params, &key = key](const auto& v) { params[key] = v; }, value);
  auto seconds = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  nlohmann::json line = {{"time", seconds}, {"event", event.name}, {"params", params}};
  // Replacement keeps a line with bad UTF-8 in a name writable instead of throwing.
  std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  // A line a kill cut short ends where the next event starts: that one begins a line of its own.
  if (!endChecked_) {
    // Looked at once per sink object, as each later text ends in a newline of its own.
    endChecked_ = true;
    if (EndsMidLine(path_)) text.insert(text.begin(), '\n');
  }
  auto appended = Files::AppendText(path_, text);
  if (!appended) Log::Error("Analytics event \"" + event.name + "\" not recorded: " + appended.error);
  return appended.ok;
}

void Analytics::SetSink(AnalyticsSink* sink) {
  auto& state = Current();
  std::lock_guard lock(state.mutex);
  // Send holds the same lock, so once this returns no event is still being written to the former
  // sink and its owner may destroy it. Null makes later events drop.
  state.sink = sink;
}

bool Analytics::LevelStart(const std::string& levelName) { return LevelEvent("level_start", levelName, std::nullopt); }
bool Analytics::LevelComplete(const std::string& levelName, std::optional<double> score) {
  return LevelEvent("level_complete", levelName, score);
}
bool Analytics::LevelFail(const std::string& levelName, std::optional<double> score) {
  return LevelEvent("level_fail", levelName, score);
}
bool Analytics::LevelQuit(const std::string& levelName, std::optional<double> score) {
  return LevelEvent("level_quit", levelName, score);
}
bool Analytics::LevelComplete(const std::string& levelName, const AnalyticsParams& params) {
  AnalyticsEvent event{"level_complete", params};
  // Set after copying the parameters, so the argument wins over a "level_name" among them.
  event.params["level_name"] = levelName;
  return Send(std::move(event));
}
bool Analytics::LevelFail(const std::string& levelName, const AnalyticsParams& params) {
  AnalyticsEvent event{"level_fail", params};
  event.params["level_name"] = levelName;
  return Send(std::move(event));
}
bool Analytics::CustomEvent(const std::string& name, const AnalyticsParams& params) {
  return Send(AnalyticsEvent{name, params});
}

AnalyticsCapture::AnalyticsCapture() {
  auto& state = Current();
  std::lock_guard lock(state.mutex);
  // Registered by address, which is why a capture can't be copied.
  state.captures.push_back(this);
}

AnalyticsCapture::~AnalyticsCapture() {
  auto& state = Current();
  std::lock_guard lock(state.mutex);
  // After this no Send can reach the dying object.
  std::erase(state.captures, this);
}

// Reads without the lock, so call it when no other thread is sending.
int AnalyticsCapture::Count(const std::string& name) const {
  return static_cast<int>(std::count_if(events_.begin(), events_.end(), [&](const auto& e) { return e.name == name; }));
}

}  // namespace kestrova
