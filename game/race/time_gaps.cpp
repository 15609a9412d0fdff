// Time gaps between the player and the rival (the opponent or the ghost) at the interfaces.
#include <cmath>
#include <cstdio>

#include "game/core/game_manager.h"
#include "game/driving/ui_dashboard_display.h"
#include "game/race/race_sequence_manager.h"
#include "game/track/race_track_manager.h"
#include "platform/log.h"

namespace kestrova {

namespace {
// Beyond any challenge's laps; a free drive going round longer stops recording gaps.
constexpr int kMaxRecordedLaps = 1000;
}  // namespace

void RaceSequenceManager::InitializeTimeGaps() {
  RaceTrackManager* track = RaceTrackManager::instance();
  interfaceCount = track ? static_cast<std::size_t>(track->GetInterfaceCount()) : 0;
  playerTimes.clear();
  rivalTimes.clear();
}

void RaceSequenceManager::ClearTimeGaps() {
  Log::Info("clear time gaps");
  playerTimes.clear();
  rivalTimes.clear();
  currentTimeGap = 0;
  hasTimeGap = false;
  currentLap = 0;
  UIDashboardDisplay* hud = UIDashboardDisplay::Find();
  if (!hud || !hud->GapTime) return;
  if (hud->GapTime->BackGround) hud->GapTime->BackGround->color = Color{0, 0, 0, 0.31f};
  if (hud->GapTime->Info) hud->GapTime->Info->text.clear();
}

void RaceSequenceManager::PassInterface(bool isPlayer, int interfaceId, int lap) {
  if (_current != RaceSequence::DRIVE) return;
  if (interfaceId < 0 || static_cast<std::size_t>(interfaceId) >= interfaceCount) {
    Log::Error("interface " + std::to_string(interfaceId) + " is outside of bounds");
    return;
  }
  if (lap < 0 || lap >= kMaxRecordedLaps) return;
  const std::size_t i = static_cast<std::size_t>(interfaceId), l = static_cast<std::size_t>(lap);
  std::vector<std::vector<float>>& own = isPlayer ? playerTimes : rivalTimes;
  const std::vector<std::vector<float>>& other = isPlayer ? rivalTimes : playerTimes;
  if (own.size() <= l) own.resize(l + 1, std::vector<float>(interfaceCount, -1.0f));
  own[l][i] = raceTimer;
  // The other car passed here on this lap already: the gap is measured now, signed for the player.
  const float otherTime = l < other.size() ? other[l][i] : -1.0f;
  if (otherTime >= 0) {
    currentTimeGap = isPlayer ? raceTimer - otherTime : otherTime - raceTimer;
    hasTimeGap = true;
  }
  DisplayTimeGap();
}

void RaceSequenceManager::UnregisterInterface(bool isPlayer, int interfaceId) {
  if (interfaceId < 0 || static_cast<std::size_t>(interfaceId) >= interfaceCount) {
    Log::Error("interface " + std::to_string(interfaceId) + " is outside of bounds");
    return;
  }
  // The car went back over the interface: its latest pass there no longer counts.
  std::vector<std::vector<float>>& own = isPlayer ? playerTimes : rivalTimes;
  const std::size_t i = static_cast<std::size_t>(interfaceId);
  for (auto lap = own.rbegin(); lap != own.rend(); ++lap)
    if ((*lap)[i] >= 0) {
      (*lap)[i] = -1;
      return;
    }
}

void RaceSequenceManager::DisplayTimeGap() {
  UIDashboardDisplay* hud = UIDashboardDisplay::Find();
  if (!hud || !hud->GapTime) return;
  TopLeftBlockLine& line = *hud->GapTime;
  GameManager* gm = GameManager::instance();
  const ChallengeDefinition* challenge = gm ? gm->SelectedChallenge() : nullptr;
  const bool noGap =
      challenge && (challenge->type == ChallengeType::DELIVERY || challenge->type == ChallengeType::TOP_SPEED);
  if (_current != RaceSequence::DRIVE || noGap || !hasTimeGap) {
    if (line.Info) line.Info->text.clear();
    return;
  }
  if (line.BackGround) line.BackGround->color = currentTimeGap > 0 ? line.BadColor : line.GoodColor;
  // A gap is a difference of two float clocks: 12.40 - 11.00 comes out a hair under 1.40, so the
  // hundredths are floored with a small allowance instead of showing 1.39.
  const long hundredths = static_cast<long>(std::floor(std::fabs(currentTimeGap) * 100 + 1e-3f));
  char text[48];
  std::snprintf(text, sizeof text, "%s%ld.%02ld", currentTimeGap > 0 ? "+ " : "- ", hundredths / 100, hundredths % 100);
  if (line.Info) line.Info->text = text;
}

}  // namespace kestrova
