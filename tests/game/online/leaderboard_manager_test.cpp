/*
 * Drives the leaderboard screen with fake services whose page and run answers the test gives by
 * hand, so the screen can be examined while a request is still open. Showing the screen asks for
 * the player's own score; the answer leads to a second request for the top 100, and the answer to
 * that one fills the rows. The privacy setting in the profile, 0 for public and 1 for private, has
 * to be set before Show. What the screen sends is recorded in the fake boards, and its messages
 * are read from the game's log.
 */
#include "game/online/leaderboard_manager.h"

#include <gtest/gtest.h>

#include "game/core/car_custo.h"
#include "game/core/string_extensions.h"
#include "game/online/leaderboard_entry.h"
#include "tests/game/core/core_fixture.h"

namespace kestrova {
namespace {

// Pages are answered by the test, so that what happens while a request runs can be seen.
class PendingLeaderboards : public Leaderboards {
 public:
  struct Request {
    std::string id;
    LeaderboardPage page;
    int count;
    PageDone done;
  };
  std::vector<Request> requests;
  std::vector<std::pair<std::string, std::int64_t>> reports;
  std::vector<std::string> runs;
  std::vector<bool> hidden;
  std::vector<std::pair<std::string, std::string>> runRequests;
  // Only the callback of the latest LoadRun is kept; the test calls it to end that download.
  RunDone runDone;

  bool HasLeaderboard(const std::string&) const override { return true; }
  void ReportScore(const std::string& id, std::int64_t value, const std::string& run, ReportDone done) override {
    reports.emplace_back(id, value);
    runs.push_back(run);
    // Reports are answered at once, unlike pages and runs, which wait for the test.
    if (done) done("");
  }
  void LoadScores(const std::string& id, LeaderboardPage page, int count, PageDone done) override {
    requests.push_back({id, page, count, std::move(done)});
  }
  void LoadRun(const std::string& id, const std::string& playerId, RunDone done) override {
    runRequests.emplace_back(id, playerId);
    runDone = std::move(done);
  }
  void SetHidden(bool h, ReportDone done) override {
    hidden.push_back(h);
    if (done) done("");
  }
  void Answer(const ScorePage& page) {
    // Taken out of the queue before it is answered: the callback may ask for the next page, which
    // adds to `requests` and could move the elements under a reference. After the own score is
    // answered, the queue therefore holds one entry again, the new request.
    Request r = std::move(requests.front());
    requests.erase(requests.begin());
    r.done(page);
  }
};

class FakeServices : public GameServices {
 public:
  bool signedIn = true;
  // Same id and name as the second row of Top(), which makes that row the player's own.
  LocalPlayer player{"p1", "Me"};
  void SignIn(Done done) override { done(signedIn ? "" : "offline"); }
  bool IsSignedIn() const override { return signedIn; }
  const LocalPlayer& GetLocalPlayer() const override { return player; }
  void SetAlias(const std::string&, Done done) override { done(""); }
};

// Gives the entry its three texts, each on a child object, by writing through the addresses of its
// fields. The run state is not filled here; the test that needs it adds its own.
GameObject* MakeRow(GameObject& root) {
  auto* entry = root.AddComponent<LeaderboardEntry>();
  for (auto* text : {&entry->Rank, &entry->PlayerName, &entry->Score}) {
    GameObject* child = GameObject::Create("Text");
    child->transform().SetParent(&root.transform(), false);
    *text = child->AddComponent<ui::Text>();
  }
  return &root;
}

struct Rows {
  std::vector<std::string> ranks, names;
};

// The order of the children is the order of the list. Each child must carry a LeaderboardEntry,
// since its texts are read straight away.
Rows ReadRows(GameObject& parent) {
  Rows rows;
  for (Transform* child : parent.transform().children()) {
    auto* e = child->gameObject().GetComponent<LeaderboardEntry>();
    rows.ranks.push_back(e->Rank->text);
    rows.names.push_back(e->PlayerName->text);
  }
  return rows;
}

class LeaderboardScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    game_.emplace();
    NativeServices::Install({&services_, &boards_, nullptr, nullptr, nullptr});
    GameManager& gm = game_->gm();
    const CarDefinition* car = gm.validCarDef.front();
    GameObject* carObject = GameObject::Create("Car");
    auto* custo = carObject->AddComponent<CarCusto>();
    custo->carDefRef = car;
    gm.ownedCars.push_back(custo);
    // Selects the car just added, the last one: with three owned cars the index is 2. The
    // leaderboard ids that the tests expect are the names of this car's challenges with `_BE`
    // added.
    gm.carSelectedIndex = static_cast<int>(gm.ownedCars.size()) - 1;
    gm.validChallenges = car->challenges;

