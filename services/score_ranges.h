#pragma once
// Plausible score ranges from the game's own records: no car can go faster than the fastest
// car's top speed, so a top-speed run cannot post more, and a timed run cannot take less
// than its distance along the track at that speed. Times are hundredths of a second, speeds
// km/h, as the game posts them.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/server_settings.h"

namespace kestrova::services {

class RangeFinder {
 public:
  // tracksDir holds the track chains "<trackManager>.json"; a missing chain only leaves its
  // boards without a lower time bound.
  explicit RangeFinder(std::string tracksDir) : tracksDir_(std::move(tracksDir)) {}

  // Looks at one record object: a car (its top speed) or a challenge.
  void Note(const nlohmann::json& record);
  // The range of every challenge board ("<name>_BE") that the records bound.
  std::map<std::string, ScoreRange> Ranges() const;
  // The steps one race of each timed board ("<name>_BE") can take: its time limit, with room
  // for the countdown and the results.
  std::map<std::string, std::size_t> StepLimits() const;

 private:
  struct Challenge {
    std::string name, type, track;
    int spawn = 0, end = -1, laps = 1;
    double maxTime = 0;  // seconds; 0: none
  };
  // Metres from interface `from` to `to` along the chain for `laps` laps; 0 when unknown.
  double Distance(const Challenge& challenge) const;

  std::string tracksDir_;
  double topSpeed_ = 0;  // km/h
  std::vector<Challenge> challenges_;
};

}  // namespace kestrova::services
