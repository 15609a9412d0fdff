#include "tools/audiogen/car_engines.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "game/core/records_loader.h"
#include "platform/vehicle/vehicle_tuning.h"

namespace kestrova::audiogen {

namespace {

// What the records do not say: how each engine breathes. A car missing here gets the
// defaults, so a new record still has a loop.
const std::map<std::string, EngineCharacter>& Characters() {
  // rasp, intake, pipe Hz, lumpiness, cross-plane, start idle rpm, seed
  static const std::map<std::string, EngineCharacter> characters = {
      {"q17", {0.25, 0.2, 190, 0.06, false, 850, 17}},   // a saloon's four, quiet silencer
      {"rz64", {0.2, 0.35, 240, 0.08, false, 900, 64}},  // twin carburettors breathing loud
      {"drn", {0.15, 0.25, 210, 0.05, false, 800, 3}},   // the vee six's banks alternate
      {"q58", {0.1, 0.3, 160, 0.04, false, 700, 58}},    // a long, smooth straight six
      {"hl5", {0.45, 0.5, 260, 0.22, false, 1000, 5}},   // a hot cam and open trumpets: lumpy
      {"miro", {0.3, 0.35, 300, 0.1, false, 950, 9}},    // a small twin-cam, buzzy
      {"kb2", {0.2, 0.3, 250, 0.06, false, 750, 2}},     // a high-revving flat-plane eight
  };
  return characters;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

}  // namespace

CarEngines LoadCarEngines() {
  CarEngines out;
  out.shared.engine = {4, CylinderLayout::Inline, {}};
  out.shared.idleRpm = TuningForCar("default").idleRpm;
  const RecordsResult records = LoadGameRecords(std::filesystem::path(KESTROVA_SOURCE_DATA_DIR) / "records");
  if (!records.ok()) {
    out.error = records.errors.empty() ? "the records did not load" : records.errors.front().ToString();
    return out;
  }
  for (const auto& car : records.records->cars) {
    EngineVoice voice;
    voice.code = Lower(car->ID);
    voice.engine = ParseEngineLine(car->carInfoText);
    if (voice.engine.cylinders == 0) {
      out.error = "cars/" + car->ID + ".json: carInfoText: " + voice.engine.error;
      return out;
    }
    voice.idleRpm = TuningForCar(car->ID).idleRpm;
    if (auto it = Characters().find(voice.code); it != Characters().end()) voice.character = it->second;
    out.voices.push_back(voice);
  }
  return out;
}

}  // namespace kestrova::audiogen
