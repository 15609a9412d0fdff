/*
 * Turns one authored challenge and the profile's saved result for it into what the screens show:
 * score texts, a description key and the track variant. Best scores come from PlayerData by
 * challenge name, and best and target scores share one formatter, so a speed differs only in its
 * decimals. The track variant is read out of the track model's template name by searching for
 * known markers.
 */
#include "game/core/challenge_definition.h"

#include <array>
#include <utility>

#include "game/core/math_utils.h"
#include "game/core/player_data.h"
#include "game/core/string_extensions.h"
#include "platform/log.h"

namespace kestrova {

namespace {
bool Has(const std::string& text, const char* marker) { return text.find(marker) != std::string::npos; }

// The score text of a challenge type; a top speed shows `speedDecimals` decimals.
std::string ScoreText(ChallengeType type, float value, int speedDecimals) {
  // No default case: a type outside the enumeration falls through to the empty text below. RACE
  // ignores the value and shows a win instead of a number.
  switch (type) {
    case ChallengeType::RACE: return StringExtensions::Localize("WIN");
    case ChallengeType::TIME_ATTACK:
    case ChallengeType::DELIVERY: return TimeText(value);
    case ChallengeType::TOP_SPEED: return SpeedText(value, speedDecimals);
    case ChallengeType::TEST_DRIVE: return "NONE";
  }
  return "";
}
}  // namespace

float ChallengeDefinition::HighScore() const {
  Log::Info("getting high score for challenge : " + name);
  // Callers ask only for completed challenges, which always have a score; a missing profile
  // or entry reads as no score rather than failing.
  PlayerData* profile = PlayerData::instance();
  if (!profile) return 0;
  // Searched with find, because operator[] would add a zero entry that AddChallengeScore would
  // later take for an existing best.
  auto it = profile->challengeScores.find(name);
  return it == profile->challengeScores.end() ? 0 : it->second;
}

std::string ChallengeDefinition::FormattedHighScore() const {
  float best = HighScore();
  Log::Info("High score : " + FloatText(best));
  return ScoreText(type, best, 1);
}

// A target of 200 reads "200 km/h", while a best of 212.5 keeps its decimal.
std::string ChallengeDefinition::FormattedTargetScore() const { return ScoreText(type, targetScore, 0); }

std::string ChallengeDefinition::DescriptionKey() const {
  switch (type) {
    case ChallengeType::RACE: return "ChallengeDescription.Race";
    case ChallengeType::TIME_ATTACK: return "ChallengeDescription.TimeTrial";
    case ChallengeType::TOP_SPEED: return "ChallengeDescription.TopSpeed";
    case ChallengeType::DELIVERY: return "ChallengeDescription.Delivery";
    case ChallengeType::TEST_DRIVE: return "ChallengeDescription.TestDrive";
  }
  // Reached only by a value outside the enumeration, which ToString gives as a number.
  return ToString(type);
}

int ChallengeDefinition::trackVariant() const {
  // "ManagerCRev" contains "ManagerC", so a reversed C reads as C.
  static constexpr std::array<std::pair<const char*, int>, 5> kOrder = {
      {{"ManagerA", 0}, {"ManagerB", 1}, {"ManagerC", 2}, {"ManagerD", 3}, {"TestDrive", 4}}};
  for (const auto& [marker, variant] : kOrder)
    if (Has(trackManager, marker)) return variant;
  return -1;
}

std::string ChallengeDefinition::trackVariantString() const {
  // ManagerCRev has to stand before ManagerC: the first match wins, and the shorter marker is also
  // found in the longer name, which would then read "C".
  static constexpr std::array<std::pair<const char*, const char*>, 6> kOrder = {{{"ManagerCRev", "C (rev)"},
                                                                                 {"ManagerA", "A"},
                                                                                 {"ManagerB", "B"},
                                                                                 {"ManagerC", "C"},
                                                                                 {"ManagerD", "D"},
                                                                                 {"TestDrive", "Test Drive"}}};
  for (const auto& [marker, text] : kOrder)
    if (Has(trackManager, marker)) return text;
  return "";
}

}  // namespace kestrova
