/*
 * Runs the leaderboard screen as a chain of asynchronous requests. Choosing a challenge asks for
 * the page centred on the player; its answer fills the own row and asks for the top page, whose
 * answer builds the list. That order matters, because the list is compared with the rank found by
 * the first answer. The leaderboardLoading flag in the player data is up while a page is awaited
 * and blocks a change of challenge. Racing an entry is a second chain, from download through ghost
 * making to race launch, with preparingRun_ letting in one at a time.
 */
#include "game/online/leaderboard_manager.h"

#include <algorithm>

#include "game/core/car_custo.h"
#include "game/core/fader_manager.h"
#include "game/core/game_manager.h"
#include "game/core/player_data.h"
#include "game/core/string_extensions.h"
#include "game/garage/challenge_selection_panel.h"
#include "game/ghost/rival_run.h"
#include "game/online/leaderboard_entry.h"
#include "game/online/leaderboard_values.h"
#include "game/race/race_launch.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/rendering.h"
#include "platform/settings.h"
#include "platform/web.h"

namespace kestrova {

namespace {
constexpr const char* kPrivacyKey = "leaderboardPrivacy";

GameServices* Services() { return NativeServices::Current().gameServices; }
bool SignedIn() { return Services() && Services()->IsSignedIn(); }
// Asks SignedIn first because Services can be null; signed out, the alias is empty.
std::string LocalAlias() { return SignedIn() ? Services()->GetLocalPlayer().alias : std::string(); }
void SetShown(const Ref<GameObject>& object, bool shown) {
  if (object) object->SetActive(shown);
}
// Where the challenge stands in the selected car's list, or -1.
int ChallengeIndex(const ChallengeDefinition* challenge) {
  GameManager* gm = GameManager::instance();
  if (!gm) return -1;
  const auto& list = gm->validChallenges;
  // The search compares addresses, not names, so the definition must be the very object the list
  // points to.
  const auto at = std::find(list.begin(), list.end(), challenge);
  return at == list.end() ? -1 : static_cast<int>(at - list.begin());
}
}  // namespace

void LeaderboardManager::OnEnable() {
  // If SelectChallenge(0) returns early, the empty id keeps a later privacy change from requesting
  // the board of an earlier visit.
  selectedChallenge.clear();
  GameManager* gm = GameManager::instance();
  CarCusto* car = gm ? gm->SelectedCar() : nullptr;
  if (leaderBoardTitle && car && car->carDefRef)
    leaderBoardTitle->text =
        FormatText(StringExtensions::Localize("Leaderboard.CarLeaderboard"), car->carDefRef->carNameText);
  SelectChallenge(0);
  if (!challengeBorders.empty()) SelectChall(challengeBorders[0].get());
  PlayerData* profile = PlayerData::instance();
  // The setting holds 0 for shown, 1 for hidden and 2 for not chosen yet, which is also the
  // default. With 2 the popup opens and the score counts as hidden. The 2 is not replaced here;
  // only UpdatePrivacy writes a choice.
  int stored = profile ? profile->GetInt(kPrivacyKey, 2) : 2;
  if (stored == 2) ShowFirstTimePopup();
  privacy = stored == 2 || stored == 1;
  SetShown(playerScoreHidden, privacy);
  SetShown(checkmark, privacy);
}

void LeaderboardManager::SelectChallenge(int i) {
  PlayerData* profile = PlayerData::instance();
  // The display methods format an answer by the challenge selected when it arrives, so a change
  // while one is awaited would put the old board's scores under the new challenge.
  if (profile && profile->leaderboardLoading) return;
  GameManager* gm = GameManager::instance();
  // A bad index or a null slot leaves the former selection as it was.
  if (!gm || i < 0 || i >= static_cast<int>(gm->validChallenges.size()) || !gm->validChallenges[i]) {
    Log::Error("No challenge " + std::to_string(i) + " for the leaderboard");
    return;
  }
  selectedChallengeDef = gm->validChallenges[i];
  // The id names the board in requests, while the definition supplies the value type, the scene
  // and the place in the car's list. The two must change together.
  selectedChallenge = LeaderboardID(*selectedChallengeDef);
  if (SignedIn()) {
    LoadScores();
    SetShown(reconnectAndroid, false);
    SetShown(reconnectiOS, false);
  } else {
    // Signed out, no page is requested: the retry button, the no-score note and the offline text
    // show instead.
    ShowReconnect();
    SetShown(noPlayerScore, true);
    ShowLoading("Leaderboard.Offline");
  }
}

void LeaderboardManager::SelectChall(ui::Image* border) {
  PlayerData* profile = PlayerData::instance();
  if (profile && profile->leaderboardLoading) return;
  // A null border, or one that is not in the list, matches none and turns them all off.
  for (const Ref<ui::Image>& b : challengeBorders)
    if (b) b->SetEnabled(b.get() == border);
}

void LeaderboardManager::ShowLoading(const std::string& key) {
  if (loadingText) loadingText->SetKey(key);
  SetShown(loadingSprite, true);
}

void LeaderboardManager::ShowReconnect() {
  // The desktop is never the phone platform: its retry button is the other one.
  SetShown(reconnectAndroid, false);
  SetShown(reconnectiOS, true);
}

void LeaderboardManager::LoadScores() {
  // Sign-in can lead here before any challenge was selected, and there is then no board to ask
  // for.
  if (selectedChallenge.empty()) {
    ShowLoading("Leaderboard.NotSelected");
    return;
  }
  // Hidden until DisplayCenteredScores finds a score of the player's, so the rank from another
  // board does not stay in view meanwhile.
  if (playerScoreEntry) playerScoreEntry->gameObject().SetActive(false);
  RequestPage(LeaderboardPage::CenteredOnPlayer);
  ShowLoading("Leaderboard.Retrieving");
  RemoveRows();
}

void LeaderboardManager::RequestPage(LeaderboardPage page) {
  bool top = page == LeaderboardPage::Top;
  Log::Info(top ? "GetTopScores for " + selectedChallenge : std::string("GetCenteredScores"));
  Leaderboards* boards = NativeServices::Current().leaderboards;
  // This test comes before the loading flag is raised. Without a board no answer would come to
  // lower the flag, and the challenge selection would stay blocked.
  if (!boards || !boards->HasLeaderboard(selectedChallenge)) {
    Log::Info("leaderboard is null");
    return;
  }
  PlayerData* profile = PlayerData::instance();
  if (profile) profile->leaderboardLoading = true;
  Ref<LeaderboardManager> self(this);
  // The centred page asks for a single score because only the player's own score and run state are
  // read from it.
  boards->LoadScores(selectedChallenge, page, top ? kTopCount : 1, [self, top](const ScorePage& answer) {
    // Lowered before the test of self: the flag lives in the player data and must come down even
    // when this screen is gone.
    if (PlayerData* p = PlayerData::instance()) p->leaderboardLoading = false;
    if (!self) return;
    if (top)
      self->DisplayTopScores(answer);
    else
      self->DisplayCenteredScores(answer);
  });
}

void LeaderboardManager::RemoveRows() {
  if (!entriesParent) return;
  // Every child of the parent goes, not just the rows made here, so nothing lasting may be placed
  // under it.
  for (Transform* child : entriesParent->transform().children()) Destroy(&child->gameObject());
}

void LeaderboardManager::DisplayCenteredScores(const ScorePage& page) {
  // Forgets the rank of the previous board. Without an own score it stays -1, which keeps a top
  // row of rank 1 or more from being marked as the player's.
  playerRank = -1;
  SetShown(loadingSprite, false);
  if (PlayerData* profile = PlayerData::instance()) profile->leaderboardLoading = false;
  // A rank of 0 or below counts as no score, the same as an error or an absent entry.
  const bool noOwn = !page.localUserScore || !page.error.empty() || page.localUserScore->rank <= 0;
  if (!noOwn && playerScoreEntry && selectedChallengeDef) {
    playerScoreEntry->gameObject().SetActive(true);
    playerScoreEntry->SetScore(static_cast<int>(page.localUserScore->rank), LocalAlias(),
                               LeaderboardValueText(selectedChallengeDef->type, page.localUserScore->value), true,
                               page.localUserScore->verified);
    playerRank = static_cast<int>(page.localUserScore->rank);
    // Comes after SetScore, which switches the race button on for a verified score; ShowRunState
    // may have to switch it off again.
    ShowRunState(page.localRun);
  }
  SetShown(noPlayerScore, noOwn);
  // Requested only now because DisplayTopScores finds the player's row by playerRank. It is
  // requested without an own score too, since the top list does not depend on one.
  RequestPage(LeaderboardPage::Top);
  if (noOwn) {
    if (page.error.empty())
      Log::Error("No scores have been posted");
    else
      Log::Error("Error while getting player centered scores : " + page.error);
  }
}

void LeaderboardManager::DisplayTopScores(const ScorePage& page) {
  if (PlayerData* profile = PlayerData::instance()) profile->leaderboardLoading = false;
  // Both an error and an empty page end here, with the message put in the label that otherwise
  // shows the loading text.
  if (page.scores.empty() || !page.error.empty()) {
    if (page.error.empty()) {
      ShowLoading("Leaderboard.ErrorNoScores");
    } else {
      Log::Error("Error while getting top scores : " + page.error);
      ShowLoading("Leaderboard.ErrorCantLoad");
    }
    return;
  }
  const std::string alias = LocalAlias();
  int n = 0;
  for (const LeaderboardScore& score : page.scores) {
    if (privacy && score.alias == alias) {
      Log::Info("Hiding player score.");
      continue;
    }
    // Counted after the hidden score is skipped, so the numbering has no gap: with the second of
    // three scores hidden, the other two show as 1 and 2.
    ++n;
    if (!entriesParent || !selectedChallengeDef) continue;
    GameObject* row = Instantiate(entryPrefab, &entriesParent->transform());
    // Row n hangs n - 1 row heights below the top of the parent: with a height of 46 the third row
    // is at y = -92.
    if (row && rowHeight > 0) ui::RectOf(*row).anchoredPosition = {0, -rowHeight * static_cast<float>(n - 1)};
    LeaderboardEntry* entry = row ? row->GetComponent<LeaderboardEntry>() : nullptr;
    if (!entry) continue;
    // The row shows its place in this list, but the player's row is recognised by the service's
    // own rank, as playerRank came from there.
    entry->SetScore(n, score.alias, LeaderboardValueText(selectedChallengeDef->type, score.value),
                    score.rank == playerRank, score.verified);
    if (entry->raceButton) {
      Ref<LeaderboardManager> self(this);
      // The score is captured as a copy because `page` is only a reference, and the button is
      // pressed long after this call.
      entry->raceButton->onClick.AddListener([self, score] {
        if (self) self->RaceAgainst(score);
      });
    }
  }
}

void LeaderboardManager::ShowRunState(const RunState& state) {
  if (!playerScoreEntry || !playerScoreEntry->runState) return;
  ui::Text& text = *playerScoreEntry->runState;
  // The status forms the last part of the text's key. An empty status means there is nothing to
  // tell, and the label is hidden.
  text.text = state.status.empty() ? std::string() : StringExtensions::Localize("Leaderboard.Run." + state.status);
  text.gameObject().SetActive(!state.status.empty());
  // The own row's race button gives its place to the state.
  if (playerScoreEntry->raceButton && !state.status.empty())
    playerScoreEntry->raceButton->gameObject().SetActive(false);
  if (!state.reason.empty()) Log::Info("The last run posted to " + selectedChallenge + ": " + state.reason);
}

void LeaderboardManager::RaceAgainst(const LeaderboardScore& score) {
  Leaderboards* boards = NativeServices::Current().leaderboards;
  // An unverified score, or a click while another run is being prepared, is ignored without a
  // message.
  if (!boards || !selectedChallengeDef || !score.verified || preparingRun_) return;
  const int index = ChallengeIndex(selectedChallengeDef);
  if (index < 0) return;
  // The game manager exists here, because ChallengeIndex gives -1 without one.
  if (ChallengeSelectionPanel::IsLocked(index, GameManager::instance()->validChallenges))
    return RunFailed("the challenge is locked", "Leaderboard.RunLocked");
  // Stays up through download and ghost making, until StartRivalRace or RunFailed lowers it.
  preparingRun_ = true;
  RemoveRows();
  ShowLoading("Leaderboard.RunDownloading");
  Log::Info("Downloading the run of " + score.alias + " on " + selectedChallenge);
  // Added on the first race and kept for the later ones.
  if (!ghostMaker_) ghostMaker_ = gameObject().AddComponent<RivalGhostMaker>();
  Ref<LeaderboardManager> self(this);
  // Held apart from the selection, which can change while the run is on its way; the race is for
  // the challenge whose entry was clicked.
  const ChallengeDefinition* challenge = selectedChallengeDef;
  const std::string name = selectedChallenge + "_" + score.playerId;
  boards->LoadRun(selectedChallenge, score.playerId,
                  [self, challenge, name, alias = score.alias](const std::string& run, const std::string& error) {
                    if (!self) return;
                    if (!error.empty()) return self->RunFailed("the run did not download: " + error);
                    self->ShowLoading("Leaderboard.RunPreparing");
                    self->ghostMaker_->Make(
                        run, name, [self, challenge, alias](const std::string& ghost, const std::string& problem) {
                          if (!self) return;
                          if (!problem.empty()) return self->RunFailed(problem);
                          self->StartRivalRace(*challenge, alias, ghost);
                        });
                  });
}

void LeaderboardManager::RunFailed(const std::string& why, const char* key) {
  // Lowered on each failure; otherwise RaceAgainst would ignore every later click.
  preparingRun_ = false;
  Log::Warning("The run cannot be raced: " + why);
  RemoveRows();
  ShowLoading(key);
}

void LeaderboardManager::StartRivalRace(const ChallengeDefinition& challenge, const std::string& alias,
                                        const std::string& ghost) {
  preparingRun_ = false;
  GameManager* gm = GameManager::instance();
  RaceLaunch* launch = RaceLaunch::instance();
  if (!gm || !launch) return RunFailed("no race launch on the game manager");
  // Looked up again because the selected car, and with it the list, may have changed during the
  // preparation. An index kept from RaceAgainst could then point to another challenge.
  const int index = ChallengeIndex(&challenge);
  if (index < 0) return RunFailed("the challenge is no longer the selected car's");
  // The challenge and the rival are both set before the load starts, so they are in place when the
  // race is launched.
  gm->challengeSelectedIndex = index;
  RivalRuns::Choose({challenge.name, alias, ghost});
  Log::Info("Racing " + challenge.name + " against the run of " + alias);
  launch->StartLoadRace(challenge.sceneName);
}

void LeaderboardManager::ReconnectGameServices() {
  GameServices* services = Services();
  if (!services) {
    Log::Info("Sign-In Failed with error no game services");
    return;
  }
  Ref<LeaderboardManager> self(this);
  services->SignIn([self, services](const std::string& error) {
    if (!error.empty()) {
      Log::Info("Sign-In Failed with error " + error);
      return;
    }
    Log::Info("Sign-In Successfully");
    Log::Info("Local User Details : " + Describe(services->GetLocalPlayer()));
    // The outcome is logged even when the screen is gone; only the reload and the retry buttons
    // need it.
    if (!self) return;
    self->LoadScores();
    SetShown(self->reconnectAndroid, false);
    SetShown(self->reconnectiOS, false);
  });
}

void LeaderboardManager::TentativeTogglePrivacy() {
  // Hiding takes effect at once, while showing the score again is confirmed in the popup first,
  // whose button calls SetPrivacy(false).
  if (privacy) {
    ShowPrivacyPopup();
  } else {
    privacy = true;
    UpdatePrivacy();
  }
}

void LeaderboardManager::TogglePrivacy() {
  privacy = !privacy;
  UpdatePrivacy();
}

void LeaderboardManager::SetPrivacy(bool newPrivacyState) {
  privacy = newPrivacyState;
  UpdatePrivacy();
}

void LeaderboardManager::UpdatePrivacy() {
  SetShown(checkmark, privacy);
  SetShown(playerScoreHidden, privacy);
  // Writes 1 or 0, which replaces the "not chosen" value 2, so OnEnable no longer opens the
  // first-time popup.
  if (PlayerData* profile = PlayerData::instance()) profile->SetInt(kPrivacyKey, privacy ? 1 : 0);
  if (Leaderboards* boards = NativeServices::Current().leaderboards) boards->SetHidden(privacy, {});
  // Once hiding is switched off, the stored bests are reported again for all valid cars, not just
  // for the board in view.
  if (!privacy) PostAllScores();
  // The list leaves out the player's score according to privacy, so it is built anew after each
  // change.
  if (!selectedChallenge.empty()) RequestPage(LeaderboardPage::CenteredOnPlayer);
  RemoveRows();
}

void LeaderboardManager::ShowPrivacyPopup() { SetShown(privacyPopup, true); }

void LeaderboardManager::ShowFirstTimePopup() { SetShown(firstTimePopup, true); }

void LeaderboardManager::PostAllScores() {
  GameManager* gm = GameManager::instance();
  PlayerData* profile = PlayerData::instance();
  if (!gm || !profile) return;
  for (const CarDefinition* car : gm->validCarDef) {
    if (!car) continue;
    for (const ChallengeDefinition* challenge : car->challenges) {
      if (!challenge) continue;
      // A challenge without a stored best is passed over, so no zero is posted for it.
      auto best = profile->challengeScores.find(challenge->name);
      if (best == profile->challengeScores.end()) continue;
      // Top speeds are reported as stored and the other types times 100: a best of 12.5 goes out
      // as 1250.
      float factor = challenge->type == ChallengeType::TOP_SPEED ? 1.0f : 100.0f;
      profile->ReportScoreToLeaderboard(LeaderboardID(*challenge), best->second * factor);
    }
  }
}

std::string LeaderboardManager::ShareText() const {
  if (!SignedIn()) return "User not connected.";
  PlayerData* profile = PlayerData::instance();
  if (!selectedChallengeDef || !profile || !profile->challengeScores.count(selectedChallengeDef->name))
    return "User has no high score.";
  std::optional<NetDate> date = GetNetTime(WebClient::Current());
  // An empty text tells ScreenshotAndShare to give up. The two sentences returned above are not
  // empty and are shared as they stand.
  if (!date) return "";
  return GenerateCode(LocalAlias(), *date, selectedChallengeDef->FormattedHighScore());
}

void LeaderboardManager::ScreenshotAndShare() {
  FaderManager* fader = FaderManager::instance();
  Ref<LeaderboardManager> self(this);
  // Kept as a callable because it is either handed to the fader's flash or, without a fader, run
  // at once.
  auto share = [self] {
    if (!self) return;
    std::string text = self->ShareText();
    if (text.empty()) {
      Log::Warning("Share abandoned: the network date could not be fetched");
      return;
    }
    ShareSheet* sheet = NativeServices::Current().shareSheet;
    Renderer* renderer = Renderer::Current();
    if (!sheet || !renderer) {
      Log::Warning("Share abandoned: no share sheet or no screen to capture");
      return;
    }
    // The name is the same for each share, so pictures do not pile up in the data folder.
    std::string shot = Application::persistentDataPath() + "/leaderboard_share.png";
    ShareContent content;
    content.text = text;
    content.imagePath = shot;
    // The share sheet is anchored where the player pressed: the first touch if there is one, else
    // the mouse.
    Vector3 touch = Input::touchCount() > 0 ? Vector3(Input::GetTouch(0).position.x, Input::GetTouch(0).position.y, 0)
                                            : Input::mousePosition();
    content.anchorX = touch.x;
    content.anchorY = touch.y;
    // The sheet opens from the capture's callback, when it is known whether the picture was saved.
    // If it was not, the path is cleared and the text is shared alone.
    renderer->CaptureScreenshot(shot, [sheet, content](bool saved) {
      ShareContent c = content;
      if (!saved) c.imagePath.clear();
      sheet->Share(c, [](ShareResult result) {
        Log::Info(std::string("Finished sharing screenshot with result ") + ToString(result));
      });
    });
  };
  if (fader)
    fader->Flash(share);
  else
    share();
}

void LeaderboardManager::OpenPrivacyPolicy() { Application::OpenURL(Settings::GetString("privacyNoticeUrl")); }

}  // namespace kestrova
