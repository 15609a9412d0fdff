#include "game/helpers/script_player.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include <nlohmann/json.hpp>

#include "game/core/developer_console.h"
#include "game/helpers/person_driver.h"
#include "platform/console.h"
#include "platform/device.h"
#include "platform/input/key_names.h"
#include "platform/objects.h"
#include "platform/rendering.h"
#include "platform/scenes.h"
#include "platform/scheduling.h"
#include "platform/ui.h"

namespace kestrova {

namespace {
struct Arity {
  int min, max;
};
const std::map<std::string, Arity, std::less<>> kCommands = {
    {"wait", {1, 1}},         {"wait-scene", {1, 2}},    {"wait-for", {1, 2}},   {"tap", {1, 2}},
    {"key", {1, 1}},          {"hold", {2, 2}},          {"type", {1, 1}},       {"check-scene", {1, 1}},
    {"check-exists", {1, 1}}, {"check-missing", {1, 1}}, {"check-text", {2, 2}}, {"check-log", {1, 1}},
    {"screenshot", {1, 1}},   {"mark", {1, 1}},          {"console", {1, 1}},    {"quit", {0, 0}},
    {"person-driver", {0, 1}}};

bool Number(const std::string& s, float& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtof(s.c_str(), &end);
  // The whole text must be used up, so "2s" is refused, and so are "inf" and "nan", which strtof
  // itself accepts.
  return end == s.c_str() + s.size() && std::isfinite(out);
}

// The checks a step's arguments must pass before the script runs at all.
std::string Check(const ScriptStep& step) {
  auto it = kCommands.find(step.command);
  if (it == kCommands.end()) return "unknown command \"" + step.command + "\"";
  int n = static_cast<int>(step.args.size());
  if (n < it->second.min || n > it->second.max) return "wrong number of arguments for " + step.command;
  float v = 0;
  const std::string& c = step.command;
  if ((c == "wait" || c == "hold") && (!Number(step.args.back(), v) || v < 0)) return "expected seconds";
  if ((c == "wait-scene" || c == "wait-for") && n == 2 && (!Number(step.args[1], v) || v <= 0))
    return "expected a time-out in seconds";
  if (c == "tap" && n == 2 && (!Number(step.args[0], v) || !Number(step.args[1], v))) return "expected x and y";
  if ((c == "key" || c == "hold") && KeyFromName(step.args[0]) == KeyCode::None)
    return "unknown key \"" + step.args[0] + "\"";
  if (c == "person-driver" && n == 1 && step.args[0] != "off") return "expected nothing or \"off\"";
  return "";
}

// Splits at white space. A quoted part is one token and may hold spaces, '#' or nothing at all; it
// has no escapes, so it cannot contain a quote. A '#' starts a comment only where a token would
// start: in "tap A#1" it belongs to the name.
std::vector<std::string> Tokens(const std::string& line, std::string& error) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < line.size()) {
    if (std::isspace(static_cast<unsigned char>(line[i]))) {
      ++i;
      continue;
    }
    if (line[i] == '#') break;
    std::string token;
    if (line[i] == '"') {
      std::size_t close = line.find('"', i + 1);
      if (close == std::string::npos) {
        error = "unclosed quote";
        return {};
      }
      token = line.substr(i + 1, close - i - 1);
      i = close + 1;
    } else {
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) token += line[i++];
    }
    out.push_back(token);
  }
  return out;
}

ScriptParse ParseJsonScript(const std::string& text) {
  ScriptParse result;
  // With exceptions turned off, malformed JSON comes back as a discarded value, which is not an
  // array and so gets the same error as a wrong top-level type.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (!doc.is_array()) {
    result.error = "a JSON script is an array of steps";
    return result;
  }
  int index = 0;
  for (const auto& item : doc) {
    ++index;
    if (!item.is_object() || item.size() != 1) {
      result.error = "step " + std::to_string(index) + ": expected an object with one command";
      return result;
    }
    ScriptStep step;
    // JSON steps have no line of their own, so a failure names the position in the array, counted
    // from 1.
    step.line = index;
    step.command = item.begin().key();
    const auto& value = item.begin().value();
    // Numbers become text again, so that both script forms go through the same Check and Run.
    // Booleans, nulls and nested values are refused as arguments.
    auto add = [&](const nlohmann::json& v) {
      if (v.is_string())
        step.args.push_back(v.get<std::string>());
      else if (v.is_number())
        step.args.push_back(v.dump());
      else
        return false;
      return true;
    };
    bool ok = true;
    // An array gives several arguments, a single value one, and null none, as in {"quit": null}.
    if (value.is_array())
      for (const auto& v : value) ok = ok && add(v);
    else if (!value.is_null())
      ok = add(value);
    if (!ok) {
      result.error = "step " + std::to_string(index) + ": arguments are strings or numbers";
      return result;
    }
    if (std::string why = Check(step); !why.empty()) {
      result.error = "step " + std::to_string(index) + ": " + why;
      return result;
    }
    result.steps.push_back(std::move(step));
  }
  return result;
}

