/*
 * Keeps a set of remote values by key and refreshes it from a file or a web address. Start stores
 * the source and calls ForceUpdate, which picks the file or the web path; both end in Apply, which
 * swaps the values in and raises the updated event. The getters read whatever set is current and
 * fall back to the caller's default for a missing key. Reset raises a generation number that
 * fetches carry along, so late answers are recognised and dropped.
 */
#include "platform/analytics/remote_settings.h"

#include "platform/device/files.h"
#include "platform/device/resources.h"
#include "platform/log.h"
#include "platform/settings/flat_json.h"
#include "platform/settings/settings.h"
#include "platform/threads/main_thread.h"
#include "platform/threads/worker_pool.h"
#include "platform/web/web_request.h"

namespace kestrova {

namespace {

// Main thread only, like every game-facing service.
struct State {
  std::string source;
  WebClient* web = nullptr;
  FlatValues values;
  int generation = 0;  // answers to a fetch from before a Reset are dropped
};

State& Current() {
  static State state;
  return state;
}

// rfind from position 0 matches only at the very start. The comparison is case-sensitive; whatever
// does not match is treated as a file name.
bool IsWebAddress(const std::string& source) {
  return source.rfind("http://", 0) == 0 || source.rfind("https://", 0) == 0;
}

// Needs a non-empty source because of front(); ForceUpdate checks that first.
void FetchFile(const std::string& source, int generation) {
  std::string path = source.front() == '/' ? source : Resources::PathOf(source);
  if (path.empty()) {
    Log::Error("Remote settings source \"" + source + "\" is not a usable file name; values unchanged");
    return;
  }
  // The file is read on a worker so the main thread does not wait for the disk. The result is
  // posted back because the state may be touched only there, and the lambdas carry copies, as this
  // call has returned by then.
  WorkerPool::Shared().Submit([path, generation] {
    auto file = Files::ReadAllText(path);
    MainThread::Post([file = std::move(file), path, generation] {
      // A fetch begun in generation 0 is ignored once Reset has made it 1. Fetches of the same
      // generation all apply, in the order their answers arrive.
      if (generation != Current().generation) return;
      if (!file)
        Log::Error("Remote settings not updated: " + file.error);
      else
        RemoteSettings::Apply(file.text, path);
    });
  });
}

void FetchWeb(const std::string& url, WebClient& web, int generation) {
  WebRequest request;
  request.url = url;
  web.Send(std::move(request), [url, generation](const WebResponse& response) {
    if (generation != Current().generation) return;
    // No answer at all and an answer with an error status are logged apart; only a good status
    // lets the body reach Apply.
    if (!response.Answered())
      Log::Error("Remote settings not updated from " + url + ": " + response.error);
    else if (!response.Ok())
      Log::Error("Remote settings not updated from " + url + ": HTTP " + std::to_string(response.status));
    else
      RemoteSettings::Apply(response.body, url);
  });
}

template <class T, class R>
T Get(const std::string& key, T defaultValue, R reader) {
  const auto& values = Current().values;
  auto it = values.find(key);
  return it == values.end() ? defaultValue : reader(it->second, defaultValue);
}

}  // namespace

void RemoteSettings::Start(const std::string& source, WebClient* web) {
  auto& state = Current();
  state.source = source;
  // Kept for later ForceUpdate calls, so the client must live until Reset or until another Start
  // replaces it.
  state.web = web;
  ForceUpdate();
}

void RemoteSettings::StartFromSettings(WebClient* web) { Start(Settings::GetString("remoteSettingsUrl"), web); }

void RemoteSettings::ForceUpdate() {
  auto& state = Current();
  if (state.source.empty()) {
    Log::Warning("No remote settings source is set; remote settings stay empty");
    return;
  }
  if (!IsWebAddress(state.source)) {
    FetchFile(state.source, state.generation);
  } else if (!state.web) {
    Log::Error("Remote settings address " + state.source + " needs a web client; values unchanged");
  } else {
    FetchWeb(state.source, *state.web, state.generation);
  }
}

Event<>& RemoteSettings::updated() {
  static Event<> event;
  return event;
}

bool RemoteSettings::Apply(const std::string& answer, const std::string& origin) {
  // Parsed in full before anything is stored, so a malformed answer cannot leave a half-updated
  // set.
  auto parsed = ParseFlatObject(answer, false);
  if (!parsed.ok) {
    Log::Error("Remote settings from " + origin + " are malformed and were ignored: " + parsed.error);
    return false;
  }
  // Replaces the whole set: a key missing from the new answer goes back to the caller's default.
  // Listeners run afterwards and so read the new values.
  Current().values = std::move(parsed.values);
  Log::Info("Remote settings: " + std::to_string(Current().values.size()) + " values from " + origin);
  updated().Invoke();
  return true;
}

std::string RemoteSettings::GetString(const std::string& key, const std::string& defaultValue) {
  return Get<std::string>(key, defaultValue, FlatString);
}
int RemoteSettings::GetInt(const std::string& key, int defaultValue) { return Get<int>(key, defaultValue, FlatInt); }
float RemoteSettings::GetFloat(const std::string& key, float defaultValue) {
  return Get<float>(key, defaultValue, FlatFloat);
}
bool RemoteSettings::GetBool(const std::string& key, bool defaultValue) {
  return Get<bool>(key, defaultValue, FlatBool);
}
bool RemoteSettings::HasKey(const std::string& key) { return Current().values.count(key) != 0; }

std::vector<std::string> RemoteSettings::GetKeys() {
  std::vector<std::string> keys;
  for (const auto& entry : Current().values) keys.push_back(entry.first);
  return keys;
}

int RemoteSettings::GetCount() { return static_cast<int>(Current().values.size()); }

void RemoteSettings::Reset() {
  auto& state = Current();
  state.source.clear();
  state.web = nullptr;
  state.values.clear();
  // Counted up rather than zeroed, so that answers still on their way no longer match.
  ++state.generation;
  updated().RemoveAllListeners();
}

}  // namespace kestrova
