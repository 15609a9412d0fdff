#pragma once
// Scripted play: a session written as taps (by interface element name or screen position),
// keys, waits and checks, played frame by frame through scripted input so that it goes through
// the same hit tests and controls as a player's fingers. `kestrova --script FILE` and the
// scenario tests use it.
//
// Text form, one step a line ('#' starts a comment, "quoted" arguments may hold spaces):
//   wait 2.5                     game seconds
//   wait-scene Garage_Scene 30   until that scene is the active one (time-out in seconds of
//                                game time and wall time both)
//   wait-for ConfirmButton 10    until an active object of that name exists
//   tap ConfirmButton            a tap at the centre of that element ("CarScanPopup/ConfirmButton":
//                                the one under an object of that name)
//   tap 640 360                  a tap at a screen point (pixels, origin bottom left)
//   key Return | hold UpArrow 3  a key pressed once, or held for seconds
//   type "Alex"                  text typed into the focused field
//   check-scene Garage_Scene | check-exists Name | check-missing Name | check-text Name "text"
//   check-log "text"
//   screenshot shot.png | mark garage (logs the wall time since the script began) | quit
//   console "SetPlayerAsAI"      a developer console line (runs started with --dev)
//   person-driver | person-driver off   a person-like driver takes the keys in every race from
//                                       here on (game/helpers/person_driver.h), or stops
// JSON form: an array of one-key objects, {"tap": "ConfirmButton"}, {"wait": 2},
// {"tap": [640, 360]}, {"check-text": ["Title", "Welcome!"]}.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/log.h"
#include "platform/objects.h"

namespace kestrova {

class Console;
class PersonDriver;

struct ScriptStep {
  std::string command;
  std::vector<std::string> args;
  int line = 0;  // in the file, for messages
};

struct ScriptParse {
  std::vector<ScriptStep> steps;
  std::string error;  // empty when the whole script is understood
};

ScriptParse ParseScript(const std::string& text);
ScriptParse LoadScript(const std::string& path);

class ScriptPlayer {
 public:
  enum class State { Running, Passed, Failed };
  static constexpr float kDefaultTimeout = 60;

  // `console`, when given, runs the script's console lines.
  ScriptPlayer(std::vector<ScriptStep> steps, ScriptedInput& input, Console* console = nullptr);
  ~ScriptPlayer();
  ScriptPlayer(const ScriptPlayer&) = delete;
  ScriptPlayer& operator=(const ScriptPlayer&) = delete;

  // Plays what the frame allows; call once per frame, before the frame's input is read.
  State Advance();
  State state() const { return state_; }
  const std::string& failure() const { return failure_; }

 private:
  bool Run(const ScriptStep& step);  // false while the step waits
  void Fail(const ScriptStep& step, const std::string& why);

  std::vector<ScriptStep> steps_;
  ScriptedInput& input_;
  Console* console_;
  std::size_t next_ = 0;
  float waited_ = 0;
  float holdLeft_ = 0;
  KeyCode held_ = KeyCode::None;
  State state_ = State::Running;
  Ref<PersonDriver> personDriver_;
  std::string failure_;
  std::unique_ptr<LogCapture> log_ = std::make_unique<LogCapture>();
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point waitStarted_;
};

}  // namespace kestrova
