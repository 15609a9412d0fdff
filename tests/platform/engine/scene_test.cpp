/*
 * Runs scene loading in a test world: single and additive loads, immediate and asynchronous ones,
 * failures and changes of the active scene. A scene is registered under a name with a definition
 * made of an optional prepare function, which runs on a worker thread, and a build function that
 * creates objects directly or queues steps. An asynchronous load advances only as the test steps
 * the world, so the loops step until the operation reports that it is done.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_world.h"

namespace kestrova {
namespace {

using testing::TestWorld;

struct Marker : Component {
  bool awake = false;
  void Awake() override { awake = true; }
};

// The first member, prepare, stays empty because there is nothing to parse. The name is captured
// by value, since the definition outlives this call.
SceneDefinition Simple(const std::string& objectName) {
  return SceneDefinition{{}, [objectName](SceneBuild&) { GameObject::Create(objectName)->AddComponent<Marker>(); }};
}

TEST(Scenes, SingleLoadReplacesAndKeepsPersistentObjects) {
  TestWorld world;
  world.scenes().RegisterScene("A", Simple("in A"));
  world.scenes().RegisterScene("B", Simple("in B"));
  std::vector<std::string> loaded, unloaded;
  auto s1 = world.scenes().sceneLoaded.Subscribe([&](Scene& s, LoadSceneMode) { loaded.push_back(s.name()); });
  auto s2 = world.scenes().sceneUnloaded.Subscribe([&](Scene& s) { unloaded.push_back(s.name()); });

  // Outside a frame LoadScene finishes before it returns, so the objects of A can be looked up
  // right away.
  ASSERT_NE(world.scenes().LoadScene("A"), nullptr);
  GameObject* keeper = GameObject::Create("keeper");
  // The keeper is created while A is active and would go away with it; this call is what lets it
  // outlive the load of B.
  DontDestroyOnLoad(keeper);
  EXPECT_NE(GameObject::Find("in A"), nullptr);
  world.scenes().LoadScene("B");
  EXPECT_EQ(GameObject::Find("in A"), nullptr);
  EXPECT_NE(GameObject::Find("in B"), nullptr);
  EXPECT_EQ(GameObject::Find("keeper"), keeper);
  EXPECT_EQ(world.scenes().GetActiveScene()->name(), "B");
  EXPECT_EQ(loaded, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(unloaded.back(), "A");
}

TEST(Scenes, LoadInsideAFrameCompletesAtItsEnd) {
  TestWorld world;
  world.scenes().RegisterScene("A", Simple("in A"));
  world.scenes().RegisterScene("B", Simple("in B"));
  world.scenes().LoadScene("A");
  struct Switcher : Component {
    bool stillAlive = false;
    void Update() override {
      // The flag also keeps a later Update from asking for the load again.
      if (stillAlive) return;
      Engine::Current().scenes().LoadScene("B");
      stillAlive = IsAlive();
    }
  };
  // The Ref turns false once the component is destroyed, where a raw pointer would dangle.
  Ref<Switcher> s = GameObject::Create("switcher")->AddComponent<Switcher>();
  world.Step(1);
  EXPECT_FALSE(s) << "it belonged to A";
  EXPECT_NE(GameObject::Find("in B"), nullptr);
}

TEST(Scenes, AsyncAdditiveLoadParsesOnAWorkerAndBuildsOverFrames) {
  TestWorld world;
  // Atomic because the worker thread writes it and the test thread reads it.
  std::atomic<std::thread::id> parser;
  SceneDefinition def;
  def.prepare = [&parser] {
    // The result travels as shared_ptr<void>, so build has to ask for the same type, int, that was
    // stored here.
    parser = std::this_thread::get_id();
    return std::static_pointer_cast<void>(std::make_shared<int>(300));
  };
  def.build = [](SceneBuild& b) {
    int count = *b.data<int>();
    // 300 steps that each spin for at least 50 microseconds make about 15 ms of work, enough to
    // show whether the load is spread out.
    for (int i = 0; i < count; ++i)
      b.AddStep([i] {
        GameObject::Create("obj" + std::to_string(i))->AddComponent<Marker>();
        auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
        while (std::chrono::steady_clock::now() < until) {
        }
      });
  };
  world.scenes().RegisterScene("Big", def);
  world.scenes().RegisterScene("Base", Simple("base"));
  world.scenes().LoadScene("Base");

  auto op = world.scenes().LoadSceneAsync("Big", LoadSceneMode::Additive);
  bool completed = false;
  auto sub = op->completed.Subscribe([&](AsyncOperation& o) { completed = o.isDone(); });
  std::vector<float> progress;
  int frames = 0;
  // The limit of 2000 frames turns a load that never finishes into a failed assertion instead of a
  // hang. The short sleep gives the worker time to run between frames.
  while (!op->isDone() && frames < 2000) {
    world.Step(1);
    std::this_thread::sleep_for(std::chrono::microseconds(100));
    progress.push_back(op->progress());
    ++frames;
    if (!op->isDone()) {
      EXPECT_EQ(GameObject::Find("obj0"), nullptr) << "objects stay hidden until the load completes";
    }
  }
  ASSERT_TRUE(op->isDone());
  EXPECT_TRUE(completed);
  EXPECT_GT(frames, 2) << "creation was spread over frames";
  EXPECT_NE(parser.load(), std::this_thread::get_id());
  // Progress may stand still but must not fall back, and it has to end at exactly 1.
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(progress.back(), 1.0f);
  GameObject* last = GameObject::Find("obj299");
  ASSERT_NE(last, nullptr);
  EXPECT_TRUE(last->GetComponent<Marker>()->awake);
  EXPECT_NE(GameObject::Find("base"), nullptr) << "additive keeps the others";
  // An additive load leaves the active scene as it was; changing it takes a call to
  // SetActiveScene.
  EXPECT_EQ(world.scenes().GetActiveScene()->name(), "Base");

  auto unload = world.scenes().UnloadSceneAsync("Big");
  world.Step(1);
  EXPECT_TRUE(unload->isDone());
  EXPECT_EQ(GameObject::Find("obj0"), nullptr);
}

// What has loaded by a given frame must not depend on the machine's speed or load: a race
// that sees its scene a frame later scores differently.
TEST(Scenes, AnAsyncLoadTakesTheSameFramesWhetherItsStepsAreQuickOrSlow) {
  // Each call builds its own world, so both runs start from the same state and only the time per
  // step differs.
  auto framesToLoad = [](std::chrono::microseconds stepTime) {
    TestWorld world;
    SceneDefinition def;
    def.build = [stepTime](SceneBuild& b) {
      for (int i = 0; i < 6; ++i) b.AddStep([stepTime] { std::this_thread::sleep_for(stepTime); });
    };
    world.scenes().RegisterScene("Track", def);
    auto op = world.scenes().LoadSceneAsync("Track", LoadSceneMode::Additive);
    int frames = 0;
    while (!op->isDone() && frames < 100) {
      world.Step(1);
      ++frames;
    }
    return frames;
  };
  const int quick = framesToLoad(std::chrono::microseconds(0));
  EXPECT_GT(quick, 1) << "a load still spreads over frames";
  // Six steps of 6 ms take at least 36 ms, against almost nothing in the quick run. The frame
  // counts can only agree if the steps done per frame do not depend on elapsed time.
  EXPECT_EQ(framesToLoad(std::chrono::microseconds(6000)), quick);
}

TEST(Scenes, UnknownOrFailingScenesFailCleanly) {
  TestWorld world;
  EXPECT_EQ(world.scenes().LoadScene("Nowhere"), nullptr);
  // An unknown name fails at once, so the operation is already done before any frame has run.
  auto op = world.scenes().LoadSceneAsync("Nowhere");
  EXPECT_TRUE(op->isDone());
  EXPECT_TRUE(op->failed());
  EXPECT_TRUE(world.log().Contains("Nowhere"));

  SceneDefinition broken;
  // The exception is thrown in prepare, away from the test's own calls. It has to end as a failed
  // operation with its message in the log, build must not run, and no scene named Broken may
  // remain.
  broken.prepare = []() -> std::shared_ptr<void> { throw std::runtime_error("bad file"); };
  broken.build = [](SceneBuild&) { GameObject::Create("never"); };
  world.scenes().RegisterScene("Broken", broken);
  auto failing = world.scenes().LoadSceneAsync("Broken", LoadSceneMode::Additive);
  EXPECT_TRUE(world.StepUntil([&] { return failing->isDone(); }));
  EXPECT_TRUE(failing->failed());
  EXPECT_TRUE(world.log().Contains("bad file"));
  EXPECT_EQ(GameObject::Find("never"), nullptr);
  EXPECT_EQ(world.scenes().GetSceneByName("Broken"), nullptr);
}

TEST(Scenes, ActiveSceneChangeIsAnnounced) {
  TestWorld world;
  world.scenes().RegisterScene("A", Simple("a"));
  world.scenes().RegisterScene("B", Simple("b"));
  world.scenes().LoadScene("A");
  world.scenes().LoadScene("B", LoadSceneMode::Additive);
  std::string changedTo;
  auto sub = world.scenes().activeSceneChanged.Subscribe([&](Scene*, Scene* to) { changedTo = to->name(); });
  EXPECT_TRUE(world.scenes().SetActiveScene(world.scenes().GetSceneByName("B")));
  EXPECT_EQ(changedTo, "B");
  EXPECT_EQ(world.scenes().sceneCount(), 2);
  // New objects go into the active scene, so this one lands in B although A was loaded first.
  GameObject* made = GameObject::Create("new");
  EXPECT_EQ(made->scene()->name(), "B");
}

}  // namespace
}  // namespace kestrova
