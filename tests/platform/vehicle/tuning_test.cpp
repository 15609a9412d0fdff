/*
 * Feeds tuning JSON to the parser as text and as files, and checks both the values read and the
 * errors given. A result holds either a tuning or an error text, so tests check `tuning` before
 * reading through it. The last test redirects the process-wide data path, which decides where
 * tunings are looked up, and has to reset it at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/device/application.h"
#include "platform/device/files.h"
#include "platform/vehicle/vehicle_tuning.h"
#include "tests/platform/device/temp_folder.h"
#include "tests/support/test_world.h"

namespace kestrova {
namespace {

TEST(VehicleTuning, RefusesBadFilesNamingTheField) {
  struct Case {
    const char* text;
    const char* field;
  };
  // Each text breaks one rule. Gears must fall, so [1.0, 2.0] is refused, and when maxRpm 800 lies
  // below idleRpm 900 the error names maxRpm. Sound paths may neither climb out with ".." nor be
  // absolute.
  for (Case c :
       {Case{"{\"mass\": -3}", "mass"}, Case{"{\"mass\": 0}", "mass"}, Case{"{\"gears\": []}", "gears"},
        Case{"{\"gears\": [1.0, 2.0]}", "gears"}, Case{"{\"topSpeed\": \"fast\"}", "topSpeed"},
        Case{"{\"grip\": 99}", "grip"}, Case{"{\"torqueCurve\": [[1000, 200]]}", "torqueCurve"},
        Case{"{\"drive\": \"sideways\"}", "drive"}, Case{"{\"maxRpm\": 800, \"idleRpm\": 900}", "maxRpm"},
        Case{"{\"carCode\": \"../x\"}", "carCode"}, Case{"{\"engineSound\": \"../../etc/passwd\"}", "engineSound"},
        Case{"{\"crashSound\": \"/tmp/crash.wav\"}", "crashSound"}, Case{"{\"skidSound\": 3}", "skidSound"}}) {
    const VehicleTuningResult r = ParseVehicleTuning(c.text, "cars/x.json");
    EXPECT_FALSE(r.tuning) << c.text;
    EXPECT_NE(r.error.find("cars/x.json"), std::string::npos) << r.error;
    // The field is searched with its quotation marks, so the bare word elsewhere in the message
    // would not count.
    EXPECT_NE(r.error.find(std::string("\"") + c.field + "\""), std::string::npos) << r.error;
  }
  EXPECT_NE(ParseVehicleTuning("{ nope", "a.json").error.find("not valid JSON"), std::string::npos);
}

TEST(VehicleTuning, ReadsFieldsAndKeepsDefaults) {
  const VehicleTuningResult r = ParseVehicleTuning(R"({"carCode": "Q17", "mass": 1100, "gears": [3.0, 2.0, 1.0],
      "drive": "all", "chassisSize": [1.7, 1.3, 4.0], "engineSound": "audio/engine_loop_q17.wav"})",
                                                   "q17.json");
  ASSERT_TRUE(r.tuning) << r.error;
  EXPECT_EQ(r.tuning->carCode, "Q17");
  EXPECT_EQ(r.tuning->mass, 1100);
  EXPECT_EQ(r.tuning->gears.size(), 3u);
  EXPECT_EQ(r.tuning->drive, DriveWheels::All);
  // Compared with a default-built tuning instead of a number, so changing a default doesn't break
  // the test.
  EXPECT_EQ(r.tuning->topSpeed, VehicleTuning{}.topSpeed);
  EXPECT_EQ(r.tuning->engineSound, "audio/engine_loop_q17.wav");
  EXPECT_EQ(r.tuning->crashSound, VehicleTuning{}.crashSound);
}

TEST(VehicleTuning, EveryShippedTuningLoads) {
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(VehicleDataFolder())) {
    const VehicleTuningResult r = LoadVehicleTuning(e.path().string());
    EXPECT_TRUE(r.tuning) << r.error;
    // Cars are looked up by file name, so Q17.json must carry the code Q17.
    if (r.tuning) EXPECT_EQ(r.tuning->carCode, e.path().stem().string());
    ++files;
  }
  // An empty folder would otherwise pass without checking anything.
  EXPECT_GT(files, 0);
  EXPECT_EQ(TuningForCar("default").carCode, "default");
  EXPECT_EQ(TuningForCar("NO_SUCH_CAR").carCode, "default");
}

// An installed game has no source tree: its tunings come from the data folder it runs with.
TEST(VehicleTuning, TuningsComeFromTheGamesDataFolder) {
  testing::TempFolder data;
  ASSERT_TRUE(Files::CreateDirectories(data / "vehicles"));
  // Must be read before SetDataPath, which moves VehicleDataFolder to the temporary folder.
  const TextFile shipped = Files::ReadAllText(VehicleDataFolder() + "/Q17.json");
  ASSERT_TRUE(shipped) << shipped.error;
  nlohmann::json json = nlohmann::json::parse(shipped.text);
  // The altered value tells the copy apart from the shipped file.
  json["topSpeed"] = 123.0;
  ASSERT_TRUE(Files::WriteAllText(data / "vehicles/Q17.json", json.dump()));
  Application::SetDataPath(data.path());
  EXPECT_EQ(VehicleDataFolder(), data.path() + "/vehicles");
  EXPECT_EQ(TuningForCar("Q17").topSpeed, 123.0f);
  Application::SetDataPath("");
}

}  // namespace
}  // namespace kestrova
