// The results panel: the run judged per challenge type, and the score offered to the profile.
#include <cmath>
#include <cstdio>

#include "game/core/fader_manager.h"
#include "game/core/game_manager.h"
#include "game/core/math_utils.h"
#include "game/core/player_data.h"
#include "game/driving/ui_dashboard_display.h"
#include "game/race/race_sequence_manager.h"
#include "platform/localization.h"

namespace kestrova {

namespace {
std::string L(const std::string& key) { return Localization::Instance().Get(key); }

// The panel's texts are optional scene references, so this helper and the two after it skip a
// field that isn't set.
void Show(const Ref<ui::Text>& text, bool shown) {
  if (text) text->gameObject().SetActive(shown);
}
void Write(const Ref<ui::Text>& text, const std::string& value) {
  if (text) text->text = value;
}
void Paint(const Ref<ui::Text>& text, Color colour) {
  if (text) text->color = colour;
}

}  // namespace

// Runs as a listener of the results event, so playerVictory, raceTimer and opponentTimer must be
// settled before the state changes. It works in three steps: the switch picks titles and texts for
// the challenge type, lastResult and the panel are filled from them, and the score is then offered
// to the profile. Titles are held as localization keys until the panel is written, except
// yourScoreTitle, which is translated at once.
void RaceSequenceManager::DisplayResult() {
  if (FaderManager* fader = FaderManager::instance()) fader->FadeToBlack(1, 1, false);
  UIDashboardDisplay* hud = UIDashboardDisplay::Find();
  // The top-speed result is the speed on the dashboard at this moment, not a peak kept during the
  // drive. Without a dashboard maxSpeed keeps its earlier value.
  if (hud) maxSpeed = hud->displaySpeed;

  GameManager* gm = GameManager::instance();
  const ChallengeDefinition* challenge = gm ? gm->SelectedChallenge() : nullptr;
  PlayerData* profile = PlayerData::instance();
  // Start from an empty result so that nothing of an earlier run, such as its destroyed flag,
  // survives. The time is filled in before the challenge is checked, so a drive without a
  // challenge still reports it.
  lastResult = RaceResult{};
  lastResult.won = playerVictory;
  lastResult.scoreText = RaceTimerString();
  lastResult.score = raceTimer;
  if (!challenge) return;

  const float T = raceTimer;
  const bool completed = profile && profile->IsChallengeCompleted(*challenge);
  // Without a profile this is an empty iterator that belongs to no container. It must not be
  // compared with end(), which is why hasBest tests the profile first.
  const auto bestIt =
      profile ? profile->challengeScores.find(challenge->name) : decltype(profile->challengeScores)::iterator{};
  const bool hasBest = profile && bestIt != profile->challengeScores.end();
  // Copied out now, because the profile is given the new score at the end of this method and the
  // texts must show the earlier best.
  const float best = hasBest ? bestIt->second : 0;

  std::string title;
  std::string yourScoreTitle = L("RacingHUD.YourTime") + ":";
  std::string objectiveTitle;
  std::string objectiveText;
  bool objectiveShown = true;
  bool record = false;
  bool recordAsTime = true;
  bool scoreGood = false;  // the score turns the good colour on a new best race time

  switch (challenge->type) {
    case ChallengeType::RACE:
      if (completed && hasBest && T < best) {
        title = "RacingHUD.NewHighScore";
        scoreGood = true;
        objectiveTitle = "RacingHUD.PreviousBest";
        objectiveText = TimeText(best);
        record = true;
      } else if (playerVictory) {
        title = "RacingHUD.Win";
        // The gap is negative while the player leads, so its size is added to the player's time:
        // 62.0 s with a gap of -1.5 s puts the opponent at 63.5 s.
        objectiveTitle = "RacingHUD.Results.OpponentTime";
        // The opponent is still driving: its time is estimated from the last gap.
        objectiveText = TimeText(T + std::fabs(currentTimeGap));
        record = true;
      } else {
        title = "RacingHUD.Lose";
        objectiveTitle = "RacingHUD.Results.OpponentTime";
        objectiveText = TimeText(opponentTimer);
      }
      break;
    case ChallengeType::TIME_ATTACK:
      // The time is offered to the profile whatever the outcome: early, late or slower than the
      // best.
      record = true;
      if (completed) {
        title = hasBest && T < best ? "RacingHUD.NewHighScore" : "RacingHUD.Results.SlowerTime";
        objectiveTitle = "RacingHUD.PreviousBest";
        objectiveText = TimeText(best);
      } else {
        title = playerVictory ? "RacingHUD.Early" : "RacingHUD.Late";
        objectiveTitle = "RacingHUD.Results.GhostTime";
        objectiveText = challenge->FormattedTargetScore();
      }
      break;
    case ChallengeType::TOP_SPEED:
      record = true;
      // The score is now in km/h, so both the stored result and the flag passed to the profile
      // must stop treating it as a time.
      recordAsTime = false;
      yourScoreTitle = L("RacingHUD.TopLeft.YourSpeed");
      lastResult.scoreText = SpeedText(maxSpeed, 1);
      lastResult.score = maxSpeed;
      if (completed) {
        // A higher value is better here, so the comparison is the reverse of the timed challenges:
        // 251 km/h against a best of 248 is a new high score.
        title = hasBest && best < maxSpeed ? "RacingHUD.NewHighScore" : "RacingHUD.Results.SlowerSpeed";
        objectiveTitle = "RacingHUD.PreviousBest";
        objectiveText = SpeedText(best, 1);
      } else {
        title = playerVictory ? "RacingHUD.Fast" : "RacingHUD.Slow";
        objectiveTitle = "RacingHUD.TopLeft.Objective";
        objectiveText = challenge->FormattedTargetScore();
      }
      break;
    case ChallengeType::DELIVERY:
      // With a target of 90 s, a loss at 40 s counts as a destroyed car, while a loss at 95 s
      // falls through to the late or slower titles. The destroyed case leaves record false, so no
      // score is offered.
      if (!playerVictory && T <= challenge->targetScore) {
        // Lost within the time: only a destroyed car loses that way.
        title = "RacingHUD.CarDestroyed";
        objectiveShown = false;
        lastResult.destroyed = true;
      } else if (completed) {
        title = hasBest && T < best ? "RacingHUD.NewHighScore" : "RacingHUD.Results.SlowerTime";
        objectiveTitle = "RacingHUD.PreviousBest";
        objectiveText = TimeText(best);
        record = true;
      } else {
        title = playerVictory ? "RacingHUD.Early" : "RacingHUD.Late";
        objectiveTitle = "RacingHUD.TopLeft.Objective";
        objectiveText = challenge->FormattedTargetScore();
        record = true;
      }
      break;
    case ChallengeType::TEST_DRIVE:
      // No winner and nothing to record: the drive is over, with the time driven.
      title = "RacingHUD.Finished";
      objectiveShown = false;
      break;
  }
  lastResult.titleKey = title;
  lastResult.recorded = record;

  // lastResult is complete by now, so a missing dashboard or panel costs only the display.
  if (hud && hud->resultsPanel) {
    ResultsPanel& panel = *hud->resultsPanel;
    // The colours put the weight on one side: a winner's own score is highlighted, a loser sees
    // the objective in the bad colour.
    if (playerVictory) {
      Paint(panel.yourScoreTitle, Color::white());
      Paint(panel.scoreText, panel.GoodColor);
      Paint(panel.objectiveTitle, panel.NeutralColor);
      Paint(panel.objectiveText, panel.NeutralColor);
    } else {
      Paint(panel.yourScoreTitle, panel.NeutralColor);
      Paint(panel.scoreText, panel.NeutralColor);
      Paint(panel.objectiveTitle, Color::white());
      Paint(panel.objectiveText, panel.BadColor);
    }
    if (scoreGood) Paint(panel.scoreText, panel.GoodColor);
    Write(panel.resultTitle, L(title));
    Write(panel.yourScoreTitle, yourScoreTitle);
    Write(panel.scoreText, lastResult.scoreText);
    Show(panel.objectiveTitle, objectiveShown);
    Show(panel.objectiveText, objectiveShown);
    if (objectiveShown) {
      Write(panel.objectiveTitle, L(objectiveTitle));
      Write(panel.objectiveText, objectiveText);
    }
  }
  if (record && profile) profile->AddChallengeScore(*challenge, lastResult.score, recordAsTime);
}

}  // namespace kestrova
