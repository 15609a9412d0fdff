#pragma once
// The ladder of challenges: how hard each one is set from where it stands (its car's place in
// the garage, its card along the car's chain) and from what the computer driver does on it.

#include <string>
#include <vector>

#include "game/core/challenge_definition.h"

namespace kestrova::ladder {

// 0 for the first car of the garage, 1 for the last (the bonus car).
float GarageDifficulty(int carIndex, int carCount);

// The opponent's share of the lane speeds in a Duel: slow for the first car, close to the
// computer driver of the player's car for the last.
float OpponentPace(float difficulty);
// The time a time attack or delivery allows beyond the computer driver's time: +15 % on the
// first car down to +5 % on the last; a delivery allows 5 points more.
float TimeMargin(ChallengeType type, float difficulty);
constexpr float kTopSpeedShare = 0.97f;  // of the speed the car reaches flat out into the trap

// Points on a first win: more along the chain and across the garage, so that the default
// cars alone earn the bonus car.
int Points(int card, int carIndex);

// What the computer driver did on a challenge over the seeds raced, and the target made of it.
struct Measured {
  std::string challenge, car;
  ChallengeType type = ChallengeType::RACE;
  float result = 0;  // worst over the seeds: s (slowest) or km/h (lowest)
  float rival = 0;   // a Duel: the opponent's time in that run
  float target = 0;  // the record's target once set
  float margin = 0;  // how far the computer driver beat it, share of the result
  bool won = true;   // every seed won
};

float TimeTarget(ChallengeType type, float worstTime, float difficulty);  // whole seconds
float SpeedTarget(float lowestSpeed);                                     // whole km/h

}  // namespace kestrova::ladder
