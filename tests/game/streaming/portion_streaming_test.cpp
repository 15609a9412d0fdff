// Streaming of the coast road's portion scenes: over a lap the wanted portions are loaded ahead
// and unloaded behind in order, the neighbour lists pick the active variant, and a portion that
// cannot load is logged and asked for again.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "game/core/scene_names.h"
#include "game/scenes/streaming/portion_scenes.h"
#include "game/scenes/track/track_scenes.h"
#include "game/streaming/rtl_manager.h"
#include "game/track/race_track_manager.h"
#include "platform/physics.h"
#include "tests/support/test_world.h"

namespace kestrova {
namespace {

const std::string kData = KESTROVA_SOURCE_DATA_DIR;
const std::string kCoast(scene_names::kCoastRoad);

std::set<std::string> Loaded() {
  std::set<std::string> ids;
  if (RTLManager* m = RTLManager::Get())
    for (const Ref<RTPortion>& p : m->loadedPortions)
      if (p) ids.insert(p->ID);
  return ids;
}

class PortionStreaming : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetConsoleLevel(LogLevel::Error);
    RegisterTrackScenes(world.engine(), kData);
    ASSERT_TRUE(RegisterPortionScenes(world.engine(), kData, kCoast));
    // At once: a loaded machine must not make the test wait on a worker thread.
    ASSERT_NE(world.scenes().LoadScene(kCoast), nullptr);
    ASSERT_TRUE(world.StepUntil([] { return Loaded() == std::set<std::string>{"CORE", "01"}; }, 5000));
    ids = PortionIDs(kCoast);
  }

  // A body tagged as the player's car, carried along the road.
  GameObject* MakePlayer(Vector3 at) {
    GameObject* car = GameObject::Create("Player car");
    car->tag = "Player";
    car->transform().SetPosition(at);
    car->AddComponent<BoxCollider>()->size = {1.8f, 1.4f, 4.2f};
    car->AddComponent<Rigidbody>()->SetUseGravity(false);
    return car;
  }

  void Settle() {
    world.StepUntil(
        [] {
          RTLManager* m = RTLManager::Get();
          return m && (!m->latestLoading || m->latestLoading->isDone()) && m->loadingNext.empty() &&
                 m->loadingPrev.empty();
        },
        2000);
    world.Step(2);
  }

  std::string At(int k) const {
    return ids[static_cast<std::size_t>(((k % (int)ids.size()) + (int)ids.size()) % (int)ids.size())];
  }

  testing::TestWorld world;
  PhysicsWorld physics{world.engine()};
  std::vector<std::string> ids;
};

TEST_F(PortionStreaming, ALapLoadsAheadAndUnloadsBehindInOrder) {
  ASSERT_GT(ids.size(), 20u);
  RaceTrackManager* road = RaceTrackManager::instance();
  ASSERT_NE(road, nullptr);
  for (GameObject* road : GameObject::FindGameObjectsWithTag("Road"))
    if (road->GetComponent<MeshCollider>())
      EXPECT_NE(road->scene()->name(), kCoast) << "the scene leaves its road surface to the portions";
  const int n = road->GetInterfaceCount();
  const int start = 40;
  // The loading screen's tap makes the first portion the active scene; what the race makes
  // from then on must stay in the track scene, or it would go when that portion unloads.
  world.scenes().SetActiveScene(world.scenes().GetSceneByName("Seaside_01"));
  EXPECT_EQ(world.scenes().GetActiveScene()->name(), kCoast);
  GameObject* car = MakePlayer(road->GetInterface(start)->position() + Vector3{0, 1, 0});
  Ref<GameObject> carRef = car;
  std::vector<std::string> entered;
  for (int i = start; i <= start + n; ++i) {
    car->transform().SetPosition(road->GetInterface(i % n)->position() + Vector3{0, 1, 0});
    world.Step();
    RTLManager* m = RTLManager::Get();
    ASSERT_NE(m, nullptr);
    if (m->currentPortion && (entered.empty() || entered.back() != m->currentPortion->ID)) {
      entered.push_back(m->currentPortion->ID);
      Settle();
      const int k = static_cast<int>(std::find(ids.begin(), ids.end(), entered.back()) - ids.begin());
      EXPECT_EQ(Loaded(), (std::set<std::string>{At(k - 1), At(k), At(k + 1), At(k + 2)})) << "in " << entered.back();
      EXPECT_EQ(world.scenes().GetSceneByName("Seaside_" + At(k - 2)), nullptr) << "unloaded behind";
    }
  }
  EXPECT_TRUE(carRef) << "the car outlives the portions it passed";
  // Every portion entered once, in the chain's order, back to CORE.
  ASSERT_EQ(entered.size(), ids.size() + 1);
  for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(entered[i], ids[i]);
  EXPECT_EQ(entered.back(), "CORE");
  EXPECT_FALSE(world.log().Contains("Portion scene"));
}

