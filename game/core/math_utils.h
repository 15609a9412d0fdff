#pragma once
// Score and time texts shown on the garage, selection and loading screens.

#include <cstdint>
#include <string>

namespace kestrova {

// Float to integer without undefined behaviour: toward zero, NaN gives 0, values beyond the
// 64-bit range give its ends. Scores and times reach integers only through these.
std::int64_t TruncateToInteger(double value);
std::int64_t FloorToInteger(double value);

// "{0:0}:{1:00}.{2:00}": minutes unpadded, seconds and hundredths as two digits, every part
// floored (59.999 gives 0:59.99). A time that is not a number or infinite gives "--:--.--".
std::string TimeText(float seconds);
// A value with a fixed number of decimals, rounded half away from zero ("212.5").
std::string FixedText(float value, int decimals);
// A speed in the game's one unit style: FixedText then " km/h" ("212.5 km/h").
std::string SpeedText(float kmh, int decimals);

// The shortest decimal text that reads back as the same 32-bit float ("75.5", "-1", "212.46").
std::string FloatText(float value);

struct MathUtils {
  // Adds an hours field above one hour: 3725.5 gives 1:02:05.50, 3600 gives 60:00.00;
  // "--:--.--" for a time that is not finite.
  static std::string FloatToTimeString(float value);
};

}  // namespace kestrova