// "Name" is the first active object of that name; "Parent/Name" the first active interface
// element called Name with an ancestor called Parent (names that recur, like ConfirmButton).
GameObject* FindActive(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return GameObject::Find(path);
  std::vector<std::string> parents;
  // Collects the parts before the last slash. For "A/B/C" slash is 3, so A and B are taken; the
  // search from 4 then returns npos, which is larger than slash and ends the loop.
  for (std::size_t start = 0, end; (end = path.find('/', start)) <= slash; start = end + 1)
    parents.push_back(path.substr(start, end - start));
  const std::string leaf = path.substr(slash + 1);
  for (ui::RectTransform* rect : GameObject::FindObjectsOfType<ui::RectTransform>()) {
    if (rect->gameObject().name != leaf) continue;
    // The named parents, innermost last, must all stand above it in that order.
    int wanted = static_cast<int>(parents.size()) - 1;
    // Other objects may stand between the named ones. For "A/B/C" the walk up from C looks for B
    // first and, once past it, for A.
    for (Transform* up = rect->transform().parent(); up && wanted >= 0; up = up->parent())
      if (up->gameObject().name == parents[wanted]) --wanted;
    // Below zero means that every named parent was found.
    if (wanted < 0) return &rect->gameObject();
  }
  return nullptr;
}

std::string FloatSeconds(float seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", seconds);
  return text;
}

std::string TextOf(GameObject& object) {
  std::string all;
  // The line break keeps the end of one text and the start of the next from matching as one
  // phrase.
  for (ui::Text* text : object.GetComponentsInChildren<ui::Text>()) all += text->text + "\n";
  return all;
}
}  // namespace

ScriptParse ParseScript(const std::string& text) {
  std::size_t first = text.find_first_not_of(" \t\r\n");
  // No command starts with '[', so the first visible character tells the two forms apart.
  if (first != std::string::npos && text[first] == '[') return ParseJsonScript(text);
  ScriptParse result;
  int number = 0;
  std::size_t start = 0;
  // With <= an empty script still makes one pass, and a last line without a newline is read like
  // the others. The empty line after a final newline has no tokens and adds no step.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Blank and comment lines count too, so that errors name the line an editor shows.
    ++number;
    std::string error;
    std::vector<std::string> tokens = Tokens(line, error);
    if (!error.empty()) {
      result.error = "line " + std::to_string(number) + ": " + error;
      return result;
    }
    if (!tokens.empty()) {
      ScriptStep step{tokens[0], {tokens.begin() + 1, tokens.end()}, number};
      if (std::string why = Check(step); !why.empty()) {
        result.error = "line " + std::to_string(number) + ": " + why;
        return result;
      }
      result.steps.push_back(std::move(step));
    }
    start = end + 1;
  }
  return result;
}

ScriptParse LoadScript(const std::string& path) {
  TextFile file = Files::ReadAllText(path);
  if (!file) return {{}, "cannot read " + path + ": " + file.error};
  ScriptParse parsed = ParseScript(file.text);
  // Steps read before the error stay in the result, so callers have to look at the error first.
  if (!parsed.error.empty()) parsed.error = path + ": " + parsed.error;
  return parsed;
}

ScriptPlayer::ScriptPlayer(std::vector<ScriptStep> steps, ScriptedInput& input, Console* console)
    : steps_(std::move(steps)), input_(input), console_(console) {}

// The person-like driver outlives the script in the kept objects; its keys go with the script.
ScriptPlayer::~ScriptPlayer() {
  if (personDriver_) personDriver_->input = nullptr;
}

void ScriptPlayer::Fail(const ScriptStep& step, const std::string& why) {
  state_ = State::Failed;
  failure_ = "script line " + std::to_string(step.line) + " (" + step.command + "): " + why;
  Log::Error(failure_);
}

ScriptPlayer::State ScriptPlayer::Advance() {
  if (state_ != State::Running) return state_;
  // A held key blocks the script until its time is up. Unscaled time is used, so the hold also
  // ends while the game's time stands still. Once the key is released, the next steps run in this
  // same call.
  if (held_ != KeyCode::None) {
    holdLeft_ -= Time::unscaledDeltaTime();
    if (holdLeft_ > 0) return state_;
    input_.KeyUp(held_);
    held_ = KeyCode::None;
  }
  // Steps that finish at once follow each other within one call. Run returns false both for a step
  // still waiting, which is tried again on the next call, and for one that failed, where the state
  // ends the loop.
  while (state_ == State::Running && next_ < steps_.size()) {
    if (!Run(steps_[next_])) break;
    ++next_;
    // The next step's wait must start from zero.
    waited_ = 0;
    if (held_ != KeyCode::None) break;
  }
  // A hold as the last step delays the pass until its key has been released. The comparison is >=
  // because quit leaves next_ beyond the end.
  if (state_ == State::Running && next_ >= steps_.size() && held_ == KeyCode::None) state_ = State::Passed;
  return state_;
}

