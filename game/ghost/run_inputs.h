#pragma once
// The inputs file of a run: what a race needs to be simulated again on the same build. A text
// file, versioned, with a header of key and value lines and then one line per physics step:
//
//   kestrova-inputs 1
//   game 0.1.0
//   seed 7
//   car Q17
//   challenge Q17_Coast_TimeAttack
//   driver player
//   steps 2
//   0 0 0 0 0
//   1 0 -0.25 0 1
//
// A step holds throttle, brake, steering, handbrake (shortest round-trip floats, so they read
// back bit for bit) and the presses of that step as a sum of RunPress bits.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

inline constexpr int kRunInputsFormatVersion = 1;
// The game's version, written into every inputs file (a run replays the same only on the
// build that recorded it).
inline constexpr std::string_view kGameVersion = "0.1.0";

enum RunPress : std::uint8_t { kPressCamera = 1, kPressPause = 2, kPressReload = 4, kPressReset = 8 };
inline constexpr std::uint8_t kAllPresses = kPressCamera | kPressPause | kPressReload | kPressReset;

struct RunInputStep {
  float throttle = 0;   // 0 … 1.5 (above 1 for boosts)
  float brake = 0;      // 0 … 1
  float steering = 0;   // -1 … 1
  float handbrake = 0;  // 0 … 1
  std::uint8_t presses = 0;
  bool operator==(const RunInputStep&) const = default;
};

struct RunInputs {
  int formatVersion = kRunInputsFormatVersion;
  std::string gameVersion{kGameVersion};
  std::uint32_t seed = 0;
  std::string car;
  std::string challenge;
  // The computer drove the player's car: a replay has it on the car again, since its sensors
  // are part of the car the physics simulates.
  bool computerDriven = false;
  std::vector<RunInputStep> steps;
};

struct RunInputsReadResult {
  bool ok = false;
  std::string error;  // "line N: what"
  int line = 0;
  RunInputs inputs;
};

// Longer runs than this are refused: a day of 0.02 s steps.
inline constexpr std::size_t kMaxRunInputSteps = 4320000;

std::string WriteRunInputs(const RunInputs& inputs);
RunInputsReadResult ParseRunInputs(std::string_view text);

// Reads and parses a file; the error names the file.
RunInputsReadResult LoadRunInputs(const std::string& path);
// Writes atomically; false with the error logged.
bool SaveRunInputs(const std::string& path, const RunInputs& inputs);

}  // namespace kestrova
