#pragma once
// The garage's leaderboard screen: the player's own rank, the top 100 of one of the selected
// car's challenges, the privacy switch, the sign-in retry and the shared result card.

#include <string>
#include <vector>

#include "game/core/challenge_definition.h"
#include "platform/localization.h"
#include "platform/native_services.h"
#include "platform/objects.h"
#include "platform/ui.h"

namespace kestrova {

class LeaderboardEntry;
class RivalGhostMaker;

class LeaderboardManager : public Component {
 public:
  static constexpr int kTopCount = 100;

  Ref<ui::Text> leaderBoardTitle;
  Prefab entryPrefab;             // one row, carrying a LeaderboardEntry
  Ref<GameObject> entriesParent;  // the rows are its children
  Ref<LeaderboardEntry> playerScoreEntry;
  Ref<GameObject> loadingSprite;
  Ref<LocalizedText> loadingText;
  Ref<GameObject> reconnectAndroid, reconnectiOS;
  Ref<GameObject> noPlayerScore, playerScoreHidden;
  std::vector<Ref<ui::Image>> challengeBorders;
  std::string selectedChallenge;
  const ChallengeDefinition* selectedChallengeDef = nullptr;
  bool privacy = false;
  Ref<GameObject> checkmark;
  Ref<GameObject> privacyPopup, firstTimePopup;
  int playerRank = -1;
  float rowHeight = 0;  // rows are stacked this far apart under entriesParent (0: left as made)

  void OnEnable() override;

  void SelectChallenge(int i);
  void SelectChall(ui::Image* border);
  void LoadScores();
  void DisplayCenteredScores(const ScorePage& page);
  void DisplayTopScores(const ScorePage& page);
  // Downloads the entry's verified run, simulates it into a ghost and starts the challenge's
  // race against it; the list shows how far it got and why it could not.
  void RaceAgainst(const LeaderboardScore& score);
  void ReconnectGameServices();
  void TentativeTogglePrivacy();
  void TogglePrivacy();
  void SetPrivacy(bool newPrivacyState);
  void ShowPrivacyPopup();
  void ShowFirstTimePopup();
  static void PostAllScores();
  void ScreenshotAndShare();
  void OpenPrivacyPolicy();

  // The share text of the result card, as the card would read now.
  std::string ShareText() const;

 private:
  void UpdatePrivacy();
  void RequestPage(LeaderboardPage page);
  void RemoveRows();
  void ShowLoading(const std::string& key);
  void ShowReconnect();
  void ShowRunState(const RunState& state);
  void RunFailed(const std::string& why, const char* key = "Leaderboard.RunFailed");
  void StartRivalRace(const ChallengeDefinition& challenge, const std::string& alias, const std::string& ghost);
  bool preparingRun_ = false;
  Ref<RivalGhostMaker> ghostMaker_;
};

}  // namespace kestrova
