/*
 * Reads and writes the JSON description of a track scene. ParseTrackSceneLayout fills a
 * TrackSceneLayout field by field and turns a std::exception thrown on the way into an error text,
 * so callers test `ok` instead of catching. SerializeTrackSceneLayout writes the same keys back,
 * with floats rounded to three decimals. A variant's start interface is checked in two steps:
 * parsing rejects negative values, and CheckStartInterface tests the upper bound once the chain's
 * interface count is known.
 */
#include "game/track/track_scene_layout.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace kestrova {

namespace {

using Json = nlohmann::ordered_json;

// Rounds to three decimals in double, so that 0.1f is written as 0.1 and not as 0.10000000149.
// Adding 0.0 turns a negative zero into a plain one: -0.0004 rounds to -0.0 and comes out as 0.0.
double Rounded(float v) { return std::round(static_cast<double>(v) * 1000.0) / 1000.0 + 0.0; }
Json Vec(Vector3 v) { return Json::array({Rounded(v.x), Rounded(v.y), Rounded(v.z)}); }
float ReadFloat(const Json& j) {
  double d = j.get<double>();
  // The range is tested before the cast, because converting a double beyond float's range is
  // undefined. 1e39 is finite as a double but is rejected here.
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
    throw std::runtime_error("a number is not finite");
  return static_cast<float>(d);
}

Vector3 ReadVec(const Json& j) {
  if (!j.is_array() || j.size() != 3) throw std::runtime_error("a vector needs 3 numbers");
  return {ReadFloat(j[0]), ReadFloat(j[1]), ReadFloat(j[2])};
}

}  // namespace

// With 25 interfaces a start of 24 passes and 25 fails; with a count of 0 every start is refused.
std::string CheckStartInterface(const TrackVariantEntry& variant, int interfaceCount, std::string_view fileName) {
  if (variant.startInterface >= 0 && variant.startInterface < interfaceCount) return {};
  return std::string(fileName) + ": variant " + variant.name + ": startInterface " +
         std::to_string(variant.startInterface) + " is outside the chain of " + std::to_string(interfaceCount) +
         " interfaces";
}

// Gives the first match when names repeat. The pointer goes into `variants`, so adding or removing
// entries can leave it dangling.
const TrackVariantEntry* TrackSceneLayout::FindVariant(std::string_view name) const {
  for (const TrackVariantEntry& v : variants)
    if (v.name == name) return &v;
  return nullptr;
}

// A missing key throws through at(), and the catch below turns it into the error. On failure
// `layout` may still hold whatever was read before the throw.
TrackSceneLayoutResult ParseTrackSceneLayout(std::string_view text, std::string_view fileName) {
  TrackSceneLayoutResult result;
  try {
    Json j = Json::parse(text.begin(), text.end());
    TrackSceneLayout& l = result.layout;
    l.scene = j.at("scene").get<std::string>();
    l.roadVariant = j.at("roadVariant").get<std::string>();
    // The one optional key: 25 is used when it is absent.
    l.interfacesPerPortion = j.value("interfacesPerPortion", 25);
    for (const Json& v : j.at("variants")) {
      TrackVariantEntry e;
      e.name = v.at("name").get<std::string>();
      e.chain = v.at("chain").get<std::string>();
      e.minimap = v.at("minimap").get<std::string>();
      e.startInterface = v.at("startInterface").get<int>();
      e.startLineIndex = v.at("startLineIndex").get<int>();
      e.length = ReadFloat(v.at("length"));
      // The upper bound of startInterface is the chain's, checked once the chain is read.
      if (e.startInterface < 0)
        throw std::runtime_error("variant " + e.name + ": startInterface " + std::to_string(e.startInterface) +
                                 " is outside the chain");
      if (e.startLineIndex < 0 || e.startLineIndex > 4)
        throw std::runtime_error("variant " + e.name + ": startLineIndex " + std::to_string(e.startLineIndex) +
                                 " is not a start line from 0 to 4");
      l.variants.push_back(std::move(e));
    }
    for (const Json& b : j.at("roadBlocks"))
      l.roadBlocks.push_back({ReadVec(b.at("position")), ReadFloat(b.at("yaw")), ReadVec(b.at("size"))});
    l.blocksToActivate = j.at("blocksToActivate").get<std::vector<int>>();
    for (const Json& z : j.at("brakeZones"))
      l.brakeZones.push_back({z.at("variant").get<std::string>(), z.at("interface").get<int>(),
                              ReadVec(z.at("position")), ReadFloat(z.at("yaw")), ReadVec(z.at("size")),
                              ReadFloat(z.at("speed"))});
    for (const Json& s : j.at("scenery"))
      l.scenery.push_back({s.at("kind").get<std::string>(), s.at("first").get<int>(), s.at("last").get<int>()});
    // Needs the full variant list, so it has to come after the loop over the variants.
    if (l.FindVariant(l.roadVariant) == nullptr) throw std::runtime_error("roadVariant names no variant");
    result.ok = true;
  } catch (const std::exception& e) {
    result.error = std::string(fileName) + ": " + e.what();
  }
  return result;
}

// The ordered JSON type keeps the keys in the order they are set here. A key renamed here must be
// renamed in ParseTrackSceneLayout too.
std::string SerializeTrackSceneLayout(const TrackSceneLayout& l) {
  Json j;
  j["scene"] = l.scene;
  j["roadVariant"] = l.roadVariant;
  j["interfacesPerPortion"] = l.interfacesPerPortion;
  // Set before the loop so that an empty list is written as []; without it the key would be
  // missing and at() would fail on reading.
  j["variants"] = Json::array();
  for (const TrackVariantEntry& v : l.variants)
    j["variants"].push_back({{"name", v.name},
                             {"chain", v.chain},
                             {"minimap", v.minimap},
                             {"startInterface", v.startInterface},
                             {"startLineIndex", v.startLineIndex},
                             {"length", Rounded(v.length)}});
  j["roadBlocks"] = Json::array();
  for (const TrackRoadBlock& b : l.roadBlocks)
    j["roadBlocks"].push_back({{"position", Vec(b.position)}, {"yaw", Rounded(b.yawDegrees)}, {"size", Vec(b.size)}});
  j["blocksToActivate"] = l.blocksToActivate;
  j["brakeZones"] = Json::array();
  for (const TrackBrakeZoneEntry& z : l.brakeZones)
    j["brakeZones"].push_back({{"variant", z.variant},
                               {"interface", z.interfaceIndex},
                               {"position", Vec(z.position)},
                               {"yaw", Rounded(z.yawDegrees)},
                               {"size", Vec(z.size)},
                               {"speed", Rounded(z.targetSpeed)}});
  j["scenery"] = Json::array();
  for (const TrackSceneryRange& s : l.scenery)
    j["scenery"].push_back({{"kind", s.kind}, {"first", s.firstInterface}, {"last", s.lastInterface}});
  return j.dump(1) + "\n";
}

}  // namespace kestrova
