#pragma once
// The race session of a track scene: its seven states with one event each, the three clocks
// (countdown, race timer, results timer), pause and reload, the first-race controls choice,
// the traffic switch, the challenge title and the analytics level events. It also keeps the
// time gaps between the player and the rival and fills the results panel (time_gaps.cpp,
// race_results.cpp).
//
// A state change invokes the new state's event at once; a listener may advance the state
// again, and that nested change runs all its listeners before the outer event goes on.

#include <functional>
#include <string>
#include <vector>

#include "game/race/race_sequence.h"
#include "platform/objects.h"

namespace kestrova {

// What the results panel made of the last drive, for the programs that report it.
struct RaceResult {
  bool won = false;
  bool destroyed = false;  // a delivery car broken before its time ran out
  bool recorded = false;   // the score was offered to the profile
  float score = 0;         // s, or km/h for a top speed
  std::string scoreText;
  std::string titleKey;  // the result title's localization key; empty in a test drive
};

class RaceSequenceManager : public Component, public Singleton<RaceSequenceManager> {
 public:
  // One event per state, in the order of RaceSequence.
  Event<> onLoadEvent;
  Event<> onChangetrackEvent;
  Event<> onSpawnEvent;
  Event<> onCountdownEvent;
  Event<> onDriveEvent;
  Event<> onResultsEvent;
  Event<> onUnloadEvent;
  // The player asked to be put back on the road (the reset key, or a replayed run's press):
  // the player's car does it at its next physics step of the drive.
  Event<> onPlayerResetRequest;

  float timeBeforeEventStart = 5;  // s, length of the countdown (scene value)
  float countdownTimer = 0;        // s of countdown left
  float endTimer = 0;              // s of results left

  // Time gaps: the race time at which each car passed each interface on each lap
  // ([lap][interface], -1: not passed). A gap compares the two cars at the same interface on the
  // same lap, so a car a lap behind is behind by the whole lap.
  std::vector<std::vector<float>> playerTimes, rivalTimes;
  std::size_t interfaceCount = 0;
  float currentTimeGap = 0;  // s; > 0 while the player is behind the rival
  bool hasTimeGap = false;   // a gap was measured since the (re)start

  float maxSpeed = 0;       // km/h, the top-speed result
  float raceTimer = 0;      // s driven since the start signal
  float opponentTimer = 0;  // s, the opponent's finishing time; 0 until it arrives
  bool playerVictory = false;
  int currentLap = 0;             // reset with the time gaps
  RaceResult lastResult;          // filled by DisplayResult
  bool endedAtTimeLimit = false;  // the drive reached the challenge's maxTime

  RaceSequence current() const { return _current; }
  // Does nothing when `value` is the current state; otherwise logs, stores and announces it.
  void SetCurrent(RaceSequence value);
  void GoToNext();
  void OnSequenceChange();
  // The event of a state (UNLOAD's for a value past it).
  Event<>& EventOf(RaceSequence state);

  std::string RaceTimerString() const;

  void TogglePause();
  void PauseGame();
  void ResumeGame();
  void ReloadRace();
  void BackToGarage();

  void ResetCountdown();
  void ResetEndTimer();
  void ResetRaceTimer();
  void ActivateAllCars();
  void ActivateAllCars(bool activate);
  void CheckControlsChoice();
  void CheckControlsChoiceWithDelay();
  void DisplayChallenge();
  void HideChallenge();
  void CheckTraffic();
  void AnalyticsStartRace();
  void AnalyticsEndRace();

  // Time gaps and results.
  void InitializeTimeGaps();
  void ClearTimeGaps();
  void PassInterface(bool isPlayer, int interfaceId, int lap);
  void UnregisterInterface(bool isPlayer, int interfaceId);
  void DisplayTimeGap();
  void DisplayResult();

  // Per-state frame handlers.
  void UpdateLoad() {}
  void UpdateChangetrack() {}
  void UpdateSpawn() {}
  void UpdateCountdown();
  void UpdateDrive();
  void UpdateResults();
  void UpdateUnload() {}
  // Ends a drive that can no longer be won: a race whose opponent has arrived, or any challenge
  // at its maxTime (a test drive is then over, neither won nor lost).
  void EndDriveWhenOver();

  // The traffic manager carried by the track model's object, or null. The traffic code builds
  // on this class, so it installs the lookup instead of this class naming it.
  static inline std::function<Component*(GameObject&)> trafficManagerOf;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  RaceSequence _current = RaceSequence::LOAD;
  std::vector<Subscription> ownListeners_;
};

}  // namespace kestrova
