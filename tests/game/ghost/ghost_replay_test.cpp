// Recording a run and racing its ghost: the replay stays within one physics step of the
// recorded run, the profile's best-score event decides whether the file is rewritten, the
// shipped ghost is copied on the first attempt, a refused file does not replay, and the ghost's
// track position wraps past the last interface.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/core/race_outcome.h"
#include "game/core/records_loader.h"
#include "game/ghost/ghost_file.h"
#include "game/ghost/ghost_player.h"
#include "game/ghost/ghost_recorder.h"
#include "game/ghost/run_inputs.h"
#include "game/race/race_sequence_manager.h"
#include "game/track/race_track_manager.h"
#include "platform/device.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "platform/vehicle.h"
#include "tests/game/core/core_fixture.h"

namespace kestrova {
namespace {

// Holds the throttle and a little steering, as a player would.
class Pedal : public Component {
 public:
  // The inputs are written again on every physics step, so they stay held for the whole run. The
  // steering makes the path curve, which gives the recording changing rotations as well as
  // positions. A CarController must be on the same object.
  void FixedUpdate() override {
    auto* car = GetComponent<CarController>();
    car->throttleInput = 1;
    car->steerInput = 0.2f;
  }
};

// Gives each test a temporary folder for ghost files, a flat ground and a physics world. Member
// order matters: the physics world is built from the game's engine, so it is declared after the
// game and destroyed before it, and the folder outlives both.
class GhostReplay : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before anything asks for a ghost path, so that recordings and copies land in the
    // temporary folder.
    Application::SetPersistentDataPath(folder.path().string());
    GameObject* ground = GameObject::Create("Ground");
    auto* box = ground->AddComponent<BoxCollider>();
    box->size = {2000, 1, 2000};
    // The box is 1 high and centred at -0.5, which puts its top face at height 0.
    box->center = {0, -0.5f, 0};
  }
  void TearDown() override { Application::SetPersistentDataPath(""); }

  std::string Path() const { return GhostFilePath(kChallenge); }

  static constexpr const char* kChallenge = "Test_Coast_TimeAttack";
  testing::TempFolder folder;
  testing::CoreGame game;
  PhysicsWorld physics{game.world().engine()};
};

TEST_F(GhostReplay, TheGhostReplaysWithinOneStepOfTheRecordedRun) {
  CarController* car = CreateCar(TuningForCar("default"), {0, 0.6f, 0});
  car->gameObject().AddComponent<Pedal>();
  auto* recorder = car->gameObject().AddComponent<GhostRecorder>();
  recorder->challengeName = kChallenge;
  std::vector<Vector3> seen;
  for (int i = 0; i < 200; ++i) {
    game.world().Step(1, 0.02f);
    seen.push_back(car->transform().position());
  }
  // One sample is recorded for each physics step, so sample i belongs to the position in seen[i].
  ASSERT_EQ(recorder->positions.size(), 200u);
  EXPECT_GE(recorder->positions.capacity(), GhostRecorder::kReservedSamples) << "no growth in a normal run";
  ASSERT_TRUE(recorder->SaveReplay());
  EXPECT_TRUE(game.world().log().Contains("SAVING REPLAY"));
  // The car goes at once, so only the ghost is left for the replay.
  DestroyImmediate(&car->gameObject());

  GameObject* ghostCar = GameObject::Create("Ghost");
  auto* ghost = ghostCar->AddComponent<GhostPlayer>();
  ghost->challengeName = kChallenge;
  float maxStep = 0;
  // The tolerance comes from the run itself: the longest distance the car covered in one step. The
  // check that it exceeds 0.1 keeps a car that never moved from passing.
  for (std::size_t i = 1; i < seen.size(); ++i) maxStep = std::max(maxStep, Vector3::Distance(seen[i], seen[i - 1]));
  ASSERT_GT(maxStep, 0.1f) << "the car moved";
  for (std::size_t i = 0; i + 2 < seen.size(); ++i) {
    game.world().Step(1, 0.02f);
    ASSERT_TRUE(ghost->isReplaying);
    // A replay one step early or late stays within this bound, with one percent left for rounding.
    // Two steps off at full speed would be about twice the bound and fail.
    EXPECT_LE(Vector3::Distance(ghostCar->transform().position(), seen[i]), maxStep * 1.01f) << "frame " << i;
  }
  // The loop above made 198 steps, so ten more ask for more samples than the 200 recorded, and the
  // iterator has to stop at 200.
  game.world().Step(10, 0.02f);
  EXPECT_EQ(ghost->iterator, 200) << "it stops on the last sample";
}

