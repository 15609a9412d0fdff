/*
 * Turns a car's JSON file into handling values that have passed type and range checks. Reading
 * starts from a tuning filled with built-in defaults and overwrites just the keys the file holds.
 * The first bad field throws, and ParseVehicleTuning turns that into an error text, so a partly
 * read tuning never reaches a caller. TuningForCar sits on top: it tries the car's own file, then
 * the default one, then the built-in values, so a car gets a tuning even with no data folder at
 * all.
 */
#include "platform/vehicle/vehicle_tuning.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/device/application.h"
#include "platform/device/resources.h"
#include "platform/log.h"

namespace kestrova {

namespace {

using nlohmann::json;

// Thrown at the first bad field and caught in ParseVehicleTuning. There `why` follows the quoted
// field name in the message, so word it as the rest of a sentence, such as "is not a number".
struct Refusal {
  std::string field, why;
};

// The fallback is returned as it is, without a range check. A key that is present but null does
// not count as missing; it fails the number test.
float Number(const json& j, const char* field, float fallback, float lo, float hi) {
  if (!j.contains(field)) return fallback;
  const json& v = j.at(field);
  if (!v.is_number()) throw Refusal{field, "is not a number"};
  const double d = v.get<double>();
  if (!std::isfinite(d)) throw Refusal{field, "is not finite"};
  // Both bounds belong to the range. The test runs on the double, before narrowing, so a mass of
  // 1e300 is refused here and never reaches a float that cannot hold it.
  if (d < lo || d > hi)
    throw Refusal{field, "is out of range [" + std::to_string(lo) + ", " + std::to_string(hi) + "]"};
  return static_cast<float>(d);
}

// A clip named relative to the data folder; nothing absolute and no stepping out of it.
std::string SoundPath(const json& j, const char* field, const std::string& fallback) {
  if (!j.contains(field)) return fallback;
  const json& v = j.at(field);
  if (!v.is_string()) throw Refusal{field, "is not a string"};
  const std::string path = v.get<std::string>();
  if (!Resources::IsSafeRelativePath(path)) throw Refusal{field, "is not a relative path inside the data folder"};
  return path;
}

// Looks up known keys only, so a misspelt key raises no error and its field keeps the default.
// Each scalar passes its own current value as the fallback.
VehicleTuning Read(const json& j) {
  if (!j.is_object()) throw Refusal{"(top level)", "is not an object"};
  VehicleTuning t;
  if (j.contains("carCode")) {
    if (!j["carCode"].is_string()) throw Refusal{"carCode", "is not a string"};
    t.carCode = j["carCode"].get<std::string>();
    // The same characters TuningForCar accepts in a code it makes a file name from.
    for (char ch : t.carCode)
      if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_' && ch != '-')
        throw Refusal{"carCode", "has characters other than letters, digits, _ and -"};
  }
  t.mass = Number(j, "mass", t.mass, 50, 50000);
  if (j.contains("chassisSize")) {
    const json& s = j["chassisSize"];
    if (!s.is_array() || s.size() != 3) throw Refusal{"chassisSize", "is not three numbers"};
    // Pairs that start with a string build a JSON object, which lets Number check array elements
    // as if they were named fields. A bad second element is therefore reported as field "y", not
    // as chassisSize.
    json o = {{"x", s[0]}, {"y", s[1]}, {"z", s[2]}};
    t.chassisSize = {Number(o, "x", 1, 0.2f, 30), Number(o, "y", 1, 0.2f, 30), Number(o, "z", 1, 0.2f, 30)};
  }
  t.centerOfMassHeight = Number(j, "centerOfMassHeight", t.centerOfMassHeight, -2, 5);
  if (j.contains("torqueCurve")) {
    const json& c = j["torqueCurve"];
    if (!c.is_array() || c.size() < 2) throw Refusal{"torqueCurve", "needs at least two [rpm, torque] points"};
    // The file's points replace the default curve as a whole. Left in place, the defaults would
    // end at 7200 rpm and the first new point would have to lie above that.
    t.torqueCurve.clear();
    for (const json& p : c) {
      if (!p.is_array() || p.size() != 2) throw Refusal{"torqueCurve", "has a point that is not [rpm, torque]"};
      json o = {{"rpm", p[0]}, {"torque", p[1]}};
      TorquePoint tp{Number(o, "rpm", 0, 0, 30000), Number(o, "torque", 0, 0, 20000)};
      // Strictly increasing: 1000 then 1000 is refused as well as 3000 then 1000, so no two
      // neighbouring points share an rpm.
      if (!t.torqueCurve.empty() && tp.rpm <= t.torqueCurve.back().rpm)
        throw Refusal{"torqueCurve", "rpm values are not increasing"};
      t.torqueCurve.push_back(tp);
    }
  }
  t.idleRpm = Number(j, "idleRpm", t.idleRpm, 100, 10000);
  t.maxRpm = Number(j, "maxRpm", t.maxRpm, 1000, 30000);
  // Compares the final values, whether from the file or the defaults. A file with only idleRpm
  // 8000 is refused against the default maxRpm of 7200, and the message names maxRpm.
  if (t.maxRpm <= t.idleRpm) throw Refusal{"maxRpm", "is not above idleRpm"};
  if (j.contains("gears")) {
    const json& g = j["gears"];
    if (!g.is_array() || g.empty()) throw Refusal{"gears", "needs at least one forward ratio"};
    t.gears.clear();
    for (const json& r : g) {
      // Wrapped under the key "gears" so that a bad ratio is reported with the name of the list.
      json o = {{"gears", r}};
      const float ratio = Number(o, "gears", 1, 0.1f, 20);
      // Equal neighbours are refused too: 3.0, 2.0, 2.0 fails at the third ratio.
      if (!t.gears.empty() && ratio >= t.gears.back())
        throw Refusal{"gears", "ratios do not decrease from first to top"};
      t.gears.push_back(ratio);
    }
  }
  t.reverseRatio = Number(j, "reverseRatio", t.reverseRatio, 0.1f, 20);
  t.gearChangeTime = Number(j, "gearChangeTime", t.gearChangeTime, 0, 3);
  if (j.contains("drive")) {
    // A value that is not a string ends in the last branch and is refused like an unknown word,
    // instead of throwing a type error from the JSON library.
    const std::string d = j["drive"].is_string() ? j["drive"].get<std::string>() : "";
    if (d == "rear")
      t.drive = DriveWheels::Rear;
    else if (d == "front")
      t.drive = DriveWheels::Front;
    else if (d == "all")
      t.drive = DriveWheels::All;
    else
      throw Refusal{"drive", "is not \"rear\", \"front\" or \"all\""};
  }
  t.topSpeed = Number(j, "topSpeed", t.topSpeed, 10, 600);
  t.reverseTopSpeed = Number(j, "reverseTopSpeed", t.reverseTopSpeed, 1, 200);
  t.grip = Number(j, "grip", t.grip, 0.05f, 5);
  t.brakeDeceleration = Number(j, "brakeDeceleration", t.brakeDeceleration, 0.05f, 5);
  t.handbrakeGrip = Number(j, "handbrakeGrip", t.handbrakeGrip, 0, 1);
  t.steerAngleLow = Number(j, "steerAngleLow", t.steerAngleLow, 1, 60);
  t.steerAngleHigh = Number(j, "steerAngleHigh", t.steerAngleHigh, 0.5f, 60);
  t.steerSpeedHigh = Number(j, "steerSpeedHigh", t.steerSpeedHigh, 1, 600);
  t.steerSpeed = Number(j, "steerSpeed", t.steerSpeed, 0.1f, 100);
  t.wheelRadius = Number(j, "wheelRadius", t.wheelRadius, 0.05f, 3);
  t.wheelBase = Number(j, "wheelBase", t.wheelBase, 0.3f, 20);
  t.trackWidth = Number(j, "trackWidth", t.trackWidth, 0.3f, 10);
  t.suspensionRestLength = Number(j, "suspensionRestLength", t.suspensionRestLength, 0.02f, 2);
  t.suspensionStiffness = Number(j, "suspensionStiffness", t.suspensionStiffness, 1, 1000);
  t.suspensionDamping = Number(j, "suspensionDamping", t.suspensionDamping, 0, 100);
  t.antiRoll = Number(j, "antiRoll", t.antiRoll, 0, 1e6f);
  t.downforce = Number(j, "downforce", t.downforce, 0, 100);
  t.engineSound = SoundPath(j, "engineSound", t.engineSound);
  t.skidSound = SoundPath(j, "skidSound", t.skidSound);
  t.crashSound = SoundPath(j, "crashSound", t.crashSound);
  return t;
}

}  // namespace

VehicleTuningResult ParseVehicleTuning(const std::string& text, const std::string& source) {
  // With exceptions turned off, a syntax error gives a discarded value, which must be tested
  // before Read uses it.
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded()) return {std::nullopt, source + ": not valid JSON"};
  try {
    return {Read(j), {}};
  } catch (const Refusal& r) {
    return {std::nullopt, source + ": field \"" + r.field + "\" " + r.why};
  } catch (const json::exception& e) {
    return {std::nullopt, source + ": " + e.what()};
  }
}

