#pragma once
// Leaderboard identifiers, values and their texts, the network date and the shared result code.

#include <cstdint>
#include <optional>
#include <string>

#include "game/core/challenge_definition.h"
#include "game/online/value_text.h"

namespace kestrova {

class WebClient;

// The challenge's record name followed by "_BE", the same in every country.
std::string LeaderboardID(const ChallengeDefinition& challenge);

// What a leaderboard shows for a stored value: "287 km/h" for top speeds, a time from
// hundredths of a second ("1:23.45") for the rest.
std::string LeaderboardValueText(ChallengeType type, std::int64_t value);

// A date as the network's "date" header gives it.
struct NetDate {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// Parses exactly "ddd, dd MMM yyyy HH:mm:ss 'GMT'" (English names); nothing for any other text.
std::optional<NetDate> ParseNetDate(const std::string& header);

// Asks the network-date endpoint (setting "networkDateUrl") and waits for its "date" header.
// The device clock is never used: without an answer there is no date.
std::optional<NetDate> GetNetTime(WebClient* web);

// The alias, the month and day without leading zeros separated by "/", then the score text:
// "Alex3/71:23.45".
std::string GenerateCode(const std::string& playerName, const NetDate& date, const std::string& score);

}  // namespace kestrova
