#pragma once
// The localization start-up component: reads the language identifier of the profile and
// parses the table "localization.csv" into a grid, and the development component that prints
// a parsed table.

#include <string>

#include "platform/localization.h"
#include "platform/objects.h"

namespace kestrova {

class LocManager : public Component, public Singleton<LocManager> {
 public:
  std::string currentLanguageID;
  CsvGrid locValues;  // [column, row]

  void Awake() override;
  void Start() override;
};

class CSVReader : public Component {
 public:
  std::string csvFile = "localization.csv";  // packaged text resource

  void Start() override;

  static CsvGrid SplitCsvGrid(const std::string& csvText) { return kestrova::SplitCsvGrid(csvText); }
  static std::vector<std::string> SplitCsvLine(const std::string& line) { return kestrova::SplitCsvLine(line); }
  // Cells separated by "|", rows by a line feed.
  static std::string DebugOutputGrid(const CsvGrid& grid);
};

// The language the system language stands for: French "fr", Dutch "nl", any other "en".
std::string LanguageCodeForSystem();

}  // namespace kestrova