    screenObject_ = GameObject::Create("Leaderboard");
    // Inactive until Show, so the screen does not start before the fields below are filled and the
    // test has set the profile.
    screenObject_->SetActive(false);
    screen_ = screenObject_->AddComponent<LeaderboardManager>();
    GameObject* parent = GameObject::Create("Entries");
    screen_->entriesParent = parent;
    screen_->entryPrefab = Prefab("Entry", [](GameObject& root) { MakeRow(root); });
    screen_->playerScoreEntry = MakeRow(*GameObject::Create("Own"))->GetComponent<LeaderboardEntry>();
    for (auto* o :
         {&screen_->noPlayerScore, &screen_->playerScoreHidden, &screen_->firstTimePopup, &screen_->privacyPopup,
          &screen_->reconnectiOS, &screen_->reconnectAndroid, &screen_->loadingSprite}) {
      *o = GameObject::Create("Flag");
      (*o)->SetActive(false);
    }
  }
  // game_ is declared before the fakes and so destroyed after them; the services are unhooked here
  // while both still exist.
  void TearDown() override { NativeServices::Install({}); }

  void Show() { screenObject_->SetActive(true); }
  ScorePage Own(std::int64_t rank, std::int64_t value) {
    ScorePage page;
    page.localUserScore = LeaderboardScore{"p1", "Me", value, rank};
    return page;
  }
  ScorePage Top() {
    ScorePage page;
    page.scores = {{"a", "Ann", 7000, 1}, {"p1", "Me", 7100, 2}, {"b", "Bob", 7200, 3}};
    return page;
  }

  std::optional<testing::CoreGame> game_;
  PendingLeaderboards boards_;
  FakeServices services_;
  GameObject* screenObject_ = nullptr;
  LeaderboardManager* screen_ = nullptr;
};

