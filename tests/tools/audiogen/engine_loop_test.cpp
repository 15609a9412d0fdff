// The shipped engine loops, measured: each car's loop fires at its engine's rate at idle
// (cylinders × idle rpm / 120) and plays round without a seam.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "game/core/records_loader.h"
#include "platform/audio/wav_reader.h"
#include "platform/vehicle/car_sounds.h"
#include "tools/audiogen/engine_line.h"

namespace kestrova {
namespace {

WavData ReadShipped(const std::string& resource) {
  std::ifstream in(std::string(KESTROVA_SOURCE_DATA_DIR) + "/" + resource, std::ios::binary);
  return ReadWav({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
}

// The repetition rate of a loop from its circular autocorrelation: the shortest lag that
// comes close to the best match. An uneven engine repeats exactly only once per cycle, but
// its firings already match nearly as well, and the first of those is the firing rate.
double RepetitionHz(const WavData& wav) {
  constexpr int kDecimate = 4;  // the firing lies far below a quarter of the sample rate
  std::vector<double> x;
  for (std::size_t i = 0; i + kDecimate <= wav.samples.size(); i += kDecimate) {
    double sum = 0;
    for (int k = 0; k < kDecimate; ++k) sum += wav.samples[i + k];
    x.push_back(sum / kDecimate);
  }
  double mean = 0;
  for (double v : x) mean += v / double(x.size());
  for (double& v : x) v -= mean;
  const double rate = double(wav.frequency) / kDecimate;
  const int n = static_cast<int>(x.size()), shortest = int(rate / 500), longest = int(rate / 10);
  std::vector<double> r(longest + 2);
  for (int lag = 0; lag < longest + 2; ++lag) {
    double sum = 0;
    for (int i = 0; i < n; ++i) sum += x[i] * x[(i + lag) % n];
    r[lag] = sum;
  }
  const double best = *std::max_element(r.begin() + shortest, r.begin() + longest);
  for (int lag = shortest; lag <= longest; ++lag)
    if (r[lag] >= 0.85 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
      // A parabola through the peak and its neighbours places it between samples.
      const double a = r[lag - 1], b = r[lag], c = r[lag + 1];
      const double shift = (a - 2 * b + c) != 0 ? 0.5 * (a - c) / (a - 2 * b + c) : 0;
      return rate / (lag + shift);
    }
  return 0;
}

TEST(EngineLoops, EachLoopFiresAtItsEnginesRateAtIdleAndLoopsWithoutASeam) {
  const RecordsResult records = LoadGameRecords(std::filesystem::path(KESTROVA_SOURCE_DATA_DIR) / "records");
  ASSERT_TRUE(records.ok());
  struct Loop {
    std::string what, clip;
    int cylinders;
    float idleRpm;
  };
  std::vector<Loop> loops;
  for (const auto& car : records.records->cars) {
    const VehicleTuning tuning = TuningForCar(car->ID);
    loops.push_back({car->ID + " (" + car->carInfoText + ")", CarSounds::OwnEngineLoop(tuning),
                     audiogen::ParseEngineLine(car->carInfoText).cylinders, tuning.idleRpm});
  }
  const VehicleTuning shared = TuningForCar("default");
  loops.push_back({"the shared loop, a four", shared.engineSound, 4, shared.idleRpm});
  EXPECT_EQ(loops.size(), 8u);

  for (const Loop& loop : loops) {
    SCOPED_TRACE(loop.what);
    ASSERT_FALSE(loop.clip.empty());
    const WavData wav = ReadShipped(loop.clip);
    ASSERT_TRUE(wav.error.empty()) << loop.clip << ": " << wav.error;
    ASSERT_EQ(wav.channels, 1);
    const double firingHz = loop.cylinders * loop.idleRpm / 120.0;
    EXPECT_NEAR(RepetitionHz(wav), firingHz, 0.02 * firingHz) << loop.clip;

    // Round the seam the wave steps no further than it does inside the loop.
    const std::vector<float>& s = wav.samples;
    std::vector<float> steps;
    for (std::size_t i = 1; i < s.size(); ++i) steps.push_back(std::fabs(s[i] - s[i - 1]));
    std::sort(steps.begin(), steps.end());
    EXPECT_LE(std::fabs(s.front() - s.back()), steps[steps.size() * 99 / 100]) << loop.clip;
  }
}

}  // namespace
}  // namespace kestrova
