#pragma once
// The ghost file: one line per physics step of a recorded run, seven numbers separated by two
// spaces (position x y z, rotation x y z w), shortest round-trip floats with a point as the
// decimal separator. Stored runs and the shipped ghosts rely on this layout, so the reader
// takes every file the writer makes (and CRLF line ends or a missing last line end) and refuses
// anything else with the line number, keeping nothing of a refused file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace kestrova {

struct GhostTrack {
  std::vector<Vector3> positions;
  std::vector<Quaternion> rotations;  // same count and order as positions
};

struct GhostReadResult {
  bool ok = false;
  std::string error;  // "line N: what", empty when ok
  int line = 0;       // 1-based line of the error, 0 when ok
  GhostTrack track;   // empty unless ok
};

// Ten hours of 0.02 s steps: more lines than any run, few enough to keep a bad file from
// taking the memory.
inline constexpr std::size_t kMaxGhostSamples = 1800000;
// The most a file of that many lines can take (seven longest floats and separators a line).
inline constexpr std::uintmax_t kMaxGhostFileBytes = kMaxGhostSamples * (7 * 16 + 6 * 2 + 2);

std::string FormatGhostLine(Vector3 position, Quaternion rotation);
// Appends FormatGhostLine and a line feed.
void AppendGhostLine(std::string& out, Vector3 position, Quaternion rotation);
std::string WriteGhostText(const std::vector<Vector3>& positions, const std::vector<Quaternion>& rotations);
GhostReadResult ParseGhostText(std::string_view text, std::size_t maxSamples = kMaxGhostSamples);

// Writes a float as the file does (shortest text that reads back to the same bits).
void AppendFloat(std::string& out, float value);
// Reads a whole field as a finite float; false for anything else.
bool ParseFiniteFloat(std::string_view field, float& value);

// The player's ghost of a challenge: <persistent data>/GhostTimers/<challenge>.txt.
std::string GhostFilePath(const std::string& challengeName);
std::string GhostFolder();
// The shipped default, a packaged resource: ghosts/<challenge>.txt under the data folder.
std::string GhostResourceName(const std::string& challengeName);

}  // namespace kestrova
