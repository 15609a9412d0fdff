/*
 * Runs the sandbox scene from set-up to shutdown, in a window or headless. Paths and preferences
 * come first, then the engine with physics, sound and console, then either the window front end or
 * a recording renderer, and last the scenes. The loop pumps events, passes on screenshot requests,
 * picks a frame time and ticks the engine until a stop condition holds. Console commands reach the
 * loop through locals that they capture by reference. The engine and sound system are given plain
 * pointers to parts owned here, so the shutdown order matters.
 */
#include "app/game_runner.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "app/console_commands.h"
#include "game/core/developer_console.h"
#include "game/debug/debug_options.h"
#include "game/scenes/sandbox/sandbox_scene.h"
#include "game/scenes/track/track_scenes.h"
#include "platform/audio.h"
#include "platform/backends/sdl_gl/console_panel.h"
#include "platform/backends/sdl_gl/gl_renderer.h"
#include "platform/backends/sdl_gl/sdl_audio_output.h"
#include "platform/backends/sdl_gl/sdl_input.h"
#include "platform/backends/sdl_gl/sdl_window.h"
#include "platform/backends/sdl_gl/ui_renderer.h"
#include "platform/backends/sqlite/sqlite_preference_store.h"
#include "platform/console.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "platform/scheduling.h"
#include "platform/vehicle.h"

