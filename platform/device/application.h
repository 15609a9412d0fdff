#pragma once
// Where the game keeps and finds its files, and handing a web address to the desktop.
//
// Persistent data folder, first match wins: SetPersistentDataPath (the `--profile DIR`
// option), env KESTROVA_PROFILE_DIR, $XDG_DATA_HOME/kestrova, ~/.local/share/kestrova.
// Packaged resources: SetDataPath (`--data DIR`), env KESTROVA_DATA_DIR, the installed data
// beside the program when it exists (<exe dir>/../share/games/kestrova/data for /usr/games),
// the source tree's data/ when it exists.
// Config folder (user settings override): SetConfigPath, env KESTROVA_CONFIG_DIR,
// $XDG_CONFIG_HOME/kestrova, ~/.config/kestrova.
// The folders are created on first use of persistentDataPath(); the others are only read.

#include <functional>
#include <string>
#include <vector>

namespace kestrova {

class Application {
 public:
  static std::string persistentDataPath();
  static void SetPersistentDataPath(const std::string& dir);  // empty restores the default
  static std::string dataPath();
  static void SetDataPath(const std::string& dir);
  static std::string configPath();
  static void SetConfigPath(const std::string& dir);

  // Opens an http or https address in the desktop's browser with `xdg-open`, started
  // without a shell. Refuses (logs, returns false) any other scheme, spaces, control
  // characters and quotes. While an OpenUrlCapture exists the address is recorded instead.
  static bool OpenURL(const std::string& url);
  // The check OpenURL applies.
  static bool IsOpenableUrl(const std::string& url);

  // Frames per second the desktop loop paces itself to; -1 runs as fast as the display allows.
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);
};

// Whether the display may dim and sleep while the game runs.
enum class SleepTimeout { NeverSleep = -1, SystemSetting = -2 };

class Screen {
 public:
  static SleepTimeout sleepTimeout();
  static void SetSleepTimeout(SleepTimeout timeout);
};

// Records the addresses OpenURL accepts instead of starting a browser (tests).
class OpenUrlCapture {
 public:
  OpenUrlCapture();
  ~OpenUrlCapture();
  OpenUrlCapture(const OpenUrlCapture&) = delete;
  OpenUrlCapture& operator=(const OpenUrlCapture&) = delete;
  std::vector<std::string> urls() const;
};

}  // namespace kestrova