TEST_F(PortionStreaming, AReloadedCarStreamsFromWhereItStandsAndAgainWhereTheOldOneWasLost) {
  RaceTrackManager* road = RaceTrackManager::instance();
  auto place = [&](GameObject* car, int interfaceIndex) {
    car->transform().SetPosition(road->GetInterface(interfaceIndex)->position() + Vector3{0, 1, 0});
    world.Step();
    Settle();
  };
  GameObject* car = MakePlayer(road->GetInterface(40)->position() + Vector3{0, 1, 0});
  for (int i = 40; i <= 60; i += 2) place(car, i);
  ASSERT_EQ(RTLManager::Get()->currentPortion->ID, "01");
  // A reload: the car goes inside portion 01 and a new one starts back in CORE.
  DestroyImmediate(car);
  car = MakePlayer(road->GetInterface(40)->position() + Vector3{0, 1, 0});
  place(car, 40);
  EXPECT_EQ(RTLManager::Get()->currentPortion->ID, "CORE");
  EXPECT_EQ(Loaded(), (std::set<std::string>{ids.back(), "CORE", "01", "02"}));
  for (int i = 40; i <= 60; i += 2) place(car, i);
  EXPECT_EQ(RTLManager::Get()->currentPortion->ID, "01") << "entering 01 again counts";
  EXPECT_EQ(Loaded(), (std::set<std::string>{"CORE", "01", "02", "03"}));
}

TEST_F(PortionStreaming, NeighboursFollowTheFirstActiveVariantThatNamesOne) {
  RTLManager* m = RTLManager::Get();
  RTPortion* core = nullptr;
  for (const Ref<RTPortion>& p : m->loadedPortions)
    if (p && p->ID == "CORE") core = p.get();
  ASSERT_NE(core, nullptr);
  core->variantsNextPortionID = {{"B", "07"}, {"C", "09"}};
  m->activeVariants = {"A", "C", "B"};
  EXPECT_EQ(core->GetNextPortionID(), "09");
  m->activeVariants = {"D"};
  EXPECT_EQ(core->GetNextPortionID(), "01");
  EXPECT_EQ(core->GetPrevPortionID(), ids.back());
}

TEST_F(PortionStreaming, AMissingPortionIsLoggedAndAskedForAgainAtTheNextEntry) {
  RTLManager* m = RTLManager::Get();
  RTPortion* first = nullptr;
  for (const Ref<RTPortion>& p : m->loadedPortions)
    if (p && p->ID == "01") first = p.get();
  ASSERT_NE(first, nullptr);
  first->stdNextPortionID = "XX";
  m->StartTask(m->OnPlayerEnter(Ref<RTPortion>(first)));
  world.Step(3);
  EXPECT_TRUE(world.log().Contains("Portion scene Seaside_XX did not load"));
  EXPECT_TRUE(Loaded().count("CORE")) << "nothing is unloaded while a wanted portion is missing";
  world.log().Clear();
  m->StartTask(m->OnPlayerEnter(Ref<RTPortion>(first)));
  world.Step(3);
  EXPECT_TRUE(world.log().Contains("Seaside_XX"));
}

}  // namespace
}  // namespace kestrova