namespace kestrova {

namespace {
// Headless frames use this step whatever the real time spent, so 60 frames make one second of
// unscaled time however fast the machine is.
constexpr float kHeadlessFrame = 1.0f / 60.0f;

// Everything the window build adds to the engine; null members when that part is missing.
struct WindowFrontEnd {
  // Members are destroyed from the last to the first, so the window has to stay on top: the
  // renderer, input and panel are all built on it.
  std::unique_ptr<SdlWindow> window;
  std::unique_ptr<GlRenderer> renderer;
  std::unique_ptr<SdlInput> input;
  std::unique_ptr<UiRenderer> ui;
  std::unique_ptr<ConsolePanel> panel;
};

// Builds the parts in the order they depend on each other and joins them with callbacks. Null
// means the window did not open; that is found out before anything is added to the engine, so the
// caller can go on headless with the same engine.
std::unique_ptr<WindowFrontEnd> OpenWindow(const AppOptions& o, Engine& engine, Console& console, bool& showStats) {
  WindowOptions wo;
  wo.width = o.width;
  wo.height = o.height;
  wo.fullscreen = o.fullscreen;
  wo.vsync = o.vsync;
  auto fe = std::make_unique<WindowFrontEnd>();
  fe->window = SdlWindow::Open(wo);
  if (!fe->window) return nullptr;
  fe->renderer = std::make_unique<GlRenderer>(*fe->window);
  engine.AddSystem(fe->renderer.get());
  std::string mapping = Application::configPath() + "/input.json";
  fe->input = std::make_unique<SdlInput>(*fe->window, InputMapping::Load(mapping));
  engine.AddSystem(fe->input.get());
  fe->ui = UiRenderer::Create(fe->renderer->resources());
  // The interface is optional: without it no drawer is set and the rest of the front end still
  // works.
  if (UiRenderer* ui = fe->ui.get()) fe->renderer->SetInterfaceDrawer([ui](int w, int h) { return ui->Draw(w, h); });
  fe->panel = std::make_unique<ConsolePanel>(*fe->window, console);
  ConsolePanel* panel = fe->panel.get();
  GlRenderer* renderer = fe->renderer.get();
  fe->input->SetEventFilter([panel](const SDL_Event& e) { return panel->HandleEvent(e); });
  // Called later, long after this function has returned, so showStats must be the caller's
  // variable and outlive the panel. Reading it on each call lets the console's "stats" entry take
  // effect without setting the readout again.
  panel->SetReadout([renderer, &showStats] {
    if (!showStats) return std::string();
    const RenderStats& s = renderer->stats();
    char text[160];
    std::snprintf(text, sizeof text, "%.1f ms  %d draws (%d interface, %d shadow)  %d cameras",
                  Time::smoothDeltaTime() * 1000, s.drawCalls, s.uiDrawCalls, s.shadowDrawCalls, s.cameras);
    return std::string(text);
  });
  fe->renderer->SetOverlayDrawer([panel](int w, int h) { return panel->Draw(w, h); });
  return fe;
}

void LogFinalPosition() {
  CarController* car = VehicleSettings::Get().activePlayerVehicle.get();
  if (!car) return;
  Vector3 p = car->transform().position();
  char text[128];
  std::snprintf(text, sizeof text, "Sandbox car final position: (%.3f, %.3f, %.3f)", p.x, p.y, p.z);
  Log::Info(text);
}
}  // namespace

int RunGame(const AppOptions& o) {
  Random::InitState(o.seed);
  if (!o.dataDir.empty()) Application::SetDataPath(o.dataDir);
  // Has to precede the opening of the preference store below, which lives in this folder.
  if (!o.profileDir.empty()) Application::SetPersistentDataPath(o.profileDir);

  // A copy, because two fallbacks can still switch it on: no display, or a window that fails to
  // open.
  bool headless = o.headless;
  if (!headless && !DisplayAvailable()) {
    Log::Warning("No display found: running headless");
    headless = true;
  }

  // The player's remembered values live in the profile folder; a damaged file is set aside
  // by the store itself, so the game always has one to write to.
  std::unique_ptr<SqlitePreferenceStore> preferences = SqlitePreferenceStore::OpenDefault();
  ScopedPreferenceStore installedPreferences(preferences.get());

  Engine engine;
  PhysicsWorld physics(engine);
  AudioSystem audio;
  engine.AddSystem(&audio);
  Console console;
  bool quit = false, showStats = false;
  std::string pendingShot;
  RegisterBuiltInCommands(
      console, {[&quit] { quit = true; }, [&pendingShot](const std::string& p) { pendingShot = p; }, &showStats});
  // The developer switches join the console in developer mode, as the game manager does at
  // creation in the full game.
  DebugOptions::Current();
  if (DebugOptions::IsDeveloperMode()) DeveloperConsole::Start();

  std::unique_ptr<WindowFrontEnd> fe;
  if (!headless) {
    fe = OpenWindow(o, engine, console, showStats);
    if (!fe) {
      Log::Warning("The window could not be opened: running headless");
      headless = true;
    }
  }
  std::unique_ptr<HeadlessRenderer> recorder;
  SdlAudioOutput speakers;
  if (headless) {
    recorder = std::make_unique<HeadlessRenderer>();
    engine.AddSystem(recorder.get());
    Input::Get().SetScreen(o.width, o.height);
    Log::Info("Headless run: drawing is recorded, sound is silent");
  } else if (!audio.AttachOutput(&speakers)) {
    Log::Info("Sound is headless: it keeps time but plays nothing");
  }
  // Exactly one of the two exists here: a failed window has set headless, which creates the
  // recorder, and otherwise fe is not null.
  Renderer& renderer = recorder ? static_cast<Renderer&>(*recorder) : *fe->renderer;

  RegisterTrackScenes(engine, Application::dataPath());
  SandboxOptions sandbox;
  // A headless run has no window input to steer with, so the car drives itself.
  sandbox.autopilot = headless;
  sandbox.trackScene = "Race_Circuit";
  RegisterSandboxScene(engine.scenes(), sandbox);
  LoadSandbox(engine.scenes(), sandbox);

  long frame = 0;
  auto last = std::chrono::steady_clock::now();
  // Tested before each frame: with --frames 3 the frames counted 0, 1 and 2 run, and the loop ends
  // at 3.
  auto finished = [&] {
    if (o.frames) return frame >= *o.frames;
    if (o.seconds) return Time::time() >= *o.seconds;
    return false;
  };
  while (!quit && !finished() && !(fe && fe->window->quitRequested())) {
    if (fe) {
      fe->window->PumpEvents();
      if (fe->window->minimized()) {
        // Minimised: no frames, and the clocks do not see the time away.
        SDL_Delay(50);
        last = std::chrono::steady_clock::now();
        // Goes back through the loop's condition, so closing a minimised window still ends the
        // run.
        continue;
      }
    }
    // A capture has to be requested before the tick that draws it, so the last frame is foreseen
    // here: with --frames 3 this is true when frame is 2. For --seconds the length of the coming
    // frame is added; headless it is known, while a window takes the previous frame's as an
    // estimate.
    bool lastFrame =
        (o.frames && frame + 1 >= *o.frames) ||
        (o.seconds && Time::time() + (headless ? kHeadlessFrame : Time::unscaledDeltaTime()) >= *o.seconds);
    if (lastFrame && !o.screenshot.empty()) renderer.CaptureScreenshot(o.screenshot);
    // The path was left by the console's screenshot command. Clearing it makes one command save
    // one picture; a second command entered before this point replaces the first path.
    if (!pendingShot.empty()) {
      renderer.CaptureScreenshot(pendingShot);
      pendingShot.clear();
    }
    if (fe) {
      if (Screen::sleepTimeout() == SleepTimeout::NeverSleep)
        SDL_DisableScreenSaver();
      else
        SDL_EnableScreenSaver();
      if (int fps = Application::targetFrameRate(); fps > 0) {
        // Counted from the start of the previous frame, so the work already done is part of the
        // wait: at 30 fps the next frame is due 33.3 ms after the last one began. A rate of 0 or
        // less means no wait.
        auto due = last + std::chrono::duration<double>(1.0 / fps);
        std::this_thread::sleep_until(due);
      }
    }
    auto now = std::chrono::steady_clock::now();
    // The cap keeps a stall from becoming one huge step: after a 2 s hang the game moves on by
    // only 0.1 s. The clock is read after the wait above, so the wait counts towards the frame.
    float dt = headless ? kHeadlessFrame : std::min(std::chrono::duration<float>(now - last).count(), 0.1f);
    last = now;
    engine.Tick(dt);
    ++frame;
  }
  LogFinalPosition();
  // The speakers are declared after the sound system and so destroyed before it; detaching keeps
  // it from being left with a pointer to a dead output.
  audio.DetachOutput();
  // The recorder and the front end are also destroyed before the engine, which holds them by plain
  // pointer, so they are taken out while they still exist.
  if (recorder) engine.RemoveSystem(recorder.get());
  if (fe) {
    engine.RemoveSystem(fe->renderer.get());
    engine.RemoveSystem(fe->input.get());
  }
  return 0;
}

}  // namespace kestrova
