/*
 * Works out where the game's files live, trying an override first, then an environment variable,
 * then a default for each of the three folders. The overrides share one record, and each public
 * method holds its mutex for the whole call. Paths are worked out afresh at each call, so a setter
 * takes effect on the next one; only the persistent data folder is also created here.
 */
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "platform/device/application.h"
#include "platform/device/files.h"
#include "platform/log.h"

namespace kestrova {

namespace {

struct Overrides {
  std::mutex mutex;
  std::string persistent;
  std::string data;
  std::string config;
  // Stays false after a failed attempt, so the next persistentDataPath() tries again.
  bool persistentMade = false;
};

Overrides& State() {
  static Overrides state;
  return state;
}

// An unset variable and an empty one both come back empty, so callers treat them alike.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// $XDG_<kind>_HOME/kestrova, else ~/<fallback>/kestrova.
std::string XdgFolder(const char* variable, const char* fallback) {
  std::string base = Env(variable);
  if (base.empty() || base.front() != '/') {  // relative XDG values are to be ignored
    std::string home = Env("HOME");
    // With HOME unset too, the data folder becomes /tmp/.local/share/kestrova.
    if (home.empty()) home = "/tmp";
    base = home + "/" + fallback;
  }
  return base + "/kestrova";
}

std::string ExecutableDir() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

}  // namespace

std::string Application::persistentDataPath() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  std::string path = !s.persistent.empty() ? s.persistent : Env("KESTROVA_PROFILE_DIR");
  if (path.empty()) path = XdgFolder("XDG_DATA_HOME", ".local/share");
  if (!s.persistentMade) {
    if (auto made = Files::CreateDirectories(path); !made)
      Log::Error("Cannot create the data folder " + path + ": " + made.error);
    else
      s.persistentMade = true;
  }
  // Returned even when creation failed; the logged error is the only sign of it here.
  return path;
}

void Application::SetPersistentDataPath(const std::string& dir) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.persistent = dir;
  // The new folder may not exist yet, so the next persistentDataPath() has to create it.
  s.persistentMade = false;
}

std::string Application::dataPath() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  if (!s.data.empty()) return s.data;
  if (std::string env = Env("KESTROVA_DATA_DIR"); !env.empty()) return env;
  // An installed program (or one unpacked under another root) uses the data beside it, even
  // on a machine that also holds the source tree it was built from.
  const std::string installed = ExecutableDir() + "/" KESTROVA_DATA_FROM_PROGRAM;
  std::error_code ec;
  // With an error code, is_directory answers false for a missing path instead of throwing.
  if (std::filesystem::is_directory(installed, ec)) return installed;
#ifdef KESTROVA_SOURCE_DATA_DIR
  if (std::filesystem::is_directory(KESTROVA_SOURCE_DATA_DIR, ec)) return KESTROVA_SOURCE_DATA_DIR;
#endif
  return installed;
}

void Application::SetDataPath(const std::string& dir) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.data = dir;
}

std::string Application::configPath() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  if (!s.config.empty()) return s.config;
  if (std::string env = Env("KESTROVA_CONFIG_DIR"); !env.empty()) return env;
  return XdgFolder("XDG_CONFIG_HOME", ".config");
}

void Application::SetConfigPath(const std::string& dir) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.config = dir;
}

}  // namespace kestrova
