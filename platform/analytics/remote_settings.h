#pragma once
// Remote settings: values by key pushed by the game's operators. The source is named by the
// setting "remoteSettingsUrl" (data/settings.json): an http(s) address fetched through the
// web client, or a file path (relative paths are packaged resources). The answer is one JSON
// object whose members are strings, numbers or booleans. A missing, unreadable or malformed
// answer is logged and the previous values stay; a good one replaces them all and raises
// `updated` (on the main thread).

#include <string>
#include <vector>

#include "platform/engine/event.h"

namespace kestrova {

class WebClient;

class RemoteSettings {
 public:
  // Fetches from `source` now and on every ForceUpdate. `web` (not owned) serves http(s)
  // sources; without one they are refused with a logged error.
  static void Start(const std::string& source, WebClient* web);
  // Start with the setting "remoteSettingsUrl".
  static void StartFromSettings(WebClient* web);
  static void ForceUpdate();

  static Event<>& updated();

  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static int GetInt(const std::string& key, int defaultValue = 0);
  static float GetFloat(const std::string& key, float defaultValue = 0.0f);
  static bool GetBool(const std::string& key, bool defaultValue = false);
  static bool HasKey(const std::string& key);
  static std::vector<std::string> GetKeys();  // sorted
  static int GetCount();

  // Takes one answer (JSON text) from `origin` (used in log lines). Returns false, logs and
  // keeps the previous values when it is not a JSON object of plain values.
  static bool Apply(const std::string& answer, const std::string& origin);
  // Forgets values, source and listeners (tests).
  static void Reset();
};

}  // namespace kestrova
