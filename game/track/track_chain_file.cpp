/*
 * Turns a track chain into JSON text and back. Loading runs from LoadTrackChainFile through
 * ParseTrackChain to ReadChain, which checks values as it copies them and calls ReadInterface for
 * each cross-section; a failed check throws ChainError, which ParseTrackChain turns into a result
 * with ok false. Saving runs from SaveTrackChainFile through SerializeTrackChain, with
 * WriteInterface supplying one line per interface. The field tables and kModeNames serve both
 * directions, so a change there alters what is written and what is accepted.
 */
#include "game/track/track_chain_file.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/log.h"

namespace kestrova {

namespace {

using Json = nlohmann::ordered_json;

// ReadChain compares this text exactly and accepts no version but kVersion, older or newer, so
// changing either one shuts out existing files.
constexpr std::string_view kFormat = "kestrova-track-chain";
constexpr int kVersion = 1;

// The manager's scalar authoring fields, each under its own name: one table for reading and
// writing so that the two cannot drift apart.
struct FloatField {
  // The key doubles as the field's name in error messages. The member pointer lets one loop reach
  // each field as chain.*f.member.
  const char* key;
  float RaceTrackChain::*member;
};
struct IntField {
  const char* key;
  int RaceTrackChain::*member;
};
struct BoolField {
  const char* key;
  bool RaceTrackChain::*member;
};

// A field added here is written and read with no further code. Keys are optional on reading: after
// a rename, files with the old key still load, but the field silently keeps its default.
constexpr FloatField kFloatFields[] = {
    {"_interfaceSpacing", &RaceTrackChain::_interfaceSpacing},
    {"_autopop_MaxSpeed", &RaceTrackChain::_autopop_MaxSpeed},
    {"_autopop_MinSpeed", &RaceTrackChain::_autopop_MinSpeed},
    {"_autopop_CorneringBias", &RaceTrackChain::_autopop_CorneringBias},
    {"_minTrackPrediction", &RaceTrackChain::_minTrackPrediction},
    {"_maxTrackPrediction", &RaceTrackChain::_maxTrackPrediction},
    {"_prediction_SpeedRatio", &RaceTrackChain::_prediction_SpeedRatio},
    {"_trackSlipModifier", &RaceTrackChain::_trackSlipModifier},
    {"multiplyFactor", &RaceTrackChain::multiplyFactor},
    {"firstNodePosition", &RaceTrackChain::firstNodePosition},
    {"secondNodePosition", &RaceTrackChain::secondNodePosition},
};
constexpr IntField kIntFields[] = {
    {"_currentInterface", &RaceTrackChain::_currentInterface},
    {"_visualFlags", &RaceTrackChain::_visualFlags},
    {"_castLayer", &RaceTrackChain::_castLayer},
    {"firstInterfaceToChange", &RaceTrackChain::firstInterfaceToChange},
    {"lastInterfaceToChange", &RaceTrackChain::lastInterfaceToChange},
};
constexpr BoolField kBoolFields[] = {
    {"_showRuntimeSettings", &RaceTrackChain::_showRuntimeSettings},
    {"_showInterfaceCreationSettings", &RaceTrackChain::_showInterfaceCreationSettings},
    {"_showInterfaceEditor", &RaceTrackChain::_showInterfaceEditor},
    {"_showDisplaySettings", &RaceTrackChain::_showDisplaySettings},
    {"_showRaceLineNodesEditor", &RaceTrackChain::_showRaceLineNodesEditor},
    {"_showAutoPopulationSettings", &RaceTrackChain::_showAutoPopulationSettings},
    {"_showRaceSetupSettings", &RaceTrackChain::_showRaceSetupSettings},
    {"_showEnvironmentSettings", &RaceTrackChain::_showEnvironmentSettings},
    {"_showTrackSurfaceModifiers", &RaceTrackChain::_showTrackSurfaceModifiers},
    {"_showMyTools", &RaceTrackChain::_showMyTools},
    {"_autopop_MatchLaneSpeeds", &RaceTrackChain::_autopop_MatchLaneSpeeds},
    {"_autopop_MaximumInfluences", &RaceTrackChain::_autopop_MaximumInfluences},
};

// A name's place in this list is the numeric value of its WaypointAutoGenerationMode: the writer
// indexes the list with the mode and the reader casts the index back. The order has to follow the
// enum, and the search loop in ReadChain has its own count of 3.
constexpr const char* kModeNames[] = {"NONE", "DIRECT", "REVERSE"};

// Thrown by Reader::Fail and caught in ParseTrackChain. It does not derive from std::exception, so
// a handler for that type would miss it.
struct ChainError {
  std::string what;
  int interfaceIndex = -1;
};

// ---- writing -------------------------------------------------------------------------------

// A float as the double with the float's shortest decimal form, so the file shows "0.3" and
// reads back as exactly the same float.
double JsonFloat(float value, float scale, bool round) {
  // scale is the number of steps per unit: with 1e3, 12.34567 becomes 12345.67, rounds to 12346
  // and ends as 12.346.
  if (round) value = static_cast<float>(std::round(static_cast<double>(value) * scale) / scale);
  if (value == 0.0f) value = 0.0f;  // no "-0.0" in files
  char buffer[32];
  // Widening 0.3f directly would put 0.30000001192092896 in the file. The shortest form of a float
  // is far below 32 characters, which leaves room for the terminator that strtod needs.
  auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  *end = '\0';
  return std::strtod(buffer, nullptr);
}

// Carries the rounding choice, so that callers name only a scale for each number. With round false
// the scales have no effect.
struct Writer {
  bool round;
  Json Number(float v, float scale) const { return JsonFloat(v, scale, round); }
  Json Vector(Vector3 v, float scale) const {
    return Json::array({Number(v.x, scale), Number(v.y, scale), Number(v.z, scale)});
  }
  Json Colour(Color c) const {
    return Json::array({Number(c.r, 1e4f), Number(c.g, 1e4f), Number(c.b, 1e4f), Number(c.a, 1e4f)});
  }
};

Json WriteInterface(const TrackInterface& ti, const Writer& w) {
  Quaternion q = ti.rotation();
  Json j;
  j["p"] = w.Vector(ti.position(), 1e3f);
  // The order x, y, z, w has to match the one in which ReadInterface fills the Quaternion.
  j["r"] = Json::array({w.Number(q.x, 1e6f), w.Number(q.y, 1e6f), w.Number(q.z, 1e6f), w.Number(q.w, 1e6f)});
  j["w"] = w.Number(ti.width(), 1e3f);
  j["radius"] = w.Number(ti.radius(), 1e3f);
  // These three keys are written only when they differ from the defaults of TrackInterface, false
  // and 0. ReadInterface leaves the defaults in place where a key is absent, so nothing is lost.
  if (ti.isLocked()) j["locked"] = true;
  if (ti.noLaneChange()) j["noLaneChange"] = true;
  if (ti.GetTrackDistance() > 0.0f) j["trackDistance"] = w.Number(ti.GetTrackDistance(), 1e3f);
  Json lanes = Json::array();
  for (int k = 0; k < ti.raceLineNodeCount(); ++k) {
    const RaceLineNode& node = *ti.GetRaceLineNode(k);
    // A lane is a bare triple read back by position: t 0.5 at speed 40 without reverse gives
    // [0.5,40.0,0].
    lanes.push_back(Json::array({w.Number(node.tValue(), 1e4f), w.Number(node.speed(), 1e2f), node.reverse() ? 1 : 0}));
  }
  j["lanes"] = std::move(lanes);
  return j;
}

// ---- reading -------------------------------------------------------------------------------

struct Reader {
  int interfaceIndex = -1;

