// Time gaps between the player and the rival (the opponent or the ghost) at the interfaces.
#include <cmath>
#include <cstdio>

#include "game/core/game_manager.h"
#include "game/driving/ui_dashboard_display.h"
#include "game/race/race_sequence_manager.h"
#include "game/track/race_track_manager.h"
#include "platform/log.h"

namespace kestrova {

// Sizes the three lists to the track's interfaces, so it must run once the track is there; without
// a track they are empty and PassInterface rejects each id. The lap mark of -1 matches no lap
// counted from 0, so the first car to pass makes the record.
void RaceSequenceManager::InitializeTimeGaps() {
  RaceTrackManager* track = RaceTrackManager::instance();
  const std::size_t count = track ? static_cast<std::size_t>(track->GetInterfaceCount()) : 0;
  timesAtInterfaces.assign(count, -1.0f);
  timeGaps.assign(count, 0.0f);
  lastLap.assign(count, -1);
}

void RaceSequenceManager::ClearTimeGaps() {
  Log::Info("clear time gaps");
  // Keeps the sizes that InitializeTimeGaps set and changes only the values.
  timesAtInterfaces.assign(timesAtInterfaces.size(), -1.0f);
  timeGaps.assign(timeGaps.size(), 0.0f);
  currentLap = 0;
  UIDashboardDisplay* hud = UIDashboardDisplay::Find();
  if (hud && hud->GapTime && hud->GapTime->BackGround) hud->GapTime->BackGround->color = Color{0, 0, 0, 0.31f};
}

void RaceSequenceManager::PassInterface(bool isPlayer, int interfaceId, int lap) {
  // raceTimer advances only in DRIVE, so a pass in another state would record a meaningless time.
  if (_current != RaceSequence::DRIVE) return;
  if (interfaceId < 0 || interfaceId >= static_cast<int>(timesAtInterfaces.size())) {
    Log::Error("interface " + std::to_string(interfaceId) + " is outside of bounds");
    return;
  }
  const std::size_t i = static_cast<std::size_t>(interfaceId);
  if (lastLap[i] == lap) {
    // The rival of the car that recorded this interface is passing it now.
    const float gap = isPlayer ? raceTimer - timesAtInterfaces[i] : timesAtInterfaces[i] - raceTimer;
    timeGaps[i] = gap;
    currentTimeGap = gap;
  } else {
    // A different lap replaces the old record, so each interface remembers one lap at a time.
    timesAtInterfaces[i] = raceTimer;
    lastLap[i] = lap;
  }
  DisplayTimeGap();
}

// Forgets the record of one interface, so the next car through it sets a new one instead of
// measuring a gap. currentTimeGap keeps its value.
void RaceSequenceManager::UnregisterInterface(int interfaceId) {
  if (interfaceId < 0 || interfaceId >= static_cast<int>(timesAtInterfaces.size())) {
    Log::Error("interface " + std::to_string(interfaceId) + " is outside of bounds");
    return;
  }
  const std::size_t i = static_cast<std::size_t>(interfaceId);
  timesAtInterfaces[i] = -1;
  lastLap[i] = -1;
  timeGaps[i] = 0;
}

void RaceSequenceManager::DisplayTimeGap() {
  UIDashboardDisplay* hud = UIDashboardDisplay::Find();
  if (!hud || !hud->GapTime) return;
  TopLeftBlockLine& line = *hud->GapTime;
  GameManager* gm = GameManager::instance();
  const ChallengeDefinition* challenge = gm ? gm->SelectedChallenge() : nullptr;
  const bool noGap =
      challenge && (challenge->type == ChallengeType::DELIVERY || challenge->type == ChallengeType::TOP_SPEED);
  // These two challenge types show no gap. Without a selected challenge the gap is still shown.
  if (_current != RaceSequence::DRIVE || noGap) {
    if (line.Info) line.Info->text.clear();
    return;
  }
  if (line.BackGround) line.BackGround->color = currentTimeGap > 0 ? line.BadColor : line.GoodColor;
  // A gap is a difference of two float clocks: 12.40 - 11.00 comes out a hair under 1.40, so the
  // hundredths are floored with a small allowance instead of showing 1.39.
  const long hundredths = static_cast<long>(std::floor(std::fabs(currentTimeGap) * 100 + 1e-3f));
  char text[48];
  // The sign is written separately because the digits come from the absolute value: 140 hundredths
  // give "+ 1.40" or "- 1.40", and 105 give 1.05 through the zero padding. A gap of exactly 0
  // reads "- 0.00" in the good colour.
  std::snprintf(text, sizeof text, "%s%ld.%02ld", currentTimeGap > 0 ? "+ " : "- ", hundredths / 100, hundredths % 100);
  if (line.Info) line.Info->text = text;
}

}  // namespace kestrova
