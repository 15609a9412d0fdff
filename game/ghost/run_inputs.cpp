/*
 * Turns the inputs of a run into text and back. Writing lays out seven header lines and one line
 * per step, and parsing walks the same lines in the same order, so a change to one side needs the
 * matching change on the other. Parsing is strict: the first line that does not fit ends it with a
 * message and that line's number, and no partly read inputs are handed out. The load and save
 * functions wrap this in file access and put the path into the errors.
 */
#include "game/ghost/run_inputs.h"

#include <algorithm>
#include <charconv>

#include "game/ghost/ghost_file.h"
#include "platform/device.h"
#include "platform/log.h"

namespace kestrova {

namespace {

constexpr std::string_view kMagic = "kestrova-inputs";

class LineReader {
 public:
  // Keeps only a view, as do the lines handed out, so the text must outlive the reader and
  // whatever is still looked at.
  explicit LineReader(std::string_view text) : text_(text) {}
  bool Next(std::string_view& line) {
    // A newline at the very end opens no further line: "a\n" gives one line, "a\n\n" gives "a" and
    // a blank one. The number stays at the last line read, which is where a file that ends too
    // early is reported.
    if (pos_ >= text_.size()) return false;
    ++number_;
    std::size_t end = text_.find('\n', pos_);
    line = text_.substr(pos_, end == std::string_view::npos ? std::string_view::npos : end - pos_);
    pos_ = end == std::string_view::npos ? text_.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
  }
  int number() const { return number_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  int number_ = 0;
};

RunInputsReadResult Refuse(int line, const std::string& what) {
  RunInputsReadResult r;
  r.line = line;
  r.error = "line " + std::to_string(line) + ": " + what;
  return r;
}

// The whole text has to be the number: "12x", " 12" and a value too large for T are refused, and
// so is "-1" when T is unsigned.
template <class T>
bool ParseInteger(std::string_view s, T& value) {
  if (s.empty()) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return ec == std::errc() && end == s.data() + s.size();
}

// A car code or challenge name: it names files and keys, so plain letters, digits, '_' and '-'.
bool IsPlainName(std::string_view s) {
  if (s.empty() || s.size() > 64) return false;
  for (char c : s)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
      return false;
  return true;
}

// Splits "key value" at the first space.
bool SplitHeader(std::string_view line, std::string_view key, std::string_view& value) {
  // The length test comes first because it keeps the index of the separating space inside the
  // line. "seed " passes with an empty value, so judging the value is left to the caller.
  if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != ' ') return false;
  value = line.substr(key.size() + 1);
  return true;
}

// On failure the step may be partly filled, so the caller must drop it.
bool ParseStep(std::string_view line, RunInputStep& step, std::string& what) {
  std::string_view parts[5];
  int n = 0;
  std::size_t start = 0;
  for (;;) {
    std::size_t sp = line.find(' ', start);
    // Tested before storing, so a sixth field never lands past the array. A trailing space counts
    // as the start of a sixth field.
    if (n == 5) {
      what = "more than five fields";
      return false;
    }
    parts[n++] = line.substr(start, sp == std::string_view::npos ? std::string_view::npos : sp - start);
    if (sp == std::string_view::npos) break;
    start = sp + 1;
  }
  if (n < 5) {
    what = std::to_string(n) + " fields instead of five";
    return false;
  }
  struct Range {
    const char* name;
    float* value;
    float min, max;
  } ranges[4] = {{"throttle", &step.throttle, 0, 1.5f},
                 {"brake", &step.brake, 0, 1},
                 {"steering", &step.steering, -1, 1},
                 {"handbrake", &step.handbrake, 0, 1}};
  for (int i = 0; i < 4; ++i) {
    const Range& r = ranges[i];
    if (!ParseFiniteFloat(parts[i], *r.value) || *r.value < r.min || *r.value > r.max) {
      what = std::string(r.name) + " is not a number from " + std::to_string(r.min) + " to " + std::to_string(r.max);
      return false;
    }
  }
  // Read into a wider type and checked before narrowing, so the cast loses nothing: 5 is camera
  // plus reload, 15 is all four presses, 16 is refused.
  unsigned presses = 0;
  if (!ParseInteger(parts[4], presses) || presses > kAllPresses) {
    what = "presses is not a number from 0 to " + std::to_string(kAllPresses);
    return false;
  }
  step.presses = static_cast<std::uint8_t>(presses);
  return true;
}

}  // namespace

// Values are written unchecked; to read back they must keep the limits ParseRunInputs sets.
std::string WriteRunInputs(const RunInputs& in) {
  std::string out;
  // An estimate to spare regrowth, not a limit: "1 0 -0.25 0 1" takes 14 characters with its
  // newline.
  out.reserve(160 + in.steps.size() * 16);
  out += std::string(kMagic) + " " + std::to_string(in.formatVersion) + "\n";
  out += "game " + in.gameVersion + "\n";
  out += "seed " + std::to_string(in.seed) + "\n";
  out += "car " + in.car + "\n";
  out += "challenge " + in.challenge + "\n";
  out += std::string("driver ") + (in.computerDriven ? "ai" : "player") + "\n";
  out += "steps " + std::to_string(in.steps.size()) + "\n";
  for (const RunInputStep& s : in.steps) {
    AppendFloat(out, s.throttle);
    out.push_back(' ');
    AppendFloat(out, s.brake);
    out.push_back(' ');
    AppendFloat(out, s.steering);
    out.push_back(' ');
    AppendFloat(out, s.handbrake);
    out.push_back(' ');
    out += std::to_string(s.presses);
    out.push_back('\n');
  }
  return out;
}

RunInputsReadResult ParseRunInputs(std::string_view text) {
  LineReader reader(text);
  std::string_view line, value;
  RunInputs in;
  if (!reader.Next(line) || !SplitHeader(line, kMagic, value))
    return Refuse(1, "not an inputs file (it must start with \"kestrova-inputs\")");
  if (!ParseInteger(value, in.formatVersion)) return Refuse(1, "the format version is not a number");
  if (in.formatVersion != kRunInputsFormatVersion)
    return Refuse(1, "format version " + std::to_string(in.formatVersion) + " is not the version this game reads (" +
                         std::to_string(kRunInputsFormatVersion) + ")");
  // Each call uses up one line, matching or not, and leaves its value in the shared view, so a
  // value must be copied or parsed before the next call.
  auto header = [&](std::string_view key) -> bool { return reader.Next(line) && SplitHeader(line, key, value); };
  // Printable text only: a stray carriage return would not read back as it was written.
  if (!header("game") || value.empty() || value.size() > 64 ||
      std::any_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
    return Refuse(reader.number(), "expected \"game <version>\"");
  in.gameVersion = std::string(value);
  if (!header("seed") || !ParseInteger(value, in.seed))
    return Refuse(reader.number(), "expected \"seed <0 to 4294967295>\"");
  if (!header("car") || !IsPlainName(value)) return Refuse(reader.number(), "expected \"car <car code>\"");
  in.car = std::string(value);
  if (!header("challenge") || !IsPlainName(value))
    return Refuse(reader.number(), "expected \"challenge <challenge name>\"");
  in.challenge = std::string(value);
  if (!header("driver") || (value != "ai" && value != "player"))
    return Refuse(reader.number(), "expected \"driver player\" or \"driver ai\"");
  in.computerDriven = value == "ai";
  std::size_t count = 0;
  if (!header("steps") || !ParseInteger(value, count) || count > kMaxRunInputSteps)
    return Refuse(reader.number(), "expected \"steps <count up to " + std::to_string(kMaxRunInputSteps) + ">\"");
  // The count has passed its limit by now, so a file cannot ask for unbounded memory with one
  // large number.
  in.steps.reserve(count);
  std::string what;
  int blankLine = 0;  // the first blank line; only blank lines may follow it
  while (reader.Next(line)) {
    if (line.empty()) {
      if (!blankLine) blankLine = reader.number();
      continue;
    }
    if (blankLine) return Refuse(blankLine, "a blank line among the steps");
    // Checked before parsing, so surplus lines are reported as such, whatever they hold.
    if (in.steps.size() == count)
      return Refuse(reader.number(), "more steps than the " + std::to_string(count) + " announced");
    RunInputStep step;
    if (!ParseStep(line, step, what)) return Refuse(reader.number(), what);
    in.steps.push_back(step);
  }
  if (in.steps.size() != count)
    return Refuse(reader.number(), std::to_string(in.steps.size()) + " steps instead of the " + std::to_string(count) +
                                       " announced (the file is cut short)");
  RunInputsReadResult r;
  r.ok = true;
  r.inputs = std::move(in);
  return r;
}

RunInputsReadResult LoadRunInputs(const std::string& path) {
  TextFile file = Files::ReadAllText(path);
  if (!file) {
    RunInputsReadResult r;
    r.error = "Inputs file " + path + ": " + file.error;
    return r;
  }
  RunInputsReadResult r = ParseRunInputs(file.text);
  if (!r.ok) r.error = "Inputs file " + path + ": " + r.error;
  return r;
}

bool SaveRunInputs(const std::string& path, const RunInputs& inputs) {
  FileResult written = Files::WriteAllText(path, WriteRunInputs(inputs));
  if (!written) Log::Error("Inputs file " + path + " not written: " + written.error);
  return written.ok;
}

}  // namespace kestrova