  // Being [[noreturn]], it lets the code after a check rely on the check having held. The index is
  // whatever ReadChain last stored, so it must be set before an interface is read.
  [[noreturn]] void Fail(std::string what) const { throw ChainError{std::move(what), interfaceIndex}; }

  // For required keys. On a value that is not an object find also returns end, so callers test
  // is_object first to report the real cause.
  const Json& Member(const Json& object, const char* key) const {
    auto it = object.find(key);
    if (it == object.end()) Fail(std::string("missing \"") + key + "\"");
    return *it;
  }
  // Whole numbers pass too, so 12 and 12.0 are equal here. 1e39 is a valid double but lies above
  // the largest float, about 3.4e38, and is refused.
  float Float(const Json& value, const char* what) const {
    if (!value.is_number()) Fail(std::string(what) + " is not a number");
    double d = value.get<double>();
    // Checked before narrowing: a double beyond the float range has no float value.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
      Fail(std::string(what) + " is not a finite number");
    return static_cast<float>(d);
  }
  // Accepts 3 but not 3.0, which the library stores as a floating-point number.
  int Int(const Json& value, const char* what) const {
    if (!value.is_number_integer()) Fail(std::string(what) + " is not an integer");
    auto v = value.get<long long>();
    // Tested while still 64 bits wide: 3000000000 is refused here, where the cast alone would
    // change its value.
    if (v < -(1LL << 31) || v >= (1LL << 31)) Fail(std::string(what) + " is out of range");
    return static_cast<int>(v);
  }
  bool Bool(const Json& value, const char* what) const {
    if (!value.is_boolean()) Fail(std::string(what) + " is not true or false");
    return value.get<bool>();
  }
  std::string String(const Json& value, const char* what) const {
    if (!value.is_string()) Fail(std::string(what) + " is not a text");
    return value.get<std::string>();
  }
  // A fixed-size array of numbers.
  template <size_t N>
  std::array<float, N> Floats(const Json& value, const char* what) const {
    // The count is exact, so a position of two or four numbers fails instead of being padded or
    // cut.
    if (!value.is_array() || value.size() != N) Fail(std::string(what) + " needs " + std::to_string(N) + " numbers");
    std::array<float, N> out{};
    for (size_t i = 0; i < N; ++i) out[i] = Float(value[i], what);
    return out;
  }
  Vector3 Vector(const Json& value, const char* what) const {
    auto f = Floats<3>(value, what);
    return {f[0], f[1], f[2]};
  }
  Color Colour(const Json& value, const char* what) const {
    auto f = Floats<4>(value, what);
    return {f[0], f[1], f[2], f[3]};
  }
};

// Rotation and width are checked before the TrackInterface is built, because its constructor
// derives axes and wall nodes from them at once. A failed check leaves by exception, so a
// half-read interface does not reach the chain.
TrackInterface ReadInterface(const Json& j, Reader& r) {
  if (!j.is_object()) r.Fail("is not an object");
  Vector3 position = r.Vector(r.Member(j, "p"), "position");
  auto q = r.Floats<4>(r.Member(j, "r"), "rotation");
  Quaternion rotation{q[0], q[1], q[2], q[3]};
  const float norm =
      std::sqrt(rotation.x * rotation.x + rotation.y * rotation.y + rotation.z * rotation.z + rotation.w * rotation.w);
  // Has to come before the normalising below, which would divide by zero for [0, 0, 0, 0].
  if (!(norm > 1e-6f)) r.Fail("rotation is zero");
  // A rotation off unit length scales the axes and with them the wall nodes and lanes; the
  // rounding of written files (1e-6 a component) stays well inside the tolerance and is kept
  // exactly, so that a file read and written again is unchanged.
  if (std::fabs(norm - 1.0f) > 1e-4f) {
    Log::Warning("Track chain: interface " + std::to_string(r.interfaceIndex) + ": rotation of length " +
                 std::to_string(norm) + " normalised");
    // For example, [0, 0, 0, 2] has length 2 and becomes [0, 0, 0, 1].
    rotation = {rotation.x / norm, rotation.y / norm, rotation.z / norm, rotation.w / norm};
  }
  float width = r.Float(r.Member(j, "w"), "width");
  if (!(width > 0.0f)) r.Fail("width " + std::to_string(width) + " is not above 0");
  TrackInterface ti(position, rotation, width);
  ti.SetRadius(r.Float(r.Member(j, "radius"), "radius"));
  // The const operator[] must not be given an absent key, so contains has to be asked first.
  if (j.contains("locked")) ti.SetLocked(r.Bool(j["locked"], "locked"));
  if (j.contains("noLaneChange")) ti.SetNoLaneChange(r.Bool(j["noLaneChange"], "noLaneChange"));
  if (j.contains("trackDistance")) ti.SetTrackDistance(r.Float(j["trackDistance"], "trackDistance"));
  const Json& lanes = r.Member(j, "lanes");
  if (!lanes.is_array()) r.Fail("lanes is not a list");
  if (lanes.empty()) r.Fail("has no lane");
  // AddRaceLineNode does nothing once the maximum is reached, so without this check a sixth entry
  // would overwrite the fifth lane in the loop below.
  if (lanes.size() > static_cast<size_t>(TrackInterface::kMaxRaceLineNodes))
    r.Fail("has " + std::to_string(lanes.size()) + " lanes, more than 5");
  for (const Json& lane : lanes) {
    if (!lane.is_array() || lane.size() != 3) r.Fail("a lane needs [t, speed, reverse]");
    ti.AddRaceLineNode(nullptr);
    // Fetched anew for each lane, because the next append may move the vector's storage and leave
    // an older reference dangling.
    RaceLineNode& node = *ti.GetRaceLineNode(ti.raceLineNodeCount() - 1);
    const float t = r.Float(lane[0], "lane t");
    // t runs from the left wall node at 0 to the right one at 1; a value outside would put the
    // lane beyond a wall.
    if (t < 0.0f || t > 1.0f) r.Fail("lane t " + std::to_string(t) + " is outside 0 to 1");
    const float speed = r.Float(lane[1], "lane speed");
    if (speed < 0.0f) r.Fail("lane speed " + std::to_string(speed) + " is negative");
    node.SetTValue(t);
    node.SetSpeed(speed);
    int reverse = r.Int(lane[2], "lane reverse flag");
    if (reverse != 0 && reverse != 1) r.Fail("lane reverse flag is not 0 or 1");
    node.SetReverse(reverse == 1);
  }
  // AddRaceLineNode placed each lane by its default t, before the file's t was known, so the
  // positions are worked out again here.
  ti.RecalculateRaceLineNodes();
  return ti;
}

TrackChainFile ReadChain(const Json& root, Reader& r) {
  if (!root.is_object()) r.Fail("is not a JSON object");
  // Format and version are tested first, so that a foreign file is named as such instead of being
  // blamed for some missing key.
  if (r.String(r.Member(root, "format"), "format") != kFormat) r.Fail("is not a track chain file");
  if (r.Int(r.Member(root, "version"), "version") != kVersion) r.Fail("has an unknown version");
  TrackChainFile out;
  out.name = r.String(r.Member(root, "name"), "name");
  RaceTrackChain& chain = out.chain;
  const Json& manager = r.Member(root, "manager");
  if (!manager.is_object()) r.Fail("manager is not an object");
  // Everything in the manager block is optional: an absent key keeps the value the chain was
  // constructed with, while a present key of the wrong type fails the whole load.
  if (manager.contains("minimap")) chain.minimap = r.String(manager["minimap"], "minimap");
  for (const auto& f : kFloatFields)
    if (manager.contains(f.key)) chain.*f.member = r.Float(manager[f.key], f.key);
  for (const auto& f : kIntFields)
    if (manager.contains(f.key)) chain.*f.member = r.Int(manager[f.key], f.key);
  for (const auto& f : kBoolFields)
    if (manager.contains(f.key)) chain.*f.member = r.Bool(manager[f.key], f.key);
  if (manager.contains("_wallColor")) chain._wallColor = r.Colour(manager["_wallColor"], "_wallColor");
  if (manager.contains("_raceLineNodeColor")) {
    const Json& colours = manager["_raceLineNodeColor"];
    if (!colours.is_array() || colours.size() != chain._raceLineNodeColor.size())
      r.Fail("_raceLineNodeColor needs 5 colours");
    for (size_t i = 0; i < colours.size(); ++i)
      chain._raceLineNodeColor[i] = r.Colour(colours[i], "_raceLineNodeColor");
  }
  if (manager.contains("_performanceSpeedThreshold")) {
    auto f = r.Floats<2>(manager["_performanceSpeedThreshold"], "_performanceSpeedThreshold");
    chain._performanceSpeedThreshold = {f[0], f[1]};
  }
  // The integer table tests only that a value fits an int, so the layer range needs its own check.
  if (chain._castLayer < 0 || chain._castLayer > 31) r.Fail("_castLayer is not a layer from 0 to 31");

  const Json& interfaces = r.Member(root, "interfaces");
  if (!interfaces.is_array()) r.Fail("interfaces is not a list");
  chain._trackInterfaces.reserve(interfaces.size());
  // Every query and the scene build walk sections between two interfaces.
  if (interfaces.size() < 2)
    r.Fail("interfaces holds " + std::to_string(interfaces.size()) + ", a closed chain needs at least 2");
  for (size_t i = 0; i < interfaces.size(); ++i) {
    // Makes a Fail inside ReadInterface name this interface, counted from 0.
    r.interfaceIndex = static_cast<int>(i);
    chain._trackInterfaces.push_back(ReadInterface(interfaces[i], r));
  }
  // A section of no length has no direction for the walls, the lanes or the meshes.
  for (size_t i = 0; i < chain._trackInterfaces.size(); ++i) {
    r.interfaceIndex = static_cast<int>(i);
    // The chain is closed, so interface 0 is measured against the last one. Two centres 0.0005
    // apart are below the 1e-3 limit and fail.
    const size_t previous = i == 0 ? chain._trackInterfaces.size() - 1 : i - 1;
    if (Vector3::Distance(chain._trackInterfaces[i].position(), chain._trackInterfaces[previous].position()) < 1e-3f)
      r.Fail("position coincides with interface " + std::to_string(previous));
  }
  // Later faults concern the file as a whole; without the reset they would be blamed on the last
  // interface.
  r.interfaceIndex = -1;
  // Has to wait until the interfaces are loaded, since their count is the upper bound: with 40 of
  // them, -1 to 39 pass.
  if (chain._currentInterface < -1 || chain._currentInterface >= chain.GetInterfaceCount())
    r.Fail("_currentInterface " + std::to_string(chain._currentInterface) + " names no interface");

  // Without this block the settings stay at mode NONE and index -1. Once it is present, both of
  // its keys are required.
  if (root.contains("waypoints")) {
    const Json& wp = root["waypoints"];
    if (!wp.is_object()) r.Fail("waypoints is not an object");
    std::string mode = r.String(r.Member(wp, "mode"), "waypoints mode");
    bool known = false;
    for (int m = 0; m < 3; ++m)
      if (mode == kModeNames[m]) {
        out.waypoints.mode = static_cast<WaypointAutoGenerationMode>(m);
        known = true;
      }
    if (!known) r.Fail("waypoints mode \"" + mode + "\" is not NONE, DIRECT or REVERSE");
    out.waypoints.preferredNodeIndex = r.Int(r.Member(wp, "preferredNodeIndex"), "preferredNodeIndex");
    if (out.waypoints.preferredNodeIndex > TrackInterface::kMaxRaceLineNodes)
      r.Fail("preferredNodeIndex " + std::to_string(out.waypoints.preferredNodeIndex) +
             " is out of the lane range 1 to 5");
  }
  return out;
}

}  // namespace

// Parse and content errors come back in the result instead of as exceptions. The file member is
// assigned only after ReadChain returns, so on failure it holds defaults and not a partly filled
// chain.
TrackChainLoadResult ParseTrackChain(std::string_view text, std::string_view fileName) {
  TrackChainLoadResult result;
  Json root;
  try {
    root = Json::parse(text.begin(), text.end());
  } catch (const Json::exception& e) {
    result.error = std::string(fileName) + ": does not parse: " + e.what();
    return result;
  }
  Reader reader;
  try {
    result.file = ReadChain(root, reader);
    result.ok = true;
  } catch (const ChainError& e) {
    result.interfaceIndex = e.interfaceIndex;
    result.error = std::string(fileName) + ": ";
    // Gives, for example, "a.json: interface 3: rotation is zero".
    if (e.interfaceIndex >= 0) result.error += "interface " + std::to_string(e.interfaceIndex) + ": ";
    result.error += e.what;
  } catch (const Json::exception& e) {
    result.error = std::string(fileName) + ": " + e.what();
  }
  return result;
}

TrackChainLoadResult LoadTrackChainFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    TrackChainLoadResult result;
    result.error = path + ": cannot be read";
    return result;
  }
  std::ostringstream text;
  // An empty file yields empty text, which ParseTrackChain reports as a parse error.
  text << in.rdbuf();
  return ParseTrackChain(text.str(), path);
}

