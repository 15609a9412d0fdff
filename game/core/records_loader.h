#pragma once
// Reads the authored records (JSON in data/records/) and checks the rules the game relies
// on. A file that does not parse or breaks a rule is reported with its file and field, and
// no records are handed out: the game refuses to start on them.
//
// Layout: records/global.json holds the ladder, the paint catalogue, the default cars, the
// bonus car and "cars", the list of car codes in garage order; each car is in
// records/cars/<code>.json with its paints and its challenges.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/game_records.h"

namespace kestrova {

struct RecordError {
  std::string file;   // relative to the records folder, e.g. "cars/Q17.json"
  std::string field;  // e.g. "challenges[2].sceneName"; empty for a whole-file fault
  std::string message;

  std::string ToString() const;  // "cars/Q17.json: challenges[2].sceneName: unknown scene ..."
};

struct RecordsResult {
  GameRecordsPtr records;  // null when any error was found
  std::vector<RecordError> errors;

  bool ok() const { return records != nullptr; }
};

// Returns the text of a file relative to the records folder, or nothing when it cannot be read.
using RecordFileReader = std::function<std::optional<std::string>(const std::string& relativePath)>;

RecordsResult LoadGameRecords(const RecordFileReader& read);
RecordsResult LoadGameRecords(const std::filesystem::path& recordsFolder);
// The records shipped with the game, read as packaged resources ("records/...").
RecordsResult LoadPackagedGameRecords();
// Logs every error of a refused load, one line each; true when the records loaded.
bool ReportRecordsLoad(const RecordsResult& result);

// Car codes and challenge names become preference keys, file names and leaderboard
// identifiers: letters, digits, '_' and '-', 1 to 64 characters.
bool IsUsableIdentifier(std::string_view text);

}  // namespace kestrova