TEST_F(GhostReplay, OnlyABestRunRewritesTheGhostFile) {
  ASSERT_TRUE(Files::CreateDirectories(GhostFolder()));
  ASSERT_TRUE(Files::WriteAllText(Path(), "9  9  9  0  0  0  1\n"));
  GameObject* car = GameObject::Create("Player");
  auto* recorder = car->AddComponent<GhostRecorder>();
  recorder->challengeName = kChallenge;
  // These steps give the recorder samples of its own, so a save writes something different from
  // the marker line in the file.
  game.world().Step(5, 0.02f);
  ChallengeDefinition c;
  c.name = kChallenge;
  c.type = ChallengeType::TIME_ATTACK;
  c.higherScoreIsBetter = false;
  // The cases run in order against one profile, so each depends on the best time so far. A lost 60
  // is not saved, a won 60 is, and 61 is slower and is not. Repeating 60 equals the best and
  // counts as a best run, and 59 beats it.
  struct Case {
    float time;
    bool won;
    bool rewrites;
  } cases[] = {{60, false, false}, {60, true, true}, {61, true, false}, {60, true, true}, {59, true, true}};
  for (const Case& k : cases) {
    // The marker is put back before each case, so a rewrite in one case cannot be mistaken for a
    // rewrite in the next.
    ASSERT_TRUE(Files::WriteAllText(Path(), "9  9  9  0  0  0  1\n"));
    RaceOutcome::SetSource([won = k.won] { return won; });
    game.profile().AddChallengeScore(c, k.time, true);
    EXPECT_EQ(Files::ReadAllText(Path()).text != "9  9  9  0  0  0  1\n", k.rewrites) << k.time << " won " << k.won;
  }
  // The source is static, so it is removed before another test can ask it for an outcome.
  RaceOutcome::SetSource(nullptr);
}

TEST_F(GhostReplay, TheShippedGhostIsCopiedAndABrokenFileDoesNotReplay) {
  const std::string shipped = "Q17_Coast_TimeAttack";
  GameObject* go = GameObject::Create("Ghost");
  auto* ghost = go->AddComponent<GhostPlayer>();
  ghost->challengeName = shipped;
  // The name is set after the component is added, so the ghost looks for its file on this first
  // step and not while it is being added.
  game.world().Step(1, 0.02f);
  ASSERT_TRUE(Resources::LoadText(GhostResourceName(shipped))) << "every time attack ships a ghost";
  EXPECT_TRUE(Files::Exists(GhostFilePath(shipped))) << "copied to the player's folder";
  EXPECT_TRUE(ghost->isReplaying);
  EXPECT_GT(ghost->positions.size(), 1000u);

  // The first line is good and the second fails at field 3. The sample already read must not
  // survive, which is why positions is expected to be empty.
  ASSERT_TRUE(Files::WriteAllText(Path(), "1  2  3  0  0  0  1\n1  2  oops  0  0  0  1\n"));
  GameObject* other = GameObject::Create("Ghost 2");
  auto* broken = other->AddComponent<GhostPlayer>();
  broken->challengeName = kChallenge;
  game.world().Step(1, 0.02f);
  EXPECT_FALSE(broken->isReplaying);
  EXPECT_TRUE(broken->positions.empty());
  EXPECT_TRUE(game.world().log().Contains("line 2: field 3"));

  // An enormous file (sparse here) is refused before it is read.
  std::filesystem::resize_file(Path(), kMaxGhostFileBytes + 1);
  auto* huge = GameObject::Create("Ghost 3")->AddComponent<GhostPlayer>();
  huge->challengeName = kChallenge;
  game.world().Step(1, 0.02f);
  EXPECT_FALSE(huge->isReplaying);
  EXPECT_TRUE(game.world().log().Contains("bytes; the ghost does not replay"));
}