std::string SerializeTrackChain(const TrackChainFile& file, TrackChainWriteOptions options) {
  const RaceTrackChain& chain = file.chain;
  Writer w{options.round};
  // The ordered JSON type keeps insertion order, so the order of these assignments is the order of
  // the keys in the file.
  Json root;
  root["format"] = std::string(kFormat);
  root["version"] = kVersion;
  root["name"] = file.name;
  Json manager;
  manager["minimap"] = chain.minimap;
  // With rounding on, four decimals remain: 0.123456 is written as 0.1235.
  for (const auto& f : kFloatFields) manager[f.key] = JsonFloat(chain.*f.member, 1e4f, options.round);
  for (const auto& f : kIntFields) manager[f.key] = chain.*f.member;
  for (const auto& f : kBoolFields) manager[f.key] = chain.*f.member;
  manager["_wallColor"] = w.Colour(chain._wallColor);
  Json colours = Json::array();
  for (Color c : chain._raceLineNodeColor) colours.push_back(w.Colour(c));
  manager["_raceLineNodeColor"] = std::move(colours);
  manager["_performanceSpeedThreshold"] = Json::array(
      {w.Number(chain._performanceSpeedThreshold.x, 1e4f), w.Number(chain._performanceSpeedThreshold.y, 1e4f)});
  root["manager"] = std::move(manager);
  root["waypoints"] = {{"mode", kModeNames[static_cast<int>(file.waypoints.mode)]},
                       {"preferredNodeIndex", file.waypoints.preferredNodeIndex}};
  // One interface per line keeps the shipped files small and their diffs readable.
  std::string out = root.dump(1);
  // The last brace in the text closes the root object. It is cut off with the line break before it
  // so that one more member can be added by hand; the leading comma is valid because root already
  // has members.
  out.erase(out.rfind('}'));
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  out += ",\n \"interfaces\": [";
  for (size_t i = 0; i < chain._trackInterfaces.size(); ++i) {
    out += i == 0 ? "\n  " : ",\n  ";
    // dump without an indent puts the whole interface on one line.
    out += WriteInterface(chain._trackInterfaces[i], w).dump();
  }
  // Closes the list and puts back the root brace removed above.
  out += "\n ]\n}\n";
  return out;
}

bool SaveTrackChainFile(const TrackChainFile& file, const std::string& path, TrackChainWriteOptions options) {
  // Binary mode keeps each line end a single byte on Windows too, so the text reaches the disk as
  // it was serialised.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out << SerializeTrackChain(file, options);
  // One test covers a failed open and a failed insertion, since either leaves the stream in a
  // failed state.
  if (!out) {
    Log::Error("Track chain " + path + " could not be written");
    return false;
  }
  return true;
}

}  // namespace kestrova
