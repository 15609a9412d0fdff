#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "game/core/records_loader.h"
#include "platform/vehicle/vehicle_tuning.h"

namespace kestrova {
namespace {

// The records rank the cars by their performance modifier; the handling must agree, or a
// faster-rated car would be the slower one on the track.
TEST(CarTuning, EveryRecordedCarHasATuningThatAgreesWithItsPerformance) {
  RecordsResult result = LoadGameRecords(std::filesystem::path(KESTROVA_SOURCE_DATA_DIR) / "records");
  ASSERT_TRUE(result.ok());
  std::multimap<float, VehicleTuning> byPerformance;
  for (const auto& car : result.records->cars) {
    std::string path = std::string(KESTROVA_SOURCE_DATA_DIR) + "/vehicles/" + car->ID + ".json";
    VehicleTuningResult tuning = LoadVehicleTuning(path);
    ASSERT_TRUE(tuning.tuning.has_value()) << car->ID << ": " << tuning.error;
    EXPECT_EQ(tuning.tuning->carCode, car->ID);
    byPerformance.emplace(car->performance, *tuning.tuning);
  }
  const VehicleTuning* previous = nullptr;
  for (const auto& [performance, tuning] : byPerformance) {
    if (previous) {
      EXPECT_GE(tuning.topSpeed, previous->topSpeed) << tuning.carCode << " is rated above " << previous->carCode;
      EXPECT_GE(tuning.grip, previous->grip) << tuning.carCode << " is rated above " << previous->carCode;
    }
    previous = &tuning;
  }
}

}  // namespace
}  // namespace kestrova