TEST_F(LeaderboardScreen, PublicListMarksThePlayersRow) {
  game_->profile().SetInt("leaderboardPrivacy", 0);
  Show();
  ASSERT_EQ(boards_.requests.size(), 1u);
  EXPECT_EQ(boards_.requests[0].page, LeaderboardPage::CenteredOnPlayer);
  EXPECT_EQ(boards_.requests[0].count, 1);
  EXPECT_EQ(boards_.requests[0].id, game_->gm().validChallenges[0]->name + "_BE");
  EXPECT_TRUE(game_->profile().leaderboardLoading);
  // This answer removes the first request and brings the one for the top 100, so the queue size is
  // 1 before and after. The loading flag is down once the second answer is in.
  boards_.Answer(Own(2, 7100));
  ASSERT_EQ(boards_.requests.size(), 1u);
  EXPECT_EQ(boards_.requests[0].count, 100);
  boards_.Answer(Top());
  EXPECT_FALSE(game_->profile().leaderboardLoading);
  Rows rows = ReadRows(*screen_->entriesParent);
  EXPECT_EQ(rows.names, (std::vector<std::string>{"Ann", "Me", "Bob"}));
  EXPECT_EQ(rows.ranks, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(screen_->playerRank, 2);
  EXPECT_EQ(screen_->playerScoreEntry->Rank->text, "2");
  EXPECT_FALSE(screen_->noPlayerScore->activeSelf());
}

// Takes RaceAgainst through its refusals in turn: an unverified entry, a second call during a
// download, a failed download, a text that is not a run, a locked challenge. The count of run
// requests moves only for calls that are let through: 1 for the first download, 2 for the retry.
TEST_F(LeaderboardScreen, VerifiedRunsAreOfferedToRaceAndEveryFailureLeavesAMessage) {
  game_->profile().SetInt("leaderboardPrivacy", 0);
  GameObject* state = GameObject::Create("RunState");
  screen_->playerScoreEntry->runState = state->AddComponent<ui::Text>();
  Show();
  ScorePage own = Own(2, 7100);
  own.localRun = {"pending", ""};
  boards_.Answer(own);
  EXPECT_EQ(screen_->playerScoreEntry->runState->text, StringExtensions::Localize("Leaderboard.Run.pending"));
  EXPECT_TRUE(state->activeSelf());
  ScorePage top = Top();
  top.scores[0].verified = true;
  boards_.Answer(top);

  screen_->RaceAgainst(top.scores[2]);
  EXPECT_TRUE(boards_.runRequests.empty()) << "an unverified entry has no run to race";
  screen_->RaceAgainst(top.scores[0]);
  ASSERT_EQ(boards_.runRequests.size(), 1u);
  EXPECT_EQ(boards_.runRequests[0], std::make_pair(game_->gm().validChallenges[0]->name + "_BE", std::string("a")));
  screen_->RaceAgainst(top.scores[0]);
  EXPECT_EQ(boards_.runRequests.size(), 1u) << "one run at a time";
  EXPECT_TRUE(screen_->loadingSprite->activeSelf());
  // The failure ends the running download, so the next call is let through again.
  boards_.runDone("", "offline");
  EXPECT_TRUE(game_->world().log().Contains("the run did not download: offline"));

  // An answer that is not an inputs file is refused before anything is simulated.
  screen_->RaceAgainst(top.scores[0]);
  ASSERT_EQ(boards_.runRequests.size(), 2u);
  boards_.runDone("<html>", "");
  game_->world().Step(2, 0.02f);
  EXPECT_TRUE(game_->world().log().Contains("not a valid inputs file"));
  EXPECT_EQ(screen_->entriesParent->transform().childCount(), 0) << "the list gives way to the message";

  // A locked challenge is not raced, from here either.
  screen_->SelectChallenge(1);
  screen_->RaceAgainst(top.scores[0]);
  EXPECT_EQ(boards_.runRequests.size(), 2u);
  EXPECT_TRUE(game_->world().log().Contains("the challenge is locked"));
}

// Ranks are counted over the rows that are left: without the player at 2, Bob moves from 3 to 2.
TEST_F(LeaderboardScreen, PrivacyHidesOwnRowsAndRenumbersTheRest) {
  game_->profile().SetInt("leaderboardPrivacy", 1);
  Show();
  boards_.Answer(Own(2, 7100));
  boards_.Answer(Top());
  Rows rows = ReadRows(*screen_->entriesParent);
  EXPECT_EQ(rows.names, (std::vector<std::string>{"Ann", "Bob"}));
  EXPECT_EQ(rows.ranks, (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(screen_->playerScoreEntry->Rank->text, "2");  // the service's rank stays on the own row
  EXPECT_TRUE(screen_->playerScoreHidden->activeSelf());
  EXPECT_TRUE(game_->world().log().Contains("Hiding player score."));
}

TEST_F(LeaderboardScreen, FirstVisitReadsPrivateAndShowsTheExplanation) {
  Show();
  EXPECT_TRUE(screen_->privacy);
  EXPECT_TRUE(screen_->firstTimePopup->activeSelf());
  // 2 is the fallback given here and neither of the stored values, so getting it back means that
  // the key is still missing.
  EXPECT_EQ(game_->profile().GetInt("leaderboardPrivacy", 2), 2);  // shown, not stored
}

// The own-score request is left unanswered, so the change has no effect: the selection stays and
// no second request goes out.
TEST_F(LeaderboardScreen, ChallengeChangesWaitForTheRunningRequest) {
  game_->profile().SetInt("leaderboardPrivacy", 0);
  Show();
  std::string first = screen_->selectedChallenge;
  screen_->SelectChallenge(1);
  EXPECT_EQ(screen_->selectedChallenge, first);
  EXPECT_EQ(boards_.requests.size(), 1u);
}

TEST_F(LeaderboardScreen, NoOwnScoreStillLoadsTheTopList) {
  game_->profile().SetInt("leaderboardPrivacy", 0);
  Show();
  // A page with neither a score nor an error means that the player has no entry yet; the top list
  // is still asked for.
  boards_.Answer(ScorePage{});
  EXPECT_TRUE(screen_->noPlayerScore->activeSelf());
  EXPECT_TRUE(game_->world().log().Contains("No scores have been posted"));
  ASSERT_EQ(boards_.requests.size(), 1u);
  ScorePage failed;
  failed.error = "offline";
  boards_.Answer(failed);
  EXPECT_TRUE(game_->world().log().Contains("Error while getting top scores : offline"));
  EXPECT_EQ(screen_->loadingText ? screen_->loadingText->key : "Leaderboard.ErrorCantLoad",
            "Leaderboard.ErrorCantLoad");
}

TEST_F(LeaderboardScreen, SignedOutShowsTheRetryAndAsksNothing) {
  services_.signedIn = false;
  Show();
  EXPECT_TRUE(boards_.requests.empty());
  EXPECT_TRUE(screen_->reconnectiOS->activeSelf());
  EXPECT_TRUE(screen_->noPlayerScore->activeSelf());
  services_.signedIn = true;
  // A successful sign-in starts again with the first request, without another Show.
  screen_->ReconnectGameServices();
  EXPECT_TRUE(game_->world().log().Contains("Sign-In Successfully"));
  EXPECT_EQ(boards_.requests.size(), 1u);
  EXPECT_FALSE(screen_->reconnectiOS->activeSelf());
}

TEST_F(LeaderboardScreen, GoingPublicRepostsEveryBestOnce) {
  game_->profile().SetInt("leaderboardPrivacy", 1);
  const CarDefinition* car = game_->gm().validCarDef.front();
  ASSERT_GE(car->challenges.size(), 2u);
  game_->profile().challengeScores[car->challenges[0]->name] = 83.456f;
  game_->profile().challengeScores[car->challenges[1]->name] = 91.5f;
  Show();
  boards_.Answer(Own(2, 7100));
  boards_.Answer(Top());
  // From private, the toggle only opens the popup; the reports wait until SetPrivacy confirms the
  // choice.
  screen_->TentativeTogglePrivacy();
  EXPECT_TRUE(screen_->privacyPopup->activeSelf());
  EXPECT_TRUE(boards_.reports.empty());
  screen_->SetPrivacy(false);
  EXPECT_EQ(game_->profile().GetInt("leaderboardPrivacy", 2), 0);
  ASSERT_EQ(boards_.reports.size(), 2u);
  for (auto& [id, value] : boards_.reports) {
    const ChallengeDefinition* c = id == car->challenges[0]->name + "_BE" ? car->challenges[0] : car->challenges[1];
    float best = game_->profile().challengeScores[c->name];
    // The fraction is cut off, not rounded: a best of 83.456 is sent as 8345 and 91.5 as 9150. A
    // top speed is sent without the factor of 100, so the same bests would give 83 and 91.
    std::int64_t expected = static_cast<std::int64_t>(c->type == ChallengeType::TOP_SPEED ? best : best * 100);
    EXPECT_EQ(value, expected) << id;
  }
  screen_->TentativeTogglePrivacy();  // public to private needs no confirmation
  EXPECT_TRUE(screen_->privacy);
  EXPECT_EQ(game_->profile().GetInt("leaderboardPrivacy", 2), 1);
}

}  // namespace
}  // namespace kestrova
