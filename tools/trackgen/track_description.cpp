/*
 * Reads a track description from JSON into plain structs, filling in defaults for fields that are
 * left out. LoadTrackDescription walks the route and the variants in file order and hands the
 * nested objects to ReadSegment and ReadLanes. Problems end in a std::runtime_error, so a caller
 * gets a complete description or none.
 */
#include "tools/trackgen/track_description.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace kestrova::trackgen {

namespace {

using Json = nlohmann::json;

std::vector<LaneDescription> ReadLanes(const Json& j) {
  std::vector<LaneDescription> lanes;
  for (const Json& l : j) lanes.push_back({l.value("t", 0.5f), l.value("reverse", false)});
  return lanes;
}

// The first key found decides the kind, so "straight" wins over "arc" and "arc" over "close". An
// arc must also give its angle; rise, scenery and noLaneChange apply to all three kinds.
Segment ReadSegment(const Json& j) {
  Segment s;
  if (j.contains("straight")) {
    s.kind = Segment::Kind::Straight;
    s.length = j["straight"].get<float>();
  } else if (j.contains("arc")) {
    s.kind = Segment::Kind::Arc;
    s.radius = j["arc"].get<float>();
    s.angle = j.at("angle").get<float>();
    s.bank = j.value("bank", 0.0f);
  } else if (j.contains("close")) {
    s.kind = Segment::Kind::Close;
  } else {
    throw std::runtime_error("a route segment needs \"straight\", \"arc\" or \"close\": " + j.dump());
  }
  s.rise = j.value("rise", 0.0f);
  s.scenery = j.value("scenery", std::string());
  s.noLaneChange = j.value("noLaneChange", false);
  return s;
}

}  // namespace

TrackDescription LoadTrackDescription(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error(path + ": cannot be read");
  Json j;
  try {
    j = Json::parse(in);
    TrackDescription d;
    d.scene = j.at("scene").get<std::string>();
    d.straightSpacing = j.value("straightSpacing", 20.0f);
    d.curveSpacing = j.value("curveSpacing", 8.0f);
    for (const Json& s : j.at("route")) d.route.push_back(ReadSegment(s));
    // The order matters to WriteTrack: the first variant becomes the scene's road, and a reversed
    // variant must come after the one it names.
    for (const Json& v : j.at("variants")) {
      VariantDescription vd;
      vd.name = v.at("name").get<std::string>();
      vd.reverseOf = v.value("reverseOf", std::string());
      vd.width = v.value("width", 12.0f);
      if (v.contains("lanes")) vd.lanes = ReadLanes(v["lanes"]);
      vd.monoToDouble = v.value("monoToDouble", false);
      if (v.contains("extraLanes")) vd.extraLanes = ReadLanes(v["extraLanes"]);
      if (v.contains("displace")) {
        // Both entries are required: at() throws when the array holds fewer than two.
        vd.displaceFirst = v["displace"].at(0).get<float>();
        vd.displaceSecond = v["displace"].at(1).get<float>();
      }
      vd.maxSpeed = v.value("maxSpeed", 150.0f);
      vd.minSpeed = v.value("minSpeed", 50.0f);
      vd.corneringBias = v.value("corneringBias", 1.0f);
      vd.startInterface = v.value("startInterface", 0);
      vd.startLineIndex = v.value("startLineIndex", 0);
      vd.brakeZones = v.value("brakeZones", false);
      vd.waypoints = v.value("waypoints", std::string("NONE"));
      vd.preferredNodeIndex = v.value("preferredNodeIndex", -1);
      // A reversed variant takes its lanes from its base, so it may leave them out. The limit
      // covers the described lanes and does not count extraLanes.
      if (vd.reverseOf.empty() && (vd.lanes.empty() || vd.lanes.size() > 5))
        throw std::runtime_error("variant " + vd.name + " needs 1 to 5 lanes");
      d.variants.push_back(std::move(vd));
    }
    if (j.contains("roadBlocks"))
      for (const Json& b : j["roadBlocks"]) d.roadBlocks.push_back({b.at("at").get<float>(), b.value("side", 1.0f)});
    return d;
  } catch (const Json::exception& e) {
    // Syntax errors, missing keys and wrong types from the JSON library arrive here and gain the
    // path. The runtime_errors thrown above are not Json exceptions and pass through with their
    // own text.
    throw std::runtime_error(path + ": " + e.what());
  }
}

}  // namespace kestrova::trackgen
