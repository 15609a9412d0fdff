/*
 * Holds all settings in one merged map behind a mutex and serves typed reads from it. A getter
 * goes through Get to WithValues, which takes the lock, loads the files on first use and hands the
 * map to a Flat reader. LoadLocked rebuilds the map in rising priority: packaged file, user file,
 * overrides.
 */
#include "platform/settings/settings.h"

#include <mutex>

#include "platform/device/application.h"
#include "platform/device/files.h"
#include "platform/device/resources.h"
#include "platform/log.h"
#include "platform/settings/flat_json.h"

namespace kestrova {

namespace {

// `values` is the merged result that reads use; `overrides` is kept apart because every load
// clears and rebuilds `values`.
struct State {
  std::mutex mutex;
  bool loaded = false;
  FlatValues values;
  FlatValues overrides;  // Override() calls, kept across reloads
};

State& Current() {
  static State state;
  return state;
}

// Lays the file over `values`; a missing file is fine, a broken one is logged and skipped.
void LayFile(const std::string& path, FlatValues& values) {
  if (path.empty() || !Files::Exists(path)) return;
  auto file = Files::ReadAllText(path);
  if (!file) {
    Log::Error("Cannot read the settings file " + file.error);
    return;
  }
  auto parsed = ParseFlatObject(file.text, true);
  if (!parsed.ok) {
    Log::Error("The settings file " + path + " is not valid and is ignored: " + parsed.error);
    return;
  }
  // Replaces key by key: if the packaged file has "audio.volume" 1 and "audio.mute" false, and the
  // user file only "audio.volume" 0.5, the mute value stays.
  for (auto& [key, value] : parsed.values) values[key] = std::move(value);
}

// The caller must already hold the mutex.
void LoadLocked(State& state, const std::string& packaged, const std::string& user) {
  state.values.clear();
  LayFile(packaged, state.values);
  LayFile(user, state.values);
  for (const auto& [key, value] : state.overrides) state.values[key] = value;
  // Set even when a file was missing or broken, so reads do not retry the disk; Reload does.
  state.loaded = true;
}

// Runs `read` on the current values, loading the default files first if needed.
template <class F>
auto WithValues(F&& read) {
  auto& state = Current();
  // Held while `read` runs, and the mutex is not recursive, so `read` must not call back into
  // Settings.
  std::lock_guard lock(state.mutex);
  if (!state.loaded)
    LoadLocked(state, Resources::PathOf("settings.json"), Files::Join(Application::configPath(), "settings.json"));
  return read(state.values);
}

template <class T, class R>
T Get(const std::string& key, T defaultValue, R reader) {
  return WithValues([&](const FlatValues& values) {
    auto it = values.find(key);
    // A key that is present but does not convert also ends in the default, through the reader.
    return it == values.end() ? defaultValue : reader(it->second, defaultValue);
  });
}

}  // namespace

std::string Settings::GetString(const std::string& key, const std::string& defaultValue) {
  return Get<std::string>(key, defaultValue, FlatString);
}
int Settings::GetInt(const std::string& key, int defaultValue) { return Get<int>(key, defaultValue, FlatInt); }
float Settings::GetFloat(const std::string& key, float defaultValue) {
  return Get<float>(key, defaultValue, FlatFloat);
}
bool Settings::GetBool(const std::string& key, bool defaultValue) { return Get<bool>(key, defaultValue, FlatBool); }

// True for a stored key of whatever type, even where a typed getter would answer its default.
bool Settings::HasKey(const std::string& key) {
  return WithValues([&](const FlatValues& values) { return values.count(key) != 0; });
}

std::vector<std::string> Settings::Keys() {
  return WithValues([](const FlatValues& values) {
    std::vector<std::string> keys;
    for (const auto& entry : values) keys.push_back(entry.first);
    return keys;
  });
}

// Override values survive this, as LoadLocked lays them on again.
void Settings::Reload() {
  auto& state = Current();
  std::lock_guard lock(state.mutex);
  LoadLocked(state, Resources::PathOf("settings.json"), Files::Join(Application::configPath(), "settings.json"));
}

void Settings::LoadFrom(const std::string& packagedPath, const std::string& overridePath) {
  auto& state = Current();
  std::lock_guard lock(state.mutex);
  // Must come before LoadLocked, which would otherwise put the old overrides above the new files.
  state.overrides.clear();
  LoadLocked(state, packagedPath, overridePath);
}

void Settings::Override(const std::string& key, const std::string& value) {
  WithValues([](const FlatValues&) { return 0; });  // the files first, so the override sits above them
  auto& state = Current();
  std::lock_guard lock(state.mutex);
  // Kept in both maps: here for later reloads, in `values` for reads from now on. The value is
  // stored as text, so "8" reaches GetInt through the number parsing in FlatInt.
  state.overrides[key] = value;
  state.values[key] = value;
}

}  // namespace kestrova
