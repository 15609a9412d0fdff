#pragma once
// What every subcommand that runs the game needs: the data and profile folders, the seed,
// the player's preference store, the engine with physics and sound, the developer console,
// the window front end (SDL window, GL renderer, input, interface, console panel) or the
// headless one (fixed frame time, silent sound, no drawing unless asked to count it), and the
// frame loop with its stop conditions and the screenshot of the last frame.
//
//   GameRuntime runtime(options);
//   ...register and load scenes on runtime.engine()...
//   return runtime.Run();

#include <functional>
#include <memory>

#include "app/command_line.h"

namespace kestrova {

class AudioSystem;
class ScriptPlayer;
class ScriptedInput;
class Console;
class Engine;
class HeadlessRenderer;
class PhysicsWorld;
class Renderer;
class SqlitePreferenceStore;
class ScopedPreferenceStore;
struct WindowFrontEnd;

class GameRuntime {
 public:
  explicit GameRuntime(const RunOptions& options);
  ~GameRuntime();
  GameRuntime(const GameRuntime&) = delete;
  GameRuntime& operator=(const GameRuntime&) = delete;

  const RunOptions& options() const { return options_; }
  Engine& engine() { return *engine_; }
  PhysicsWorld& physics() { return *physics_; }
  AudioSystem& audio() { return *audio_; }
  Console& console() { return *console_; }
  // True without a window (asked for, no display, or the window failed to open).
  bool headless() const { return headless_; }
  // The renderer of the run; null in a headless run that does not count its drawing.
  Renderer* renderer() { return renderer_; }

  // Ends the loop after the current frame.
  void RequestStop() { stop_ = true; }

  // Runs frames until --frames or --seconds is reached, the window is closed, "quit" is
  // entered, the --script has played out or RequestStop() is called; `afterFrame` runs after
  // every frame. Then saves the --screenshot of the final frame. Answers 0; 1 when the
  // screenshot could not be saved or a check of the script failed; 2 for a script it cannot read.
  int Run(const std::function<void(long frame)>& afterFrame = {});

  // For a loop of the caller's own: loads the --script (false, with the error logged, when it
  // cannot be read), then plays what each frame allows, before the frame's Tick. A failed
  // check makes ScriptExitCode() 1.
  bool StartScript();
  void AdvanceScript();
  int ScriptExitCode() const;

 private:
  bool Finished(long frame) const;
  void LoadScript();
  int SaveFinalScreenshot();

  RunOptions options_;
  bool headless_ = false;
  bool stop_ = false;
  bool showStats_ = false;
  float owedSeconds_ = 0;  // wall time a fixed-frame window has not yet run steps for
  std::unique_ptr<SqlitePreferenceStore> preferences_;
  std::unique_ptr<ScopedPreferenceStore> installedPreferences_;
  // Before the engine, so that it outlives the objects (a scripted driver) that hold it.
  std::unique_ptr<ScriptedInput> scriptInput_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<AudioSystem> audio_;
  std::unique_ptr<Console> console_;
  std::unique_ptr<WindowFrontEnd> window_;
  std::unique_ptr<HeadlessRenderer> recorder_;
  Renderer* renderer_ = nullptr;
  std::unique_ptr<ScriptPlayer> script_;
  std::string scriptError_;
};

}  // namespace kestrova