// An empty file opens without trouble and is then refused by the parser as invalid JSON.
VehicleTuningResult LoadVehicleTuning(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {std::nullopt, path + ": cannot be read"};
  std::stringstream ss;
  ss << in.rdbuf();
  return ParseVehicleTuning(ss.str(), path);
}

std::string VehicleDataFolder() {
  // The game's data folder first, so an installed game drives its own tunings; a data folder
  // without tunings (a test's partial copy) keeps the source tree's.
  const std::string data = Application::dataPath() + "/vehicles";
  std::error_code ec;
  // The error_code overload reports a missing or unreadable folder as false instead of throwing.
  if (std::filesystem::is_directory(data, ec)) return data;
  return std::string(KESTROVA_SOURCE_DATA_DIR) + "/vehicles";
}

// A loaded tuning keeps the carCode its file gave, or "default" if it gave none; the requested
// code is filled in only when no file could be used.
VehicleTuning TuningForCar(const std::string& carCode) {
  for (const std::string& code : {carCode, std::string("default")}) {
    bool safe = !code.empty();
    // With no dot or slash allowed, the code stays a single file name inside the vehicles folder.
    for (char ch : code) safe = safe && (std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-');
    if (!safe) {
      Log::Error("Vehicle tuning: car code \"" + code + "\" is not a valid file name");
      continue;
    }
    const std::string path = VehicleDataFolder() + "/" + code + ".json";
    // A missing file is normal and moves on silently to the next code; only a file that opens and
    // is then refused gets logged.
    if (!std::ifstream(path)) continue;
    VehicleTuningResult r = LoadVehicleTuning(path);
    if (r.tuning) return *r.tuning;
    Log::Error("Vehicle tuning refused: " + r.error);
  }
  VehicleTuning fallback;
  fallback.carCode = carCode;
  return fallback;
}

}  // namespace kestrova
