#pragma once
// The developer console drawn with Dear ImGui: the log and command output, an input line with
// history (up/down) and completion (tab), opened and closed by the back-quote key or F1 when
// opening is allowed (developer mode). A small corner readout of frame time and draw calls can
// be shown with it.

#include <SDL2/SDL.h>

#include <functional>
#include <string>

#include "platform/console.h"

struct ImGuiInputTextCallbackData;

namespace kestrova {

class SdlWindow;

class ConsolePanel {
 public:
  ConsolePanel(SdlWindow& window, Console& console);
  ~ConsolePanel();
  ConsolePanel(const ConsolePanel&) = delete;
  ConsolePanel& operator=(const ConsolePanel&) = delete;

  // True when the event is the panel's (the toggle key, or typing while it is open).
  bool HandleEvent(const SDL_Event& event);
  // Draws into the current framebuffer; returns the draw calls it made.
  int Draw(int width, int height);

  // Asked at each toggle key; without it, or when it answers false, the panel stays closed
  // and the key is the game's.
  void SetOpenAllowed(std::function<bool()> allowed) { openAllowed_ = std::move(allowed); }

  // Text of the corner readout; empty hides it.
  void SetReadout(std::function<std::string()> readout) { readout_ = std::move(readout); }

 private:
  static int OnInputEvent(ImGuiInputTextCallbackData* data);
  void DrawConsole(int width, int height);

  Console& console_;
  std::function<bool()> openAllowed_;
  std::function<std::string()> readout_;
  char line_[512] = {};
  bool scrollToEnd_ = false;
  bool focusInput_ = false;
};

}  // namespace kestrova
