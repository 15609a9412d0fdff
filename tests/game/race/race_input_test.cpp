/*
 * Checks how a race is resolved from a challenge name, a car name and a data folder, and which
 * start line belongs to a track variant. ResolveRace returns an empty text on success and
 * otherwise a message, which must name what is missing. For cases with incomplete track data,
 * TrackData makes a temporary folder whose circuit layout the case can change, so the source data
 * is only read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "game/race/start_line_manager.h"
#include "game/scenes/race/race_session.h"
#include "tests/game/race/race_fixture.h"

namespace kestrova::testing {
namespace {

// A data folder with the circuit's layout (changed by the case) and its chains.
class TrackData {
 public:
  // Only the files starting with Circuit_ are copied, so the folder holds nothing of the coast.
  // The layout is parsed, changed in memory and written last.
  explicit TrackData(const std::function<void(nlohmann::json&)>& change) {
    const std::filesystem::path source = std::filesystem::path(KESTROVA_SOURCE_DATA_DIR) / "tracks";
    std::filesystem::create_directories(folder_.path() / "tracks");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    for (const auto& entry : std::filesystem::directory_iterator(source))
      if (entry.path().filename().string().rfind("Circuit_", 0) == 0)
        std::filesystem::copy(entry.path(), folder_.path() / "tracks" / entry.path().filename());
    nlohmann::json layout = nlohmann::json::parse(std::ifstream(source / "Race_Circuit.json"));
    change(layout);
    // The temporary stream closes at the end of the statement, so the file is complete before
    // anyone reads it.
    std::ofstream(folder_.path() / "tracks" / "Race_Circuit.json") << layout.dump();
  }
  std::string path() const { return folder_.path().string(); }

 private:
  TempFolder folder_;
};

TEST(RaceInput, WhatIsMissingIsNamed) {
  RaceGame game;
  const GameRecords& records = game.core().records();
  struct Case {
    const char* name;
    const char* challenge;
    const char* car;
    std::function<void(nlohmann::json&)> change;  // empty: the shipped data
    const char* says;
  };
  auto dropVariantB = [](nlohmann::json& l) {
    auto& v = l["variants"];
    // remove_if only moves the kept variants to the front; erase then cuts off the rest.
    v.erase(std::remove_if(v.begin(), v.end(), [](const auto& e) { return e["name"] == "Circuit_RaceTrackManagerB"; }),
            v.end());
  };
  // Every variant gets an index far too large for a start line to be found there.
  auto startOutside = [](nlohmann::json& l) {
    for (auto& v : l["variants"]) v["startInterface"] = 100000;
  };
  const Case cases[] = {
      {"UnknownChallenge", "Nope", "", nullptr, "the challenges are: Q17_Circuit_Race"},
      {"UnknownCar", "Q17_Circuit_Race", "ZZ9", nullptr, "the cars are: Q17"},
      {"MissingVariant", "Q17_Circuit_TopSpeed", "", dropVariantB, "has no track variant Circuit_RaceTrackManagerB"},
      {"NoStartLine", "Q17_Circuit_Race", "", startOutside, "has no start line"},
      {"MissingScene", "Q17_Coast_Delivery", "", [](nlohmann::json&) {}, "The scene Coast_Road_new"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<TrackData> data;
    // A nullptr in the table makes an empty function, which selects the shipped data. The coast
    // case passes a function that changes nothing, and so gets the temporary folder, where its
    // scene is missing.
    if (c.change) data = std::make_unique<TrackData>(c.change);
    RaceChoice choice;
    const std::string problem =
        ResolveRace(records, data ? data->path() : KESTROVA_SOURCE_DATA_DIR, c.challenge, c.car, choice);
    // Only a fragment of the message is looked for, so its other wording can change without
    // breaking the test.
    EXPECT_NE(problem.find(c.says), std::string::npos) << c.name << ": " << problem;
  }
  RaceChoice ok;
  // With no car named, the choice falls on Q17; naming KB2 below overrides it for the same
  // challenge.
  EXPECT_EQ(ResolveRace(records, KESTROVA_SOURCE_DATA_DIR, "Q17_Circuit_Race", "", ok), "");
  EXPECT_EQ(ok.car->ID, "Q17");
  EXPECT_EQ(ResolveRace(records, KESTROVA_SOURCE_DATA_DIR, "Q17_Circuit_Race", "KB2", ok), "");
  EXPECT_EQ(ok.car->ID, "KB2");
}

TEST(RaceStartLines, TheVariantNamePicksTheLine) {
  struct Case {
    const char* manager;
    int index;
  };
  for (const Case& c : {Case{"Circuit_RaceTrackManagerA", 0}, Case{"Circuit_RaceTrackManagerB", 1},
                        Case{"Coast_RaceTrackManagerC", 2}, Case{"Circuit_RaceTrackManagerD", 3},
                        Case{"Coast_RaceTrackManagerCRev", 4}, Case{"Coast_RaceTrackTestDrive", 0}})
    EXPECT_EQ(StartLineManager::IndexFor(c.manager), c.index) << c.manager;
}

}  // namespace
}  // namespace kestrova::testing
