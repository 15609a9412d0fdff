#pragma once
// Settings come from the packaged "settings.json" (Application::dataPath()) with the user
// file <config folder>/settings.json laid over it key by key. Both are a JSON object of
// plain values, or of objects one level deep addressed as "group.key". A file that does not
// parse is logged with its path and position and its values are ignored (the other file's
// stay). Loaded once on first use; Reload re-reads both.

#include <string>
#include <vector>

namespace kestrova {

class Settings {
 public:
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static int GetInt(const std::string& key, int defaultValue = 0);
  static float GetFloat(const std::string& key, float defaultValue = 0.0f);
  static bool GetBool(const std::string& key, bool defaultValue = false);
  static bool HasKey(const std::string& key);
  static std::vector<std::string> Keys();

  // Re-reads the packaged file and the user override from the current folders.
  static void Reload();
  // Reads the two files given (either may be empty or missing) instead, and forgets the
  // Override values (tests, tools).
  static void LoadFrom(const std::string& packagedPath, const std::string& overridePath);
  // Sets one value in memory, above both files (tests, command-line options).
  static void Override(const std::string& key, const std::string& value);
};

}  // namespace kestrova
