/*
 * Turns entered lines into command runs or variable reads and writes, and keeps their output and
 * the log in one bounded list. Execute splits the line, looks the first word up in the two maps
 * and hands the result to Print. Log entries wait in pending_ under a mutex until lines() moves
 * them into lines_. Reading and printing use lines_ outside that mutex, so those calls belong on
 * one thread.
 */
#include "platform/console/console.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

namespace kestrova {

namespace {
Console* g_current = nullptr;

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}
}  // namespace

Console::Console() : previous_(g_current) {
  g_current = this;
  logSink_ = Log::AddSink([this](const LogEntry& e) {
    ConsoleLine::Kind kind = e.level == LogLevel::Error     ? ConsoleLine::Kind::LogError
                             : e.level == LogLevel::Warning ? ConsoleLine::Kind::LogWarning
                                                            : ConsoleLine::Kind::LogInfo;
    // Log calls can come from another thread, so the sink touches only pending_ and leaves lines_
    // alone.
    std::lock_guard lock(pendingMutex_);
    pending_.push_back({kind, e.message});
    // Drops the oldest entry, so the buffer stays bounded even when nobody calls lines().
    if (pending_.size() > kMaxLines) pending_.erase(pending_.begin());
  });
}

Console::~Console() {
  // The sink captures this, so it has to go before the members do.
  Log::RemoveSink(logSink_);
  if (g_current == this) g_current = previous_;
}

Console* Console::Current() { return g_current; }

void Console::RegisterCommand(ConsoleCommand command) {
  // A name lives in one map at a time; otherwise Names would list it twice and the command would
  // hide the variable.
  variables_.erase(command.name);
  std::string name = command.name;
  commands_[name] = std::move(command);
}

void Console::RegisterVariable(ConsoleVariable variable) {
  commands_.erase(variable.name);
  std::string name = variable.name;
  variables_[name] = std::move(variable);
}

void Console::Unregister(const std::string& name) {
  commands_.erase(name);
  variables_.erase(name);
}

bool Console::Has(const std::string& name) const { return commands_.count(name) || variables_.count(name); }

std::vector<std::string> Console::Names() const {
  std::vector<std::string> names;
  for (const auto& [n, c] : commands_) names.push_back(n);
  for (const auto& [n, v] : variables_) names.push_back(n);
  std::sort(names.begin(), names.end());
  return names;
}

std::string Console::Execute(const std::string& line) {
  std::vector<std::string> words = Words(line);
  if (words.empty()) return "";
  Print(line, ConsoleLine::Kind::Input);
  // Only direct repeats are dropped: entering a, a, b, a leaves a, b, a.
  if (history_.empty() || history_.back() != line) history_.push_back(line);
  // Ends a history walk, so the next Recall starts again from the newest line.
  recall_ = -1;

  const std::string& name = words.front();
  std::vector<std::string> args(words.begin() + 1, words.end());
  std::string out;
  ConsoleLine::Kind kind = ConsoleLine::Kind::Output;
  // Tested before the maps, so a command registered as "help" is never run from here.
  if (name == "help") {
    for (const auto& [n, c] : commands_) out += n + " - " + c.help + "\n";
    for (const auto& [n, v] : variables_) out += n + " = " + Format(v.get()) + " - " + v.help + "\n";
    if (!out.empty()) out.pop_back();
  } else if (auto c = commands_.find(name); c != commands_.end()) {
    out = c->second.run ? c->second.run(args) : "";
  } else if (auto v = variables_.find(name); v != variables_.end()) {
    ConsoleVariable& var = v->second;
    if (args.empty()) {
      out = name + " = " + Format(var.get());
    } else if (!var.set) {
      out = name + " is read-only";
      kind = ConsoleLine::Kind::Error;
    } else {
      // Joins the words with single spaces, so a text value may contain spaces, but a run of them
      // shrinks to one.
      std::string text = args.front();
      for (std::size_t i = 1; i < args.size(); ++i) text += " " + args[i];
      ConsoleValue parsed;
      // The current value decides which type the text is parsed as.
      if (Parse(text, var.get(), parsed)) {
        var.set(parsed);
        // Reads the value back instead of echoing the input, so a setter that clamps shows what
        // was really stored.
        out = name + " = " + Format(var.get());
      } else {
        out = "not a value for " + name + ": " + text;
        kind = ConsoleLine::Kind::Error;
      }
    }
  } else {
    out = "unknown command: " + name;
    kind = ConsoleLine::Kind::Error;
  }
  if (!out.empty()) Print(out, kind);
  return out;
}

