/*
 * Reads a posted inputs file line by line and fills in a header, or stops at the first thing wrong
 * and returns the reason. Each line taken shortens the caller's view of the text, so the header
 * fields are accepted in one order only. The step lines after them are checked for shape and
 * counted, but their first four fields are never turned into numbers here.
 */
#include "services/run_header.h"

#include <charconv>

namespace kestrova::services {
namespace {

// Takes the next line (without its '\n'); false at the end of the text.
bool NextLine(std::string_view& text, std::string_view& line) {
  if (text.empty()) return false;
  auto end = text.find('\n');
  line = text.substr(0, end);
  // A final newline leaves the text empty, so it adds no extra line; a blank line elsewhere comes
  // out as an empty line and fails the checks.
  text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  return true;
}

// "key value" with a value of 1..64 printable characters without spaces.
bool Field(std::string_view line, std::string_view key, std::string& value) {
  // The size test comes first, so that indexing the separator stays in range and at least one
  // character is left: "seed 42" gives "42".
  if (line.size() <= key.size() + 1 || line.substr(0, key.size()) != key || line[key.size()] != ' ') return false;
  std::string_view rest = line.substr(key.size() + 1);
  if (rest.size() > 64) return false;
  for (char c : rest)
    if (c <= ' ' || c > '~') return false;
  value = rest;
  return true;
}

bool Number(const std::string& text, std::uint64_t& value) {
  // For an unsigned target from_chars takes no sign, and it reports overflow as an error.
  // Comparing end refuses trailing text such as "42x".
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

constexpr unsigned kReloadPress = 4;  // the presses field's bit for a race restart

// Five fields of digits, signs, points and exponents: what shortest round-trip floats print.
// The last field, the presses, is a whole number.
bool StepShape(std::string_view line, unsigned& presses) {
  int fields = 0;
  bool inField = false;
  for (char c : line) {
    if (c == ' ') {
      // A space must follow a field, which refuses leading and doubled spaces. A trailing one is
      // caught after the loop, where inField is false.
      if (!inField) return false;
      inField = false;
    } else if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e') {
      if (!inField) ++fields;
      inField = true;
    } else {
      return false;
    }
  }
  if (!inField || fields != 5) return false;
  std::string_view last = line.substr(line.rfind(' ') + 1);
  auto [end, error] = std::from_chars(last.data(), last.data() + last.size(), presses);
  return error == std::errc() && end == last.data() + last.size();
}

}  // namespace

RunHeaderResult ParseRunHeader(std::string_view text, std::size_t maxSteps) {
  // On failure the header may be partly filled in, so callers must look at error first.
  RunHeaderResult result;
  auto fail = [&](std::string error) {
    result.error = std::move(error);
    return result;
  };
  std::string_view line;
  std::string value;
  if (!NextLine(text, line) || line != "kestrova-inputs 1") return fail("not an inputs file of format 1");
  RunHeader& h = result.header;
  std::uint64_t number = 0;
  if (!NextLine(text, line) || !Field(line, "game", h.gameVersion)) return fail("the game version is missing");
  if (!NextLine(text, line) || !Field(line, "seed", value) || !Number(value, number) || number > UINT32_MAX)
    return fail("the seed is missing or malformed");
  h.seed = static_cast<std::uint32_t>(number);
  if (!NextLine(text, line) || !Field(line, "car", h.car)) return fail("the car is missing");
  if (!NextLine(text, line) || !Field(line, "challenge", h.challenge)) return fail("the challenge is missing");
  if (!NextLine(text, line) || !Field(line, "driver", value) || (value != "ai" && value != "player"))
    return fail("the driver must be ai or player");
  h.computerDriven = value == "ai";
  if (!NextLine(text, line) || !Field(line, "steps", value) || !Number(value, number))
    return fail("the step count is missing or malformed");
  // Compared before the narrowing cast and before any step line is read.
  if (number > maxSteps) return fail("more than " + std::to_string(maxSteps) + " steps");
  h.steps = static_cast<std::size_t>(number);
  std::size_t lines = 0;
  while (NextLine(text, line)) {
    unsigned presses = 0;
    if (!StepShape(line, presses)) return fail("step " + std::to_string(lines + 1) + " is malformed");
    // Tests one bit, so presses of 6 (4 + 2) count as a restart and 3 (2 + 1) don't.
    if (presses & kReloadPress) ++h.reloads;
    // Stops at the first surplus line instead of scanning the rest of the text.
    if (++lines > h.steps) return fail("more step lines than the step count");
  }
  if (lines != h.steps) return fail("the file ends after " + std::to_string(lines) + " of its steps");
  return result;
}

}  // namespace kestrova::services
