#pragma once
// A hidden 1280x720 window with the GL renderer and the interface drawer, for window tests
// under the test X server. Open() answers false when the window cannot be made.

#include <memory>

#include "platform/backends/sdl_gl/gl_renderer.h"
#include "platform/backends/sdl_gl/sdl_window.h"
#include "platform/backends/sdl_gl/ui_renderer.h"

namespace kestrova::testing {

struct TestWindow {
  std::unique_ptr<SdlWindow> window;
  std::unique_ptr<GlRenderer> renderer;
  std::unique_ptr<UiRenderer> ui;

  bool Open(int width = 1280, int height = 720) {
    WindowOptions options;
    options.width = width;
    options.height = height;
    options.vsync = false;
    options.hidden = true;
    window = SdlWindow::Open(options);
    if (!window) return false;
    renderer = std::make_unique<GlRenderer>(*window);
    ui = UiRenderer::Create(renderer->resources());
    if (!ui) return false;
    renderer->SetInterfaceDrawer([drawer = ui.get()](int w, int h) { return drawer->Draw(w, h); });
    return true;
  }
  // The drawer first: it holds the renderer's resources.
  void Close() {
    ui.reset();
    renderer.reset();
    window.reset();
  }
};

}  // namespace kestrova::testing