TEST_F(GhostReplay, InARaceTheGhostShowsFromTheDriveTouchesNothingAndGoesAtAReload) {
  auto* race = GameObject::Create("Race")->AddComponent<RaceSequenceManager>();
  ASSERT_EQ(RaceSequenceManager::instance(), race);
  GameObject* go = GameObject::Create("Ghost");
  GameObject* body = GameObject::Create("Body");
  // The renderer sits on a child and the collider on the ghost's own object, so hiding the ghost
  // has to reach below its own object.
  body->transform().SetParent(&go->transform(), false);
  auto* renderer =
      body->AddComponent<MeshRenderer>(std::make_shared<const Mesh>(), MakeMaterial("Ghost", Color::white()));
  auto* box = go->AddComponent<BoxCollider>();
  // Added after the renderer and the collider, because it switches both off as it is added: the
  // checks below run before any step.
  auto* ghost = go->AddComponent<GhostPlayer>();
  ghost->challengeName = kChallenge;
  EXPECT_FALSE(renderer->enabled()) << "hidden until the drive";
  EXPECT_FALSE(box->enabled()) << "a ghost collides with nothing";
  race->SetCurrent(RaceSequence::COUNTDOWN);
  EXPECT_FALSE(renderer->enabled());
  race->SetCurrent(RaceSequence::DRIVE);
  // No step is needed in between, since the ghost reacts to the sequence change itself.
  EXPECT_TRUE(renderer->enabled());
  game.world().Step(1, 0.02f);
  Ref<GameObject> ref = go;
  race->SetCurrent(RaceSequence::LOAD);
  // The step lets the removal take effect, after which the Ref reads as false.
  game.world().Step(1, 0.02f);
  EXPECT_FALSE(ref) << "a reload removes the ghost; the new race spawns its own";
}

TEST(ShippedGhosts, EveryTimeAttackShipsAGhostAndItsInputsStepForStep) {
  RecordsResult records = LoadPackagedGameRecords();
  ASSERT_TRUE(records.ok());
  int checked = 0;
  for (const auto& challenge : records.records->challenges) {
    if (challenge->type != ChallengeType::TIME_ATTACK) continue;
    TextFile text = Resources::LoadText(GhostResourceName(challenge->name));
    ASSERT_TRUE(text) << challenge->name << ": " << text.error;
    GhostReadResult ghost = ParseGhostText(text.text);
    ASSERT_TRUE(ghost.ok) << challenge->name << ": " << ghost.error;
    RunInputsReadResult inputs = LoadRunInputs(Resources::PathOf("ghosts/" + challenge->name + ".inputs"));
    ASSERT_TRUE(inputs.ok) << inputs.error;
    EXPECT_EQ(inputs.inputs.challenge, challenge->name);
    EXPECT_TRUE(inputs.inputs.computerDriven);
    // The inputs hold one entry for each ghost sample, so both files describe a run of the same
    // length, step for step.
    EXPECT_EQ(inputs.inputs.steps.size(), ghost.track.positions.size()) << challenge->name;
    ++checked;
  }
  // Without this, records that held no time attack at all would pass with nothing checked.
  EXPECT_GT(checked, 0);
}

TEST_F(GhostReplay, TheTrackPositionContinuesAtInterfaceZeroPastTheLast) {
  GameObject* trackGo = GameObject::Create("Track");
  auto* track = trackGo->AddComponent<RaceTrackManager>();
  for (int i = 0; i < 4; ++i) track->_trackInterfaces.emplace_back(Vector3{0, 0, 10.0f * i}, Quaternion::identity(), 8);
  ASSERT_TRUE(Files::CreateDirectories(GhostFolder()));
  ASSERT_TRUE(Files::WriteAllText(Path(), ""));
  GameObject* go = GameObject::Create("Ghost");
  // The interfaces stand at z 0, 10, 20 and 30. At 25 the ghost is between numbers 2 and 3, and
  // the current interface is the one ahead, 3.
  go->transform().SetPosition({0, 0, 25});
  auto* ghost = go->AddComponent<GhostPlayer>();
  ghost->challengeName = kChallenge;
  game.world().Step(1, 0.02f);
  EXPECT_TRUE(ghost->isReplaying) << "an empty file is a ghost that never moves";
  EXPECT_EQ(ghost->currentInterfaceNum(), 3);
  go->transform().SetPosition({0, 0, 31});
  // Called directly because no step follows the move. At 31 the ghost has passed the last
  // interface at 30, so the one ahead becomes 0 and the one behind is 3.
  ghost->UpdateTrackPosition();
  EXPECT_EQ(ghost->currentInterfaceNum(), 0);
  EXPECT_EQ(ghost->previousInterfaceNum(), 3);
}

}  // namespace
}  // namespace kestrova
