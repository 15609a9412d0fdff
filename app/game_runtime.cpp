#include "app/game_runtime.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "app/console_commands.h"
#include "game/core/developer_console.h"
#include "game/debug/debug_options.h"
#include "game/helpers/script_player.h"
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

namespace kestrova {

namespace {
constexpr float kHeadlessFrame = 1.0f / 60.0f;
// Steps a fixed-frame window runs for one frame it draws, at most (a stall is not made up).
constexpr int kMostCatchUpSteps = 5;
}  // namespace

// Everything the window build adds to the engine.
struct WindowFrontEnd {
  std::unique_ptr<SdlWindow> window;
  std::unique_ptr<GlRenderer> renderer;
  std::unique_ptr<SdlInput> input;
  std::unique_ptr<UiRenderer> ui;
  std::unique_ptr<ConsolePanel> panel;
  SdlAudioOutput speakers;
};

namespace {
std::unique_ptr<WindowFrontEnd> OpenWindow(const RunOptions& o, Engine& engine, Console& console, bool& showStats) {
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
  if (UiRenderer* ui = fe->ui.get()) fe->renderer->SetInterfaceDrawer([ui](int w, int h) { return ui->Draw(w, h); });
  fe->panel = std::make_unique<ConsolePanel>(*fe->window, console);
  ConsolePanel* panel = fe->panel.get();
  GlRenderer* renderer = fe->renderer.get();
  // The log and the developer entries are for engineers: players never get the console.
  panel->SetOpenAllowed([] { return DebugOptions::IsDeveloperMode(); });
  fe->input->SetEventFilter([panel](const SDL_Event& e) { return panel->HandleEvent(e); });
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
}  // namespace

GameRuntime::GameRuntime(const RunOptions& o) : options_(o) {
  Random::InitState(o.seed);
  if (!o.dataDir.empty()) Application::SetDataPath(o.dataDir);
  if (!o.profileDir.empty()) Application::SetPersistentDataPath(o.profileDir);
  // Halves of writes that a kill interrupted are litter: the files they were for are whole.
  if (int stale = Files::RemoveStaleTemporaries(Application::persistentDataPath()); stale > 0)
    Log::Info("Removed " + std::to_string(stale) + " temporary file(s) left by an interrupted run");

  headless_ = o.headless;
  if (!headless_ && !DisplayAvailable()) {
    Log::Warning("No display found: running headless");
    headless_ = true;
  }

  // The player's remembered values live in the profile folder; a damaged file is set aside
  // by the store itself, so the game always has one to write to.
  preferences_ = SqlitePreferenceStore::OpenDefault();
  installedPreferences_ = std::make_unique<ScopedPreferenceStore>(preferences_.get());

  engine_ = std::make_unique<Engine>();
  physics_ = std::make_unique<PhysicsWorld>(*engine_);
  audio_ = std::make_unique<AudioSystem>();
  engine_->AddSystem(audio_.get());
  console_ = std::make_unique<Console>();
  RegisterBuiltInCommands(*console_, {[this] { stop_ = true; },
                                      [this](const std::string& path) {
                                        if (renderer_) renderer_->CaptureScreenshot(path);
                                      },
                                      &showStats_});
  // The developer switches join the console in developer mode, as the game manager does at
  // creation in the full game.
  DebugOptions::Current();
  DebugOptions::SetSessionDeveloperMode(o.developer);
  if (DebugOptions::IsDeveloperMode()) DeveloperConsole::Start();

  if (!headless_) {
    window_ = OpenWindow(o, *engine_, *console_, showStats_);
    if (!window_) {
      Log::Warning("The window could not be opened: running headless");
      headless_ = true;
    }
  }
  if (headless_ && o.script.empty() && !o.frames && !o.seconds)
    Log::Info("A headless game has no player: it waits for a --script, --seconds or --frames (Ctrl+C stops it)");
  if (headless_) {
    Input::Get().SetScreen(o.width, o.height);
    if (o.countDraws) {
      recorder_ = std::make_unique<HeadlessRenderer>();
      engine_->AddSystem(recorder_.get());
      renderer_ = recorder_.get();
      Log::Info("Headless run: drawing is planned and counted, sound is silent");
    } else {
      Log::Info("Headless run: nothing is drawn, sound is silent");
    }
  } else {
    renderer_ = window_->renderer.get();
    if (!audio_->AttachOutput(&window_->speakers)) Log::Info("Sound is headless: it keeps time but plays nothing");
  }
}

GameRuntime::~GameRuntime() {
  if (scriptInput_) engine_->RemoveSystem(scriptInput_.get());
  audio_->DetachOutput();
  if (recorder_) engine_->RemoveSystem(recorder_.get());
  if (window_) {
    engine_->RemoveSystem(window_->renderer.get());
    engine_->RemoveSystem(window_->input.get());
  }
}

bool GameRuntime::Finished(long frame) const {
  if (stop_) return true;
  if (window_ && window_->window->quitRequested()) return true;
  if (options_.frames) return frame >= *options_.frames;
  if (options_.seconds) return Time::time() >= *options_.seconds;
  return false;
}

void GameRuntime::LoadScript() {
  if (options_.script.empty()) return;
  ScriptParse parsed = kestrova::LoadScript(options_.script);
  if (!parsed.error.empty()) {
    scriptError_ = parsed.error;
    return;
  }
  // Added after the window's input, so the script's fingers and keys are the frame's input.
  scriptInput_ = std::make_unique<ScriptedInput>();
  scriptInput_->SetScreen(options_.width, options_.height);
  engine_->AddSystem(scriptInput_.get());
  script_ = std::make_unique<ScriptPlayer>(std::move(parsed.steps), *scriptInput_, console_.get());
}

bool GameRuntime::StartScript() {
  if (script_ || !scriptError_.empty()) return scriptError_.empty();
  LoadScript();
  if (!scriptError_.empty()) Log::Error("Script not played: " + scriptError_);
  return scriptError_.empty();
}

void GameRuntime::AdvanceScript() {
  if (script_) script_->Advance();
}

int GameRuntime::ScriptExitCode() const {
  if (!scriptError_.empty()) return 2;
  return script_ && script_->state() == ScriptPlayer::State::Failed ? 1 : 0;
}

int GameRuntime::Run(const std::function<void(long frame)>& afterFrame) {
  if (!StartScript()) return 2;
  long frame = 0;
  auto last = std::chrono::steady_clock::now();
  while (!Finished(frame)) {
    if (window_) {
      window_->window->PumpEvents();
      if (window_->window->minimized()) {
        // Minimised: no frames, and the clocks do not see the time away.
        SDL_Delay(50);
        last = std::chrono::steady_clock::now();
        continue;
      }
      if (Screen::sleepTimeout() == SleepTimeout::NeverSleep)
        SDL_DisableScreenSaver();
      else
        SDL_EnableScreenSaver();
      // Fixed frames are paced to the physics steps; the display's refresh would round them up.
      window_->window->SetVsync(!Time::fixedFrames());
      double period = Application::targetFrameRate() > 0 ? 1.0 / Application::targetFrameRate() : 0;
      if (Time::fixedFrames()) period = std::max(period, static_cast<double>(Time::fixedDeltaTime()));
      if (period > 0) std::this_thread::sleep_until(last + std::chrono::duration<double>(period));
    }
    auto now = std::chrono::steady_clock::now();
    const float wall = std::min(std::chrono::duration<float>(now - last).count(), 0.1f);
    float dt = Time::fixedFrames() ? Time::fixedDeltaTime() : headless_ ? kHeadlessFrame : wall;
    last = now;
    // The frame after the script's last step still runs, so that its screenshot is drawn.
    const bool scriptDone = script_ && script_->Advance() != ScriptPlayer::State::Running;
    if (Time::fixedFrames()) {
      // A window slower than the steps catches up with frames that are run but not drawn, so
      // the race keeps real time; the console's fast-forward runs that many steps a frame.
      int steps = 1;
      if (window_) {
        owedSeconds_ += wall;
        steps = std::clamp(static_cast<int>(owedSeconds_ / dt), 1, kMostCatchUpSteps);
        owedSeconds_ = std::max(0.0f, owedSeconds_ - steps * dt);
      }
      steps *= std::max(1, static_cast<int>(std::lround(Time::timeScale())));
      for (int i = 1; i < steps; ++i) {
        engine_->Tick(dt, false);
        if (window_) window_->window->ClearEvents();
      }
    } else {
      owedSeconds_ = 0;
    }
    engine_->Tick(dt);
    ++frame;
    if (afterFrame) afterFrame(frame);
    if (scriptDone) break;
  }
  int shot = SaveFinalScreenshot();
  if (script_ && script_->state() == ScriptPlayer::State::Failed) return 1;
  if (script_ && script_->state() == ScriptPlayer::State::Passed) Log::Info("Script played to its end");
  return shot;
}

// The loop cannot know in advance which frame is its last (a window frame lasts what it
// lasts), so the final state is drawn once more and that picture is saved.
int GameRuntime::SaveFinalScreenshot() {
  const std::string& path = options_.screenshot;
  if (path.empty()) return 0;
  if (!renderer_) {
    Log::Error("Screenshot not saved, a headless run draws no picture: " + path);
    return 1;
  }
  bool saved = false;
  renderer_->CaptureScreenshot(path, [&saved](bool ok) { saved = ok; });
  renderer_->Draw();
  renderer_->EndFrame();
  if (!saved) {
    Log::Error("Screenshot not saved: " + path);
    return 1;
  }
  return 0;
}

}  // namespace kestrova
