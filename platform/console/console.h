#pragma once
// The developer console: commands with arguments and named values that any subsystem
// registers, a history of entered lines, completion of names, and the recent log lines. The
// window build draws it as a panel; headless runs and tests use it as it is.

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "platform/log.h"

namespace kestrova {

using ConsoleValue = std::variant<bool, int, float, std::string>;

struct ConsoleCommand {
  std::string name;
  std::string help;
  // Gets the words after the name; returns what to print (may be empty).
  std::function<std::string(const std::vector<std::string>& args)> run;
};

struct ConsoleVariable {
  std::string name;
  std::string help;
  std::function<ConsoleValue()> get;
  std::function<void(const ConsoleValue&)> set;  // null: read-only
};

struct ConsoleLine {
  enum class Kind { Input, Output, Error, LogInfo, LogWarning, LogError } kind;
  std::string text;
};

class Console {
 public:
  Console();  // starts collecting the log
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // The console of the running game (the most recently made one), or null.
  static Console* Current();

  // A later registration with the same name replaces the earlier one.
  void RegisterCommand(ConsoleCommand command);
  void RegisterVariable(ConsoleVariable variable);
  void Unregister(const std::string& name);
  bool Has(const std::string& name) const;
  // Names of commands and values, sorted.
  std::vector<std::string> Names() const;

  // Runs one line: "name args..." for a command, "name" to print a value, "name value" to set
  // it. Unknown names, bad values and read-only writes print an error line. Returns the
  // printed text.
  std::string Execute(const std::string& line);

  // Names starting with the prefix, sorted; Complete extends the line to the longest common
  // prefix of those names.
  std::vector<std::string> Candidates(const std::string& prefix) const;
  std::string Complete(const std::string& line) const;

  // Entered lines, oldest first (repeats of the previous line are kept once).
  const std::vector<std::string>& history() const { return history_; }
  // Walks the history: -1 older, +1 newer; returns the line to show ("" past the newest).
  std::string Recall(int direction);

  // Output and log lines, oldest first; log lines from other threads join here.
  const std::deque<ConsoleLine>& lines();
  void Print(const std::string& text, ConsoleLine::Kind kind = ConsoleLine::Kind::Output);
  void Clear();
  static constexpr std::size_t kMaxLines = 500;

  bool visible = false;  // the panel is shown

  // Parses a value of the same kind as `like` ("on"/"off"/"true"/"1" for bools).
  static bool Parse(const std::string& text, const ConsoleValue& like, ConsoleValue& out);
  static std::string Format(const ConsoleValue& value);

 private:
  std::map<std::string, ConsoleCommand> commands_;
  std::map<std::string, ConsoleVariable> variables_;
  std::vector<std::string> history_;
  int recall_ = -1;
  std::deque<ConsoleLine> lines_;
  std::mutex pendingMutex_;
  std::vector<ConsoleLine> pending_;  // log lines not yet moved to lines_
  int logSink_ = -1;
  Console* previous_ = nullptr;
};

}  // namespace kestrova
