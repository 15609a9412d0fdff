/*
 * Turns a place in the garage and measured results into paces, points and targets, by arithmetic
 * without state.
 */
#include "tools/ladder/ladder.h"

#include <cmath>

namespace kestrova::ladder {

float GarageDifficulty(int carIndex, int carCount) {
  return carCount > 1 ? static_cast<float>(carIndex) / static_cast<float>(carCount - 1) : 0.0f;
}

// Difficulty 0.5 gives 0.83.
float OpponentPace(float difficulty) { return std::round((0.78f + 0.1f * difficulty) * 100) / 100; }

float TimeMargin(ChallengeType type, float difficulty) {
  const float margin = 0.15f - 0.10f * difficulty;
  return type == ChallengeType::DELIVERY ? margin + 0.05f : margin;
}

int Points(int card, int carIndex) {
  static constexpr int kCardPoints[] = {150, 150, 160, 150, 0};
  // Card 2 of car 3 gives 160 + 30 = 190; a card outside the table starts from 100.
  const int base = card >= 0 && card < 5 ? kCardPoints[card] : 100;
  return base == 0 ? 0 : base + 10 * carIndex;
}

float TimeTarget(ChallengeType type, float worstTime, float difficulty) {
  // 95.3 s at difficulty 0 becomes 109.6, so 110 s.
  return std::ceil(worstTime * (1 + TimeMargin(type, difficulty)));
}

float SpeedTarget(float lowestSpeed) { return std::floor(lowestSpeed * kTopSpeedShare); }

}  // namespace kestrova::ladder
