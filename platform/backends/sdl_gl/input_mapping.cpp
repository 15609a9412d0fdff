/*
 * Turns a JSON settings file into an InputMapping and back. Load starts from Defaults, lets the
 * entries that are present replace theirs, and goes back to a fresh set of defaults when an entry
 * throws. Keys and KeyList convert between key codes and the names stored in the file, and the
 * Float helpers check the numbers on the way in. Save writes the same layout that Load reads.
 */
#include "platform/backends/sdl_gl/input_mapping.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/device/files.h"
#include "platform/log.h"

namespace kestrova {

namespace {
// An unknown or non-string entry costs only itself: it is logged with where it stood and skipped.
// The result can therefore be shorter than the list, or empty.
std::vector<KeyCode> Keys(const nlohmann::json& list, const std::string& where) {
  std::vector<KeyCode> out;
  for (const auto& k : list) {
    KeyCode code = k.is_string() ? KeyFromName(k.get<std::string>()) : KeyCode::None;
    if (code == KeyCode::None)
      Log::Warning("Input settings: unknown key " + k.dump() + " in " + where);
    else
      out.push_back(code);
  }
  return out;
}

// A number past a float's range would turn into infinity and be written back as null,
// losing every control at the next start.
float Float(const nlohmann::json& value) {
  const double v = value.get<double>();
  // The test runs on the double, before the narrowing: 1e39 is finite as a double but above the
  // largest float, about 3.4e38, so it throws.
  if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max())
    throw std::out_of_range(value.dump() + " is out of range");
  return static_cast<float>(v);
}

// Only a missing key gives the fallback; a key that is present but holds a string or null makes
// get throw, which rejects the whole file.
float Float(const nlohmann::json& object, const char* key, float fallback) {
  return object.contains(key) ? Float(object.at(key)) : fallback;
}

nlohmann::json KeyList(const std::vector<KeyCode>& keys) {
  nlohmann::json a = nlohmann::json::array();
  for (KeyCode k : keys) a.push_back(KeyName(k));
  return a;
}
}  // namespace

InputMapping InputMapping::Defaults() {
  InputMapping m;
  m.zones = {
      {"throttle", {0.90f, 0.18f}, {KeyCode::UpArrow, KeyCode::W}, {"righttrigger", "a"}},
      {"brake", {0.10f, 0.18f}, {KeyCode::DownArrow, KeyCode::S}, {"lefttrigger", "b"}},
      {"left", {0.22f, 0.18f}, {KeyCode::LeftArrow, KeyCode::A}, {"dpleft"}},
      {"right", {0.34f, 0.18f}, {KeyCode::RightArrow, KeyCode::D}, {"dpright"}},
      {"handbrake", {0.78f, 0.12f}, {KeyCode::Space}, {"x"}},
  };
  m.tiltLeft = {KeyCode::LeftArrow, KeyCode::A};
  m.tiltRight = {KeyCode::RightArrow, KeyCode::D};
  return m;
}

InputMapping InputMapping::Load(const std::string& path) {
  InputMapping m = Defaults();
  if (!Files::Exists(path)) return m;
  TextFile file = Files::ReadAllText(path);
  if (!file) {
    Log::Error("Input settings " + file.error + "; using the default keys");
    return m;
  }
  nlohmann::json j = nlohmann::json::parse(file.text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    Log::Error("Input settings " + path + " are not valid JSON; using the default keys");
    return m;
  }
  try {
    if (j.contains("zones")) {
      // A zones entry replaces the whole default list rather than merging by name, so a file with
      // two zones leaves exactly two.
      m.zones.clear();
      for (const auto& z : j.at("zones")) {
        TouchZone zone;
        zone.name = z.at("name").get<std::string>();
        zone.point = {Float(z.at("x")), Float(z.at("y"))};
        zone.keys = Keys(z.value("keys", nlohmann::json::array()), "zone " + zone.name);
        zone.gamepad = z.value("gamepad", std::vector<std::string>{});
        m.zones.push_back(std::move(zone));
      }
    }
    if (j.contains("tilt")) {
      const auto& t = j.at("tilt");
      // An empty list is kept and leaves that direction without keys; leaving the entry out keeps
      // the default ones.
      if (t.contains("left")) m.tiltLeft = Keys(t.at("left"), "tilt");
      if (t.contains("right")) m.tiltRight = Keys(t.at("right"), "tilt");
      // contains() answers false on a number or a list, so the two lines above pass quietly; this
      // throw sends such a file to the catch below.
      if (!t.is_object()) throw std::invalid_argument("tilt is not an object");
      m.maxTilt = Float(t, "max", m.maxTilt);
      m.tiltRate = Float(t, "rate", m.tiltRate);
      m.tiltAxis = t.value("gamepadAxis", m.tiltAxis);
    }
    if (j.contains("secondFinger")) {
      KeyCode k = KeyFromName(j.at("secondFinger").get<std::string>());
      if (k == KeyCode::None)
        Log::Warning("Input settings: unknown second-finger key " + j.at("secondFinger").dump());
      else
        m.secondFinger = k;
    }
    m.triggerThreshold = Float(j, "triggerThreshold", m.triggerThreshold);
  } catch (const std::exception& e) {
    Log::Error("Input settings " + path + " have a bad entry (" + e.what() + "); using the default keys");
    // m may already hold some of the file's entries, so new defaults are returned instead of a
    // half-applied mix.
    return Defaults();
  }
  return m;
}

bool InputMapping::Save(const std::string& path) const {
  nlohmann::json j;
  j["zones"] = nlohmann::json::array();
  for (const TouchZone& z : zones)
    j["zones"].push_back(
        {{"name", z.name}, {"x", z.point.x}, {"y", z.point.y}, {"keys", KeyList(z.keys)}, {"gamepad", z.gamepad}});
  j["tilt"] = {{"left", KeyList(tiltLeft)},
               {"right", KeyList(tiltRight)},
               {"max", maxTilt},
               {"rate", tiltRate},
               {"gamepadAxis", tiltAxis}};
  j["secondFinger"] = KeyName(secondFinger);
  j["triggerThreshold"] = triggerThreshold;
  std::ofstream out(path);
  out << j.dump(2) << "\n";
  if (!out) {
    Log::Error("Input settings could not be written: " + path);
    return false;
  }
  return true;
}

}  // namespace kestrova