std::vector<std::string> Console::Candidates(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const std::string& n : Names())
    if (n.compare(0, prefix.size(), prefix) == 0) out.push_back(n);
  return out;
}

std::string Console::Complete(const std::string& line) const {
  // Only the first word is a name; arguments are left alone.
  if (line.find(' ') != std::string::npos) return line;
  std::vector<std::string> c = Candidates(line);
  if (c.empty()) return line;
  // Starts from the first name and cuts it back against each candidate. With "fog" and "fov", the
  // line "f" becomes "fo". All candidates begin with the line, so the result is never shorter than
  // what was typed.
  std::string common = c.front();
  for (const std::string& n : c) {
    std::size_t i = 0;
    while (i < common.size() && i < n.size() && common[i] == n[i]) ++i;
    common.resize(i);
  }
  // A single match gets a trailing space, ready for arguments.
  return c.size() == 1 ? common + " " : common;
}

std::string Console::Recall(int direction) {
  if (history_.empty()) return "";
  int n = static_cast<int>(history_.size());
  // Position n is the empty line after the newest entry, and -1 means no walk has begun. With
  // three entries, the first step back goes from 3 to 2, the newest; further steps stop at 0.
  if (recall_ < 0) recall_ = n;
  recall_ = std::clamp(recall_ + (direction < 0 ? -1 : 1), 0, n);
  return recall_ == n ? "" : history_[recall_];
}

const std::deque<ConsoleLine>& Console::lines() {
  std::vector<ConsoleLine> moved;
  {
    std::lock_guard lock(pendingMutex_);
    // Swapping keeps the lock short, so logging threads don't wait while lines are moved.
    moved.swap(pending_);
  }
  for (ConsoleLine& l : moved) lines_.push_back(std::move(l));
  while (lines_.size() > kMaxLines) lines_.pop_front();
  return lines_;
}

void Console::Print(const std::string& text, ConsoleLine::Kind kind) {
  lines();  // keep log lines that arrived earlier ahead of this one
  std::istringstream in(text);
  // Text with several lines becomes one entry per line, each with the same kind.
  for (std::string l; std::getline(in, l);) lines_.push_back({kind, l});
  while (lines_.size() > kMaxLines) lines_.pop_front();
}

void Console::Clear() {
  std::lock_guard lock(pendingMutex_);
  // Waiting log lines go too, or they would reappear at the next lines() call.
  pending_.clear();
  lines_.clear();
}

bool Console::Parse(const std::string& text, const ConsoleValue& like, ConsoleValue& out) {
  const char* b = text.data();
  const char* e = b + text.size();
  // The cases follow the order of types in ConsoleValue: bool, int, float, string. Changing that
  // order means changing Parse and Format as well. On failure, out keeps its old value.
  switch (like.index()) {
    case 0: {
      std::string t = Lower(text);
      if (t == "1" || t == "true" || t == "on" || t == "yes") return out = true, true;
      if (t == "0" || t == "false" || t == "off" || t == "no") return out = false, true;
      return false;
    }
    case 1: {
      int v = 0;
      auto r = std::from_chars(b, e, v);
      // The number must fill the whole text, so "12x" and "1.5" are refused as ints, as are values
      // out of range.
      if (r.ec != std::errc() || r.ptr != e) return false;
      return out = v, true;
    }
    case 2: {
      float v = 0;
      auto r = std::from_chars(b, e, v);
      // from_chars accepts "inf" and "nan", so they are refused separately.
      if (r.ec != std::errc() || r.ptr != e || !std::isfinite(v)) return false;
      return out = v, true;
    }
    default: return out = text, true;
  }
}

std::string Console::Format(const ConsoleValue& value) {
  switch (value.index()) {
    case 0: return std::get<bool>(value) ? "true" : "false";
    case 1: return std::to_string(std::get<int>(value));
    case 2: {
      std::ostringstream s;
      // A stream prints 0.1f as 0.1, where std::to_string would give 0.100000.
      s << std::get<float>(value);
      return s.str();
    }
    default: return std::get<std::string>(value);
  }
}

}  // namespace kestrova
