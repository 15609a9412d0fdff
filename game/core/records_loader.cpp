/*
 * Turns global.json and one JSON file per listed car into a GameRecords that is handed out only
 * when no fault was found. Loading has two phases: each file is parsed and read field by field,
 * then CheckCrossReferences applies the rules that span files and resolves car groups to pointers.
 * Faults go into one RecordError list instead of stopping the load, so a single run can report
 * many. The text comes from a reader function, which lets the folder and the packaged resources
 * share the same path. Cars and challenges are held by unique_ptr because raw pointers link them
 * while the vectors grow.
 */
#include "game/core/records_loader.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "game/core/record_fields.h"
#include "game/core/scene_names.h"
#include "platform/device.h"
#include "platform/log.h"

namespace kestrova {

using nlohmann::json;
using records_detail::RecordFields;

namespace {

constexpr const char* kGlobalFile = "global.json";
constexpr std::size_t kMaxIdentifierLength = 64;
// 24 * 60 * 60, one whole day; the limit itself is still accepted.
constexpr float kLongestMaxTime = 86400;  // s

// Zero-based, as in the JSON array: key "unlocks" and i = 2 give "unlocks[2]".
std::string Indexed(const std::string& key, std::size_t i) { return key + "[" + std::to_string(i) + "]"; }

// Parses a file into `out`; a read or syntax fault is reported with the byte position.
bool ParseFile(const RecordFileReader& read, const std::string& file, json& out, std::vector<RecordError>& errors) {
  std::optional<std::string> text = read(file);
  if (!text) {
    errors.push_back({file, "", "cannot be read"});
    return false;
  }
  // Only syntax faults are caught here; a field of the wrong type is left to the RecordFields
  // reads.
  try {
    out = json::parse(*text);
  } catch (const json::parse_error& e) {
    errors.push_back({file, "", std::string("does not parse: ") + e.what()});
    return false;
  }
  return true;
}

void ReadPaint(RecordFields& f, CarPaint& paint) {
  f.String("unlockID", paint.unlockID);
  f.String("garagePaintMat", paint.garagePaintMat);
  f.String("racePaintMat", paint.racePaintMat);
  f.ColorRGBA("uiColor", paint.uiColor);
  f.RejectUnknown();
}

// Keeps the order of the JSON array, since CheckCrossReferences later matches a car's paints to
// the unlock ladder by index. A missing or malformed list gives an empty vector, its error already
// recorded by Array.
std::vector<CarPaint> ReadPaints(RecordFields& parent, const char* key, std::vector<RecordError>& errors) {
  std::vector<CarPaint> paints;
  const json* list = parent.Array(key);
  if (!list) return paints;
  for (std::size_t i = 0; i < list->size(); ++i) {
    RecordFields f((*list)[i], parent.file(), parent.FieldPath(Indexed(key, i)), errors);
    ReadPaint(f, paints.emplace_back());
  }
  return paints;
}

// The car codes are returned apart from the parameters because they only steer which files
// LoadGameRecords opens next.
void ReadGlobal(const json& root, std::vector<std::string>& carCodes, GlobalGameParams& params,
                std::vector<RecordError>& errors) {
  RecordFields f(root, kGlobalFile, "", errors);
  if (const json* unlocks = f.Array("unlocks")) {
    for (std::size_t i = 0; i < unlocks->size(); ++i) {
      RecordFields u((*unlocks)[i], kGlobalFile, Indexed("unlocks", i), errors);
      Unlock& unlock = params.unlocks.emplace_back();
      u.Int("totalPointsToUnlock", unlock.totalPointsToUnlock);
      u.String("unlockID", unlock.unlockID);
      u.RejectUnknown();
    }
  }
  params.carPaints = ReadPaints(f, "carPaints", errors);
  f.StringList("defaultUnlockedCarIDs", params.defaultUnlockedCarIDs);
  f.String("bonusCarID", params.bonusCarID);
  f.Int("bonusCarAnchor", params.bonusCarAnchor, false);
  f.StringList("cars", carCodes);
  f.RejectUnknown();
}

// An absent optional field keeps the default of ChallengeDefinition, and the range checks after
// the reads see that default too. A default outside its range would therefore refuse every file
// that leaves the field out.
void ReadChallenge(RecordFields& f, ChallengeDefinition& c) {
  f.String("name", c.name);
  f.String("trackName", c.trackName);
  f.String("challengeName", c.challengeName);
  f.String("sceneName", c.sceneName);
  f.String("trackManager", c.trackManager);
  f.Int("playerSpawnInterface", c.playerSpawnInterface);
  f.Int("aiSpawnInterface", c.aiSpawnInterface, false);
  f.Int("endChallengeInterface", c.endChallengeInterface, false);
  f.Bool("directWay", c.directWay, false);
  f.Int("lapNumber", c.lapNumber, false);
  std::string type;
  f.String("type", type);
  // A missing type leaves the string empty and was reported by the required read, so it is not
  // reported a second time as unknown.
  if (!type.empty() && !ParseChallengeType(type, c.type)) f.Error("type", "unknown challenge type \"" + type + "\"");
  f.Bool("hasTraffic", c.hasTraffic, false);
  f.Float("maxTime", c.maxTime, false);
  f.Bool("higherScoreIsBetter", c.higherScoreIsBetter, false);
  f.Float("targetScore", c.targetScore, false);
  f.Int("pointsOnCompletion", c.pointsOnCompletion, false);
  f.Float("opponentPace", c.opponentPace, false);
  f.RejectUnknown();

  if (!c.name.empty() && !IsUsableIdentifier(c.name))
    f.Error("name", "\"" + c.name + "\" is not usable as a key and file name (letters, digits, _ and -)");
  if (!c.sceneName.empty() && std::find(scene_names::kTrackScenes.begin(), scene_names::kTrackScenes.end(),
                                        c.sceneName) == scene_names::kTrackScenes.end())
    f.Error("sceneName", "unknown scene \"" + c.sceneName + "\"");
  // Race times are counted in whole frames and hundredths: a limit past a day cannot be meant.
  if (c.maxTime < 0 || c.maxTime > kLongestMaxTime)
    f.Error("maxTime", "must be from 0 to " + std::to_string(static_cast<int>(kLongestMaxTime)) + " seconds");
  if (c.playerSpawnInterface < 0) f.Error("playerSpawnInterface", "must be 0 or more");
  if (c.aiSpawnInterface < -1) f.Error("aiSpawnInterface", "must be -1 (no opponent) or an interface index");
  if (c.endChallengeInterface < -1) f.Error("endChallengeInterface", "must be -1 or an interface index");
  if (c.lapNumber < 1) f.Error("lapNumber", "must be 1 or more");
  if (c.targetScore < 0) f.Error("targetScore", "must not be negative");
  if (c.pointsOnCompletion < 0) f.Error("pointsOnCompletion", "must not be negative");
  // Written as a negated range so that a NaN, for which both comparisons are false, would be
  // refused as well.
  if (!(c.opponentPace > 0 && c.opponentPace <= 1.5f)) f.Error("opponentPace", "must be above 0 and at most 1.5");
}

// What the second phase needs to know about a car beyond its definition: the file to name in
// errors, and the group's codes, which stay text until all cars are loaded. Entry i belongs to
// records.cars[i].
struct CarFile {
  std::string file;
  std::vector<std::string> group;
};

// The car must already sit at its final address, because its challenges store a pointer to it.
// Range faults do not stop the read, so the car stays in the records for the later checks.
void ReadCar(const json& root, const std::string& file, CarDefinition& car, GameRecords& records, CarFile& meta,
             std::vector<RecordError>& errors) {
  RecordFields f(root, file, "", errors);
  f.String("ID", car.ID);
  f.StringList("carGroup", meta.group, false);
  f.String("garagePrefab", car.garagePrefab);
  f.String("drivePrefab", car.drivePrefab);
  f.String("ghostPrefab", car.ghostPrefab);
  f.String("scanPrefab", car.scanPrefab, false);
  f.String("carNameText", car.carNameText);
  f.String("yearText", car.yearText);
  car.carPaints = ReadPaints(f, "carPaints", errors);
  f.Float("performance", car.performance);
  f.String("carInfoText", car.carInfoText);
  f.String("carHistoryText", car.carHistoryText);
  f.String("carStartSound", car.carStartSound);
  f.String("carImage", car.carImage);
  f.String("tachometer", car.tachometer);
  f.Float("displayMaxSpeed", car.displayMaxSpeed, false);
  if (const json* list = f.Array("challenges")) {
    for (std::size_t i = 0; i < list->size(); ++i) {
      RecordFields c((*list)[i], file, Indexed("challenges", i), errors);
      auto challenge = std::make_unique<ChallengeDefinition>();
      ReadChallenge(c, *challenge);
      challenge->carDefRef = &car;
      // The raw pointer is taken before ownership moves to records.challenges; after the move
      // get() would answer null. The challenge itself stays put on the heap when that vector
      // grows.
      car.challenges.push_back(challenge.get());
      records.challenges.push_back(std::move(challenge));
    }
  }
  f.RejectUnknown();
  // The lane speeds above the minimum are scaled by 1 + performance / 100: at -100 or below
  // they would stop or run backwards.
  if (!(car.performance > -100)) f.Error("performance", "must be above -100");
  // The clip name becomes a path under data/audio/: a bare "<name>.wav" only.
  std::filesystem::path clip(car.carStartSound);
  // "horn.wav" passes. "sub/horn.wav" differs from its own file name, "horn.ogg" has another
  // extension, and "a.b.wav" has the stem "a.b", whose dot is not an identifier character.
  if (!car.carStartSound.empty() &&
      (clip.filename() != clip || clip.extension() != ".wav" || !IsUsableIdentifier(clip.stem().string())))
    f.Error("carStartSound", "\"" + car.carStartSound + "\" is not a plain clip file name (<name>.wav)");
}

// The rules that span files: codes and names unique, references known, ladder in order and
// every paint entry of the ladder matched by the paint at the same position of every car.
void CheckCrossReferences(GameRecords& records, const std::vector<CarFile>& meta, std::vector<RecordError>& errors) {
  const GlobalGameParams& g = records.globalParams;
  std::set<std::string> catalogue;
  for (std::size_t i = 0; i < g.carPaints.size(); ++i)
    if (!catalogue.insert(g.carPaints[i].unlockID).second)
      errors.push_back(
          {kGlobalFile, Indexed("carPaints", i) + ".unlockID", "duplicate paint \"" + g.carPaints[i].unlockID + "\""});
  // Equal totals may follow each other: 100, 100, 250 is in order, while 100, 50 is reported at
  // the second entry.
  for (std::size_t i = 0; i < g.unlocks.size(); ++i) {
    const Unlock& u = g.unlocks[i];
    std::string field = Indexed("unlocks", i);
    if (i > 0 && u.totalPointsToUnlock < g.unlocks[i - 1].totalPointsToUnlock)
      errors.push_back({kGlobalFile, field + ".totalPointsToUnlock",
                        "ladder out of order: " + std::to_string(u.totalPointsToUnlock) + " after " +
                            std::to_string(g.unlocks[i - 1].totalPointsToUnlock)});
    // An id without an underscore is a paint and must be in the catalogue; the other ids are not
    // looked up here.
    bool isPaint = u.unlockID.find('_') == std::string::npos;
    if (isPaint && !catalogue.count(u.unlockID))
      errors.push_back({kGlobalFile, field + ".unlockID", "paint \"" + u.unlockID + "\" is not in carPaints"});
  }

  // Holds the first car of each usable code. A car refused here for its code stays out of the map,
  // so references to that code can add "unknown car" errors of their own.
  std::map<std::string, const CarDefinition*> byCode;
  for (std::size_t i = 0; i < records.cars.size(); ++i) {
    const CarDefinition& car = *records.cars[i];
    const std::string& file = meta[i].file;
    // A missing ID is empty and fails here as well. A code listed twice in "cars" loads its file
    // twice and shows up as a duplicate.
    if (!IsUsableIdentifier(car.ID))
      errors.push_back(
          {file, "ID", "\"" + car.ID + "\" is not usable as a key and file name (letters, digits, _ and -)"});
    else if (!byCode.emplace(car.ID, &car).second)
      errors.push_back({file, "ID", "duplicate car code \"" + car.ID + "\""});
    for (std::size_t p = 0; p < car.carPaints.size(); ++p)
      if (!catalogue.count(car.carPaints[p].unlockID))
        errors.push_back({file, Indexed("carPaints", p) + ".unlockID",
                          "paint \"" + car.carPaints[p].unlockID + "\" is not in the catalogue"});
    // Ladder and paints share one index, and entries that are not paints still use up a position.
    // With a ladder of "A", "B_C", "D", paint 0 must be "A" and paint 2 must be "D"; paint 1 may
    // be any catalogue paint, and a car with two paints is refused.
    for (std::size_t u = 0; u < g.unlocks.size(); ++u) {
      const std::string& id = g.unlocks[u].unlockID;
      if (id.find('_') != std::string::npos) continue;
      if (u >= car.carPaints.size())
        errors.push_back({file, "carPaints",
                          "ladder entry " + std::to_string(u) + " (\"" + id + "\") gates paint index " +
                              std::to_string(u) + ", beyond the car's " + std::to_string(car.carPaints.size()) +
                              " paints"});
      else if (car.carPaints[u].unlockID != id)
        errors.push_back({file, Indexed("carPaints", u) + ".unlockID",
                          "is \"" + car.carPaints[u].unlockID + "\" but ladder entry " + std::to_string(u) +
                              " unlocks \"" + id + "\""});
    }
  }

  // One set for all cars: the profile keys a best score by the bare challenge name, so two
  // challenges of the same name would share one score.
  std::set<std::string> challengeNames;
  for (std::size_t i = 0; i < records.cars.size(); ++i) {
    const CarDefinition& car = *records.cars[i];
    for (std::size_t c = 0; c < car.challenges.size(); ++c) {
      const std::string& name = car.challenges[c]->name;
      if (!name.empty() && !challengeNames.insert(name).second)
        errors.push_back(
            {meta[i].file, Indexed("challenges", c) + ".name", "duplicate challenge name \"" + name + "\""});
    }
    // Runs only after byCode is complete, so a group may name a car that comes later in the list.
    for (std::size_t m = 0; m < meta[i].group.size(); ++m) {
      auto it = byCode.find(meta[i].group[m]);
      if (it == byCode.end())
        errors.push_back({meta[i].file, Indexed("carGroup", m), "unknown car \"" + meta[i].group[m] + "\""});
      else
        records.cars[i]->carGroup.push_back(it->second);
    }
  }

  for (std::size_t i = 0; i < g.defaultUnlockedCarIDs.size(); ++i)
    if (!byCode.count(g.defaultUnlockedCarIDs[i]))
      errors.push_back(
          {kGlobalFile, Indexed("defaultUnlockedCarIDs", i), "unknown car \"" + g.defaultUnlockedCarIDs[i] + "\""});
  // An empty code is not looked up; an absent field was reported when it was read.
  if (!g.bonusCarID.empty() && !byCode.count(g.bonusCarID))
    errors.push_back({kGlobalFile, "bonusCarID", "unknown car \"" + g.bonusCarID + "\""});
}

}  // namespace

// The field is empty for faults of a whole file, which gives "file: message"; otherwise the path
// stands between, as in "global.json: bonusCarID: message".
std::string RecordError::ToString() const {
  return field.empty() ? file + ": " + message : file + ": " + field + ": " + message;
}

// Counts bytes, 1 to 64, and spells out the ASCII ranges so the locale plays no part. Dots,
// slashes and spaces are refused, which lets the callers put the text into a file name.
bool IsUsableIdentifier(std::string_view text) {
  if (text.empty() || text.size() > kMaxIdentifierLength) return false;
  return std::all_of(text.begin(), text.end(), [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '-';
  });
}

RecordsResult LoadGameRecords(const RecordFileReader& read) {
  RecordsResult result;
  auto records = std::make_shared<GameRecords>();
  std::vector<std::string> carCodes;
  json global;
  // If global.json does not parse, carCodes stays empty and no car file is opened, so its fault is
  // the only one reported.
  if (ParseFile(read, kGlobalFile, global, result.errors))
    ReadGlobal(global, carCodes, records->globalParams, result.errors);

  std::vector<CarFile> meta;
  for (std::size_t i = 0; i < carCodes.size(); ++i) {
    // Checked before the path is built, so a code such as "../x" never reaches the reader.
    if (!IsUsableIdentifier(carCodes[i])) {
      result.errors.push_back(
          {kGlobalFile, Indexed("cars", i), "\"" + carCodes[i] + "\" is not usable as a file name"});
      continue;
    }
    std::string file = "cars/" + carCodes[i] + ".json";
    json root;
    // Skipped before either vector grows, which keeps cars and meta the same length and in the
    // same order.
    if (!ParseFile(read, file, root, result.errors)) continue;
    auto& car = records->cars.emplace_back(std::make_unique<CarDefinition>());
    CarFile& m = meta.emplace_back(CarFile{file, {}});
    ReadCar(root, file, *car, *records, m, result.errors);
    if (!car->ID.empty() && car->ID != carCodes[i])
      result.errors.push_back(
          {file, "ID", "\"" + car->ID + "\" does not match the listed code \"" + carCodes[i] + "\""});
  }
  CheckCrossReferences(*records, meta, result.errors);

  // All or nothing: one error anywhere withholds the records, though the cross checks have still
  // run over what could be read.
  if (result.errors.empty()) result.records = std::move(records);
  return result;
}

RecordsResult LoadGameRecords(const std::filesystem::path& recordsFolder) {
  return LoadGameRecords([&](const std::string& relative) -> std::optional<std::string> {
    // Binary mode keeps the bytes as stored, so a parse error's position matches the file on disk.
    std::ifstream in(recordsFolder / relative, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    // An empty file inserts nothing and sets failbit on text, not on in. The answer is then an
    // empty string, which is reported as a syntax fault rather than as unreadable.
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
  });
}

RecordsResult LoadPackagedGameRecords() {
  return LoadGameRecords([](const std::string& relative) -> std::optional<std::string> {
    TextFile file = Resources::LoadText("records/" + relative);
    // The same relative names as in the folder load, under "records/": the first request is for
    // "records/global.json".
    if (!file) return std::nullopt;
    return file.text;
  });
}

// Logs the counts on success or one error line per recorded fault, and returns whether the records
// can be used.
bool ReportRecordsLoad(const RecordsResult& result) {
  if (result.ok()) {
    Log::Info("Records loaded: " + std::to_string(result.records->cars.size()) + " cars, " +
              std::to_string(result.records->challenges.size()) + " challenges");
    return true;
  }
  for (const RecordError& e : result.errors) Log::Error("Records refused: " + e.ToString());
  return false;
}

}  // namespace kestrova
