/*
 * Keeps the race HUD current by polling the player's car and the race manager on a timed loop.
 * Enabling the object restarts that loop and sets up the three top left lines for the selected
 * challenge, which can also redirect the race timer to one of them. A pass writes the car readings
 * first, then the countdown, timer and panels, and ends early when the car or the race manager is
 * absent. A few fields carry state between passes, so that sounds play once and the reverse hint
 * comes after a delay.
 */
#include "game/driving/ui_dashboard_display.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "game/core/audio_manager.h"
#include "game/core/game_manager.h"
#include "game/core/player_data.h"
#include "game/race/race_sequence_manager.h"
#include "platform/localization.h"
#include "platform/vehicle.h"

namespace kestrova {

namespace {
constexpr float kRefreshEvery = 0.04f;  // s of game time: 25 refreshes a second

std::string L(const std::string& key) { return Localization::Instance().Get(key); }

// Null when the index is negative or past the end of the list, so callers treat both as no
// challenge.
const ChallengeDefinition* Challenge() {
  GameManager* gm = GameManager::instance();
  if (!gm || gm->challengeSelectedIndex < 0 ||
      gm->challengeSelectedIndex >= static_cast<int>(gm->validChallenges.size()))
    return nullptr;
  return gm->validChallenges[static_cast<std::size_t>(gm->challengeSelectedIndex)];
}

// A null title or info leaves that half of the line as it is, so a caller can set a title and
// leave the value to the code that updates it during the run.
void SetLine(const Ref<TopLeftBlockLine>& line, const std::string* title, const std::string* info) {
  if (!line) return;
  if (title && line->Title) line->Title->text = *title;
  if (info && line->Info) line->Info->text = *info;
}

void Show(const Ref<ui::Text>& label, bool shown) {
  if (label) label->gameObject().SetActive(shown);
}
bool Shown(const Ref<ui::Text>& label) { return label && label->gameObject().activeSelf(); }
}  // namespace

UIDashboardDisplay* UIDashboardDisplay::Find() {
  GameObject* canvas = VehicleSettings::Get().activePlayerCanvas.get();
  return canvas ? canvas->GetComponent<UIDashboardDisplay>() : nullptr;
}

VehicleSettings& UIDashboardDisplay::vehicleSettings() {
  if (!vehicleSettingsInstance) vehicleSettingsInstance = &VehicleSettings::Get();
  return *vehicleSettingsInstance;
}

void UIDashboardDisplay::OnEnable() {
  // Old tasks are stopped first, so switching the object off and on leaves one refresh loop
  // instead of adding another.
  StopAllTasks();
  refresh_ = StartTask(LateDisplay());
  SetChallengeSpecificHUD();
}

void UIDashboardDisplay::Start() {
  // Enabling already started the refresh; a second routine would refresh twice as often.
  if (!refresh_) refresh_ = StartTask(LateDisplay());
}

void UIDashboardDisplay::SetChallengeSpecificHUD() {
  const ChallengeDefinition* challenge = Challenge();
  if (!challenge) return;
  auto bestOrObjective = [&] {
    PlayerData* profile = PlayerData::instance();
    std::string title, info;
    if (profile && profile->IsChallengeCompleted(*challenge)) {
      title = L("RacingHUD.TopLeft.Best");
      info = challenge->FormattedHighScore();
    } else {
      title = L("RacingHUD.TopLeft.Objective");
      info = challenge->FormattedTargetScore();
    }
    SetLine(secondLine, &title, &info);
  };
  std::string title, info;
  switch (challenge->type) {
    case ChallengeType::RACE:
      title = L("RacingHUD.TopLeft.Position");
      info = "2nd";
      SetLine(firstLine, &title, &info);
      title = L("RacingHUD.TopLeft.Time");
      info = challenge->FormattedTargetScore();
      SetLine(secondLine, &title, &info);
      title = L("RacingHUD.TopLeft.Gap");
      SetLine(thirdLine, &title, nullptr);
      // From here the race timer writes over the target time set above, since both use the same
      // label.
      if (secondLine) TimerLabel = secondLine->Info;
      GapTime = thirdLine;
      break;
    case ChallengeType::TOP_SPEED:
      title = L("RacingHUD.TopLeft.YourSpeed");
      SetLine(firstLine, &title, nullptr);
      bestOrObjective();
      title = L("RacingHUD.TopLeft.Distance");
      SetLine(thirdLine, &title, nullptr);
      GapTime = thirdLine;
      break;
    case ChallengeType::TIME_ATTACK:
    case ChallengeType::DELIVERY:
      title = L("RacingHUD.TopLeft.Time");
      SetLine(firstLine, &title, nullptr);
      bestOrObjective();
      title = L("RacingHUD.TopLeft.Gap");
      SetLine(thirdLine, &title, nullptr);
      if (firstLine) TimerLabel = firstLine->Info;
      GapTime = thirdLine;
      break;
    case ChallengeType::TEST_DRIVE: break;
  }
}

Task UIDashboardDisplay::LateDisplay() {
  while (true) {
    co_await WaitForSeconds{kRefreshEvery};
    Refresh(kRefreshEvery);
  }
}

void UIDashboardDisplay::Refresh(float elapsed) {
  CarController* car = VehicleSettings::Get().activePlayerVehicle.get();
  if (!car) return;
  VehicleSettings& vs = vehicleSettings();
  const ChallengeDefinition* challenge = Challenge();

  if (RPMLabel) {
    char rpm[32];
    std::snprintf(rpm, sizeof rpm, "%.0f rpm", car->engineRPM());
    RPMLabel->text = rpm;
  }
  if (!KMHLabel.empty()) {
    // With a factor of 0 or less displaySpeed keeps its last value, and the digits below still
    // draw it.
    if (KMHFaking > 0) {
      const float speed = vs.units == VehicleSettings::Units::MPH ? car->speed() * 0.62f : car->speed();
      // Every road shows the car's real speed (the coast once read a tenth more), and top-speed
      // results, taken from this reading, stay true as well.
      displaySpeed = KMHFaking * speed;
    }
    // Each label gets the last digit of the speed divided by its place value: 87.6 gives 7, then
    // 8, then a blank for the hundreds. The units label is never blank, so standstill reads 0. A
    // null label is skipped, but scale still grows in the loop header.
    long long scale = 1;
    for (std::size_t p = 0; p < KMHLabel.size(); ++p, scale *= 10) {
      const long long n = static_cast<long long>(std::trunc(displaySpeed / static_cast<float>(scale)));
      if (!KMHLabel[p]) continue;
      KMHLabel[p]->text = p > 0 && n == 0 ? std::string() : std::string(1, std::to_string(n).back());
    }
    if (challenge && challenge->type == ChallengeType::TOP_SPEED && firstLine && firstLine->Info) {
      char speed[32];
      std::snprintf(speed, sizeof speed, "%.0f", displaySpeed);
      firstLine->Info->text = speed;
    }
  }
  if (GearLabel) {
    if (car->gearChanging() || car->currentGear() == 0)
      GearLabel->text.clear();
    else if (car->direction() > 0)
      // The vehicle counts its forward gears from 1 already.
      GearLabel->text = std::to_string(car->currentGear());
    else
      GearLabel->text = "R";
  }

  RaceSequenceManager* race = RaceSequenceManager::instance();
  if (!race) return;
  const RaceSequence state = race->current();
  if (CountdownLabel) {
    if (race->countdownTimer > 0 && race->countdownTimer <= 5) {
      Show(CountdownLabel, true);
      // Clearing stop arms the GO branch again, so a countdown ends with one message and one
      // sound.
      stop = false;
    }
    if (state == RaceSequence::COUNTDOWN) {
      // Rounding up makes 3.2 seconds left show 4. timerVal holds the last number drawn, so a
      // number is written and sounded once although many passes see it; it starts at 6, outside
      // the 1 to 5 range, so that the first number counts as new.
      const int v = static_cast<int>(std::ceil(race->countdownTimer));
      if (v > 0 && v <= 5 && v != timerVal) {
        if (AudioManager* audio = AudioManager::instance()) audio->playCountDown();
        CountdownLabel->text = std::to_string(v);
        timerVal = v;
      }
    } else if (state == RaceSequence::DRIVE && !stop) {
      CountdownLabel->text = "GO !!";
      // The label stays up for 0.8 s after the start, and the reverse hint below waits until it is
      // gone.
      Invoke([this] { HideCountdown(); }, 0.8f);
      if (AudioManager* audio = AudioManager::instance()) audio->playGo();
      stop = true;
    }
  }
  if (TimerLabel) {
    Show(TimerLabel, state == RaceSequence::DRIVE);
    if (state == RaceSequence::DRIVE) TimerLabel->text = race->RaceTimerString();
  }
  if (DamageGauge) {
    // The frame is switched rather than the bar, so both disappear together outside a delivery.
    Transform* frame = DamageGauge->transform().parent();
    if (frame) frame->gameObject().SetActive(challenge && challenge->type == ChallengeType::DELIVERY);
  }
  if (resultsPanel) resultsPanel->gameObject().SetActive(state == RaceSequence::RESULTS);

  if (brakeToReverseLabel) {
    const bool countdownShown = Shown(CountdownLabel);
    if (!Shown(brakeToReverseLabel)) {
      if (state == RaceSequence::DRIVE && !countdownShown && car->speed() < 5 && car->direction() > 0) {
        // Slow time adds up in steps of 0.04 s, so the hint appears on the 13th such pass, at 0.52
        // s. The sum is cleared when the hint is hidden.
        timeBlocked += elapsed;
        if (timeBlocked > 0.5f) Show(brakeToReverseLabel, true);
      }
    } else if (state != RaceSequence::DRIVE || countdownShown || car->speed() > 5 || car->direction() <= 0) {
      Show(brakeToReverseLabel, false);
      timeBlocked = 0;
    }
  }
}

void UIDashboardDisplay::HideCountdown() { Show(CountdownLabel, false); }

void UIDashboardDisplay::ValidSound() {
  if (AudioManager* audio = AudioManager::instance()) audio->playValid();
}
void UIDashboardDisplay::BackSound() {
  if (AudioManager* audio = AudioManager::instance()) audio->playBack();
}
void UIDashboardDisplay::SlideSound() {
  if (AudioManager* audio = AudioManager::instance()) audio->playSlide();
}

}  // namespace kestrova
