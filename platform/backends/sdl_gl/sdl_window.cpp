/*
 * Opens one SDL window with its GL context and keeps the state the frame loop asks for: pumped
 * events, quit and minimised flags, fullscreen, vsync and drawable size. Open builds everything in
 * a fixed order, since each step needs the one before, and returns null if a step fails. After
 * that PumpEvents drives the changes: it updates the flags, toggles fullscreen and refreshes the
 * drawable size while it collects events for the readers of input.
 */
#include "platform/backends/sdl_gl/sdl_window.h"

#include <algorithm>
#include <cstdlib>

#include "platform/log.h"

namespace kestrova {

// Looks only at the environment and contacts no display server, so Open can still fail after a
// true. A variable that is set but empty counts as absent.
bool DisplayAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

std::unique_ptr<SdlWindow> SdlWindow::Open(const WindowOptions& options) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::Warning(std::string("No window: ") + SDL_GetError());
    return nullptr;
  }
  // These attributes shape the pixel format and the context, so they have to be set before the
  // window is created.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // The constructor is private, which std::make_unique could not reach.
  std::unique_ptr<SdlWindow> w(new SdlWindow());
  // A window larger than the display would hang over its edges, cutting the screens off.
  int width = options.width, height = options.height;
  SDL_Rect usable;
  // Width and height are limited separately, so the shape may change: 1280x720 on a usable area of
  // 1024x768 opens as 1024x720. If the bounds cannot be read, the requested size stands.
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    width = std::min(width, usable.w);
    height = std::min(height, usable.h);
  }
  w->window_ =
      SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!w->window_) {
    Log::Warning(std::string("No window: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    Log::Warning(std::string("No OpenGL 3.3 context: ") + SDL_GetError());
    return nullptr;  // the destructor closes the window
  }
  // The swap interval belongs to the current context, so this comes before setting it.
  SDL_GL_MakeCurrent(w->window_, w->context_);
  if (SDL_GL_SetSwapInterval(options.vsync ? 1 : 0) != 0 && options.vsync)
    Log::Warning(std::string("Vertical sync not available: ") + SDL_GetError());
  w->fullscreen_ = options.fullscreen;
  // The option is also the upper limit: SetVsync cannot turn vsync on later for a window opened
  // without it.
  w->vsyncAllowed_ = w->vsync_ = options.vsync;
  w->UpdateDrawableSize();
  return w;
}

SdlWindow::~SdlWindow() {
  // The context goes before the window it was made for. Either may be null when Open stopped
  // partway.
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlWindow::SetVsync(bool on) {
  on = on && vsyncAllowed_;
  if (on == vsync_) return;
  vsync_ = on;
  SDL_GL_SetSwapInterval(on ? 1 : 0);
}

void SdlWindow::PumpEvents() {
  events_.clear();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: quit_ = true; break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) minimized_ = true;
        if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
            e.window.event == SDL_WINDOWEVENT_MAXIMIZED)
          minimized_ = false;
        // SIZE_CHANGED follows resizes by the user and by the program alike, so the drawable size
        // stays current in both cases.
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateDrawableSize();
        break;
      case SDL_KEYDOWN:
        // Key repeats are ignored, or holding the key would flip the mode back and forth.
        if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) SetFullscreen(!fullscreen_);
        if (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT) && !e.key.repeat)
          SetFullscreen(!fullscreen_);
        break;
      default: break;
    }
    // Events handled above are passed on too, so readers of input also see the F11 press.
    events_.push_back(e);
  }
}

void SdlWindow::SetFullscreen(bool on) {
  // The flag changes only on success, so the next toggle starts from the mode the window is really
  // in.
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
  UpdateDrawableSize();
}

void SdlWindow::Swap() { SDL_GL_SwapWindow(window_); }

void SdlWindow::UpdateDrawableSize() { SDL_GL_GetDrawableSize(window_, &drawableWidth_, &drawableHeight_); }

}  // namespace kestrova
