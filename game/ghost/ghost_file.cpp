/*
 * Turns recorded runs into ghost text and back. WriteGhostText strings together AppendGhostLine
 * calls, each of which formats its seven numbers with AppendFloat; ParseGhostText splits text into
 * lines and fields and hands each field to ParseFiniteFloat. Both directions share kSeparator and
 * kFields, so a change to either changes the stored format. The functions at the end only build
 * names and paths and touch no files.
 */
#include "game/ghost/ghost_file.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/device.h"

namespace kestrova {

namespace {

constexpr std::string_view kSeparator = "  ";
constexpr int kFields = 7;

// A new result is returned, so samples already read are dropped with the old one.
GhostReadResult Refuse(int line, const std::string& what) {
  GhostReadResult r;
  r.line = line;
  r.error = "line " + std::to_string(line) + ": " + what;
  return r;
}

}  // namespace

void AppendFloat(std::string& out, float value) {
  char buffer[32];
  // Nine digits, sign, point and exponent come to 15 characters, well inside the buffer; on an
  // error nothing is appended.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, ec == std::errc() ? end : buffer);
}

// from_chars takes no leading space or plus sign, and the end check refuses trailing text, so the
// field must be the number and nothing else; value is left alone on false.
bool ParseFiniteFloat(std::string_view field, float& value) {
  if (field.empty()) return false;
  const char* first = field.data();
  const char* last = first + field.size();
  // Read as a double: a value below the smallest float (1e-46) is that float's nearest, not an
  // error, while one past the largest is refused.
  double wide = 0;
  auto [end, ec] = std::from_chars(first, last, wide, std::chars_format::general);
  // from_chars reports out of range both for 1e400 and for 1e-400; the negative exponent marks the
  // second, which becomes 0, while the first is refused below.
  const bool tiny = ec == std::errc::result_out_of_range && end == last &&
                    (field.find("e-") != std::string_view::npos || field.find("E-") != std::string_view::npos);
  if (tiny)
    wide = 0;
  else if (ec != std::errc() || end != last || !std::isfinite(wide) ||
           std::fabs(wide) > std::numeric_limits<float>::max())
    return false;
  value = static_cast<float>(wide);
  return true;
}

void AppendGhostLine(std::string& out, Vector3 position, Quaternion rotation) {
  const float values[kFields] = {position.x, position.y, position.z, rotation.x, rotation.y, rotation.z, rotation.w};
  for (int i = 0; i < kFields; ++i) {
    if (i > 0) out.append(kSeparator);
    AppendFloat(out, values[i]);
  }
  out.push_back('\n');
}

std::string FormatGhostLine(Vector3 position, Quaternion rotation) {
  std::string line;
  AppendGhostLine(line, position, rotation);
  line.pop_back();
  return line;
}

std::string WriteGhostText(const std::vector<Vector3>& positions, const std::vector<Quaternion>& rotations) {
  std::string text;
  // With lists of unequal length the surplus is not written, since a line needs both.
  const std::size_t count = std::min(positions.size(), rotations.size());
  text.reserve(count * 80);
  for (std::size_t i = 0; i < count; ++i) AppendGhostLine(text, positions[i], rotations[i]);
  return text;
}

GhostReadResult ParseGhostText(std::string_view text, std::size_t maxSamples) {
  GhostReadResult result;
  std::size_t pos = 0;
  int lineNumber = 0;
  // A final line feed leaves pos at the end, so it adds no empty line; empty text is accepted with
  // no samples, but a blank line inside is refused at field 1.
  while (pos < text.size()) {
    ++lineNumber;
    std::size_t end = text.find('\n', pos);
    std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    pos = end == std::string_view::npos ? text.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (result.track.positions.size() >= maxSamples)
      return Refuse(lineNumber, "more than " + std::to_string(maxSamples) + " samples");
    float v[kFields];
    int field = 0;
    std::size_t start = 0;
    for (;;) {
      std::size_t sep = line.find(kSeparator, start);
      std::string_view part = line.substr(start, sep == std::string_view::npos ? std::string_view::npos : sep - start);
      // Comes before the parse, which would otherwise write past v[6] on an eighth field.
      if (field == kFields) return Refuse(lineNumber, "more than seven fields");
      if (!ParseFiniteFloat(part, v[field]))
        return Refuse(lineNumber, "field " + std::to_string(field + 1) + " is not a finite number: \"" +
                                      std::string(part.substr(0, 40)) + "\"");
      ++field;
      if (sep == std::string_view::npos) break;
      start = sep + kSeparator.size();
    }
    if (field < kFields) return Refuse(lineNumber, std::to_string(field) + " fields instead of seven");
    result.track.positions.push_back({v[0], v[1], v[2]});
    result.track.rotations.push_back({v[3], v[4], v[5], v[6]});
  }
  result.ok = true;
  return result;
}

std::string GhostFolder() { return Files::Join(Application::persistentDataPath(), "GhostTimers"); }

std::string GhostFilePath(const std::string& challengeName) {
  return Application::persistentDataPath() + "/GhostTimers/" + challengeName + ".txt";
}

std::string GhostResourceName(const std::string& challengeName) { return "ghosts/" + challengeName + ".txt"; }

}  // namespace kestrova
