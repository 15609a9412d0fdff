#pragma once
// One challenge as authored. Its `name` (the record's object name) is its identity: the key
// of its best score and completion flag and the stem of its leaderboard identifier.

#include <cstdint>
#include <string>

#include "game/core/challenge_type.h"

namespace kestrova {

struct CarDefinition;

struct ChallengeDefinition {
  std::string name;
  std::string trackName;                     // localization key of the track's display name
  std::string challengeName;                 // localization key of the challenge's display name
  const CarDefinition* carDefRef = nullptr;  // carried; cars reach challenges through their list
  std::string sceneName;                     // track scene to load
  std::string trackManager;                  // track model template name; carries the track variant
  std::int32_t playerSpawnInterface = 0;
  std::int32_t aiSpawnInterface = -1;       // -1: no opponent
  std::int32_t endChallengeInterface = -1;  // -1: no interface ends the run
  bool directWay = true;                    // false: against the track's own direction
  std::int32_t lapNumber = 1;
  ChallengeType type = ChallengeType::RACE;
  bool hasTraffic = false;
  float maxTime = 0;  // carried
  bool higherScoreIsBetter = true;
  float targetScore = 0;  // seconds for TIME_ATTACK and DELIVERY, km/h for TOP_SPEED
  std::int32_t pointsOnCompletion = 100;
  // Share of the lane speeds the computer opponent aims at: the Duel's difficulty.
  float opponentPace = 0.85f;

  // The profile's best score; only asked for completed challenges, which always have one.
  float HighScore() const;
  std::string FormattedHighScore() const;
  std::string FormattedTargetScore() const;
  std::string DescriptionKey() const;
  int trackVariant() const;  // 0 A, 1 B, 2 C (and C reversed), 3 D, 4 test drive, -1 none
  std::string trackVariantString() const;
};

}  // namespace kestrova
