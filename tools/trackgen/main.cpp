// kestrova-trackgen: builds the game's tracks from their centre-line descriptions with the
// track model's own authoring operations and writes the chain files, scene layouts, check
// pictures and minimaps. The same descriptions always give the same bytes.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <vector>

#include "platform/log.h"
#include "platform/vehicle/vehicle_tuning.h"
#include "tools/trackgen/track_description.h"
#include "tools/trackgen/track_outputs.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  CLI::App app{"Builds the track chains, scene layouts, pictures and minimaps"};
  std::string tracks = std::string(KESTROVA_SOURCE_DATA_DIR) + "/../tools/trackgen/tracks";
  std::string data = KESTROVA_SOURCE_DATA_DIR;
  app.add_option("--tracks", tracks, "folder of track descriptions (*.json)");
  app.add_option("--data", data, "data folder to write into");
  std::string cars = KESTROVA_SOURCE_DATA_DIR;
  app.add_option("--cars", cars, "data folder whose recorded cars and vehicle tunings set the lane speeds");
  CLI11_PARSE(app, argc, argv);

  // The authoring operations log every GenerateTrackData; the summary says what matters.
  kestrova::Log::SetConsoleLevel(kestrova::LogLevel::Warning);
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(tracks))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    std::cerr << "no track descriptions in " << tracks << "\n";
    return 1;
  }
  // Lane speeds fit the car with the least grip among the recorded cars.
  kestrova::trackgen::LaneSpeedLimits limits;
  limits.grip = 0.0f;
  for (const auto& entry : fs::directory_iterator(fs::path(cars) / "records" / "cars")) {
    if (entry.path().extension() != ".json") continue;
    const std::string code = entry.path().stem().string();
    kestrova::VehicleTuningResult tuning =
        kestrova::LoadVehicleTuning((fs::path(cars) / "vehicles" / (code + ".json")).string());
    if (!tuning.tuning) {
      std::cerr << "no vehicle tuning for " << code << ": " << tuning.error << "\n";
      return 1;
    }
    if (limits.grip == 0.0f || tuning.tuning->grip < limits.grip) limits.grip = tuning.tuning->grip;
  }
  if (limits.grip <= 0.0f) {
    std::cerr << "no recorded cars under " << cars << "/records/cars\n";
    return 1;
  }
  std::cout << "lane speeds for a grip of " << limits.grip << "\n";
  bool ok = true;
  for (const fs::path& file : files) {
    try {
      ok &= kestrova::trackgen::WriteTrack(kestrova::trackgen::LoadTrackDescription(file.string()), limits, data,
                                           std::cout);
    } catch (const std::exception& e) {
      std::cerr << e.what() << "\n";
      ok = false;
    }
  }
  return ok ? 0 : 1;
}
