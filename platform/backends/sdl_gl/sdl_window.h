#pragma once
// The game window: SDL2 with an OpenGL 3.3 core context. It pumps the window's events once a
// frame and hands them to whoever reads input; it handles quitting, resizing, minimising and
// the fullscreen toggle itself.

#include <SDL2/SDL.h>

#include <memory>
#include <string>
#include <vector>

namespace kestrova {

struct WindowOptions {
  std::string title = "Kestrova";
  int width = 1280, height = 720;
  bool fullscreen = false;
  bool vsync = true;
  bool hidden = false;  // tests draw without showing anything
};

class SdlWindow {
 public:
  // Null (with a logged reason) when there is no display or no GL 3.3 context.
  static std::unique_ptr<SdlWindow> Open(const WindowOptions& options);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Reads every pending event; `events()` holds them until the next call.
  void PumpEvents();
  const std::vector<SDL_Event>& events() const { return events_; }
  // Forgets the pumped events once a frame has taken them, so that further frames run before
  // the next pump (a catch-up) do not take them again.
  void ClearEvents() { events_.clear(); }

  bool quitRequested() const { return quit_; }
  void RequestQuit() { quit_ = true; }
  bool minimized() const { return minimized_; }
  bool fullscreen() const { return fullscreen_; }
  void SetFullscreen(bool on);
  // Waits for the display's refresh at each swap (when the options allowed it) or not.
  void SetVsync(bool on);

  // Size of the GL drawable in pixels (differs from the window's on high-density screens).
  int drawableWidth() const { return drawableWidth_; }
  int drawableHeight() const { return drawableHeight_; }
  void Swap();

  SDL_Window* handle() const { return window_; }
  SDL_GLContext context() const { return context_; }

 private:
  SdlWindow() = default;
  void UpdateDrawableSize();

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  std::vector<SDL_Event> events_;
  bool quit_ = false;
  bool minimized_ = false;
  bool fullscreen_ = false;
  bool vsyncAllowed_ = true;
  bool vsync_ = true;
  int drawableWidth_ = 0, drawableHeight_ = 0;
};

// True when a window can be opened here (an X11 or Wayland display is named).
bool DisplayAvailable();

}  // namespace kestrova