bool ScriptPlayer::Run(const ScriptStep& step) {
  const std::string& c = step.command;
  const auto& a = step.args;
  float timeout = kDefaultTimeout;
  if ((c == "wait-scene" || c == "wait-for") && a.size() == 2) Number(a[1], timeout);
  auto waitUntil = [&](bool done, const std::string& what) {
    if (done) return true;
    if (waited_ == 0) waitStarted_ = std::chrono::steady_clock::now();
    waited_ += Time::unscaledDeltaTime();
    // Both clocks must run out: a headless run's frames outpace the worker threads that
    // load scenes, and a window run's frames can stall.
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - waitStarted_).count();
    if (waited_ > timeout && wall > timeout)
      Fail(step, "still waiting for " + what + " after " + FloatSeconds(timeout));
    return false;
  };
  if (c == "wait") {
    float seconds = 0;
    Number(a[0], seconds);
    // A step of its own frames: the first frame counts from here.
    if (waited_ >= seconds) return true;
    waited_ += Time::deltaTime() > 0 ? Time::deltaTime() : Time::unscaledDeltaTime();
    return waited_ >= seconds;
  }
  if (c == "wait-scene") {
    Scene* active = Engine::Current().scenes().GetActiveScene();
    return waitUntil(active && active->name() == a[0], "scene " + a[0]);
  }
  if (c == "wait-for") return waitUntil(FindActive(a[0]) != nullptr, "object " + a[0]);
  if (c == "tap") {
    Vector2 point;
    if (a.size() == 2) {
      Number(a[0], point.x);
      Number(a[1], point.y);
    } else {
      GameObject* target = FindActive(a[0]);
      auto* rect = target ? target->GetComponent<ui::RectTransform>() : nullptr;
      if (!rect) {
        Fail(step, target ? a[0] + " is not an interface element" : "no active object named " + a[0]);
        return false;
      }
      point = rect->screenRect().center();
    }
    input_.Tap(point);
    return true;
  }
  if (c == "key") {
    input_.PressKey(KeyFromName(a[0]));
    return true;
  }
  if (c == "hold") {
    held_ = KeyFromName(a[0]);
    Number(a[1], holdLeft_);
    input_.KeyDown(held_);
    return true;
  }
  if (c == "type") {
    input_.Type(a[0]);
    return true;
  }
  if (c == "check-scene") {
    Scene* active = Engine::Current().scenes().GetActiveScene();
    if (!active || active->name() != a[0]) Fail(step, "the active scene is " + (active ? active->name() : "none"));
    return state_ == State::Running;
  }
  if (c == "check-exists") {
    if (!FindActive(a[0])) Fail(step, "no active object named " + a[0]);
    return state_ == State::Running;
  }
  if (c == "check-missing") {
    if (FindActive(a[0])) Fail(step, "an active object named " + a[0] + " is there");
    return state_ == State::Running;
  }
  if (c == "check-text") {
    GameObject* target = FindActive(a[0]);
    std::string shown = target ? TextOf(*target) : "";
    if (!target || shown.find(a[1]) == std::string::npos)
      Fail(step, target ? a[0] + " shows \"" + shown + "\"" : "no active object named " + a[0]);
    return state_ == State::Running;
  }
  if (c == "check-log") {
    if (!log_->Contains(a[0])) Fail(step, "the log has no line with \"" + a[0] + "\"");
    return state_ == State::Running;
  }
  if (c == "console") {
    if (!console_ || !DeveloperConsole::IsStarted()) {
      Fail(step, "this run has no developer console (start it with --dev)");
      return false;
    }
    std::string answer = console_->Execute(a[0]);
    Log::Info("Script console " + a[0] + (answer.empty() ? "" : ": " + answer));
    return true;
  }
  if (c == "person-driver") {
    // Kept across scenes: it drives every race from here on, until told off.
    if (!personDriver_) {
      GameObject* keeper = GameObject::Create("Person Driver");
      DontDestroyOnLoad(keeper);
      personDriver_ = keeper->AddComponent<PersonDriver>();
      personDriver_->input = &input_;
    }
    personDriver_->SetEnabled(a.empty());
    return true;
  }
  if (c == "mark") {
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    double unix = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    char text[96];
    // The wall clock too, so that a caller can measure from before the program started.
    std::snprintf(text, sizeof text, "%.3f s (unix %.3f)", seconds, unix);
    Log::Info("Script mark " + a[0] + ": " + text);
    return true;
  }
  if (c == "screenshot") {
    if (Renderer* renderer = Renderer::Current())
      renderer->CaptureScreenshot(a[0]);
    else
      Log::Warning("Script screenshot " + a[0] + " not taken: this run draws nothing");
    return true;
  }
  // quit
  next_ = steps_.size();
  return true;
}

}  // namespace kestrova
