/*
 * Pins down the order and number of component callbacks as objects are created, toggled, destroyed
 * and instantiated from prefabs, together with object lookup, singletons and transform parenting.
 * Recorder components write "id.Callback" strings through Trace into the fixture's vector, and the
 * tests step a TestWorld and compare or count those strings. Many tests clear the trace between
 * phases, so a count covers only what happened since the last clear.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/time.h"
#include "tests/support/test_world.h"

namespace kestrova {
namespace {

using testing::TestWorld;

// Points at the running fixture's trace between SetUp and TearDown and is null otherwise, when
// Trace drops its input. A test's TestWorld is a local of the test body, so it is destroyed before
// TearDown and callbacks fired by its teardown still have a live vector to write to.
std::vector<std::string>* g_trace = nullptr;
void Trace(const std::string& s) {
  if (g_trace) g_trace->push_back(s);
}

// Logs each lifecycle callback under its id. Several objects may share an id, in which case
// CountOf gives the total over all of them.
class Recorder : public Component {
 public:
  explicit Recorder(std::string id) : id_(std::move(id)) {}
  void Awake() override { Trace(id_ + ".Awake"); }
  void OnEnable() override { Trace(id_ + ".OnEnable"); }
  void Start() override { Trace(id_ + ".Start"); }
  void FixedUpdate() override { Trace(id_ + ".FixedUpdate"); }
  void Update() override { Trace(id_ + ".Update"); }
  void LateUpdate() override { Trace(id_ + ".LateUpdate"); }
  void OnDisable() override { Trace(id_ + ".OnDisable"); }
  void OnDestroy() override { Trace(id_ + ".OnDestroy"); }

 private:
  std::string id_;
};

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { g_trace = &trace; }
  void TearDown() override { g_trace = nullptr; }
  int CountOf(const std::string& s) const { return static_cast<int>(std::count(trace.begin(), trace.end(), s)); }
  std::vector<std::string> trace;
};

TEST_F(LifecycleTest, FrameOrderAndStartBeforeFirstUpdate) {
  TestWorld world;
  GameObject::Create("a")->AddComponent<Recorder>("a");
  EXPECT_EQ(trace, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  trace.clear();
  // This frame is long enough for exactly one fixed step, and Start has to come before that step,
  // not merely before Update.
  world.Step(1, 0.02f);
  EXPECT_EQ(trace, (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
  trace.clear();
  world.Step(1, 0.01f);  // behind the fixed clock: no fixed step this frame
  EXPECT_EQ(trace, (std::vector<std::string>{"a.Update", "a.LateUpdate"}));
}

// A system that puts frames on a screen, counting them.
class Screen : public EngineSystem {
 public:
  void Draw() override { ++drawn; }
  bool presents() const override { return true; }
  int drawn = 0;
};

TEST_F(LifecycleTest, FixedFramesAreOneStepEachWhateverTheScaleAndHiddenFramesDrawNothing) {
  TestWorld world;
  Screen screen;
  world.engine().AddSystem(&screen);
  GameObject::Create("a")->AddComponent<Recorder>("a");
  Time::SetFixedFrames(true);
  // With fixed frames on, a scale of 8 or 0.5 still gives one fixed step per tick, and only a
  // scale of 0 gives none. Update runs once in each case.
  struct Case {
    float scale;
    int steps;
  } cases[] = {{1, 1}, {8, 1}, {0.5f, 1}, {0, 0}};
  for (const Case& c : cases) {
    Time::SetTimeScale(c.scale);
    trace.clear();
    // The second argument marks the frame as not shown: scripts run, but Draw is not called on a
    // system that presents.
    world.engine().Tick(Time::fixedDeltaTime(), false);
    EXPECT_EQ(CountOf("a.FixedUpdate"), c.steps) << "scale " << c.scale;
    EXPECT_EQ(CountOf("a.Update"), 1);
  }
  EXPECT_EQ(screen.drawn, 0) << "frames not shown are not drawn";
  world.engine().Tick(Time::fixedDeltaTime());
  EXPECT_EQ(screen.drawn, 1);
  Time::SetFixedFrames(false);
  // One tick of fixedDeltaTime at scale 2 advances game time by two fixed steps, hence the count
  // of 2 below.
  Time::SetTimeScale(2);
  trace.clear();
  world.engine().Tick(Time::fixedDeltaTime());
  EXPECT_EQ(CountOf("a.FixedUpdate"), 2) << "without fixed frames the scale winds the steps";
  Time::SetTimeScale(1);
  // screen is declared after world and so is destroyed first. It must be taken out here, or the
  // engine would be left with a dangling pointer.
  world.engine().RemoveSystem(&screen);
}

// Creates its child once, from inside Update, so that the child appears while the frame's updates
// are being dispatched.
class Spawner : public Component {
 public:
  void Update() override {
    if (spawned) return;
    spawned = true;
    GameObject::Create("child")->AddComponent<Recorder>("child");
    Trace("spawned");
  }
  bool spawned = false;
};

TEST_F(LifecycleTest, ObjectCreatedDuringUpdateStartsBeforeItsFirstUpdate) {
  TestWorld world;
  GameObject::Create("s")->AddComponent<Spawner>();
  world.Step(1);
  // Awake and OnEnable run inside AddComponent, before "spawned" is logged. Start, and with it the
  // first Update, waits for the next frame.
  EXPECT_EQ(trace, (std::vector<std::string>{"child.Awake", "child.OnEnable", "spawned"}));
  trace.clear();
  world.Step(1, 0.02f);
  // An ASSERT rather than an EXPECT, because the lines below index the trace.
  ASSERT_GE(trace.size(), 2u);
  EXPECT_EQ(trace[0], "child.Start");
  EXPECT_EQ(trace[1], "child.FixedUpdate");
  EXPECT_EQ(CountOf("child.Start"), 1);
  world.Step(3);
  EXPECT_EQ(CountOf("child.Start"), 1);
}

// Destroys, creates, toggles and adds components from inside Update, over the same list that
// is being dispatched.
class Chaos : public Component {
 public:
  // Shared by all the Chaos objects and indexed modulo its size, so object 39 of 40 acts on
  // objects 0, 1 and 2. Entries whose object has been destroyed read null and are skipped.
  std::vector<Ref<GameObject>>* others = nullptr;
  int index = 0;
  void Update() override {
    auto& o = *others;
    std::size_t n = o.size();
    if (auto* victim = o[(index + 1) % n].get()) DestroyImmediate(victim);
    if (auto* later = o[(index + 2) % n].get()) Destroy(later);
    if (auto* toggled = o[(index + 3) % n].get()) toggled->SetActive(!toggled->activeSelf());
    GameObject* fresh = GameObject::Create("fresh");
    fresh->AddComponent<Recorder>("fresh");
    gameObject().AddComponent<Recorder>("added");
    // Has to be the last statement, as it destroys the component whose Update is still running.
    DestroyImmediate(&gameObject());
  }
};

TEST_F(LifecycleTest, ChangesDuringIterationAreSafeAndCallbacksRunOnce) {
  TestWorld world;
  std::vector<Ref<GameObject>> objects;
  for (int i = 0; i < 40; ++i) {
    GameObject* go = GameObject::Create("o" + std::to_string(i));
    auto* chaos = go->AddComponent<Chaos>();
    // The address of the vector itself stays valid while emplace_back grows its storage, which a
    // pointer to an element would not.
    chaos->others = &objects;
    chaos->index = i;
    go->AddComponent<Recorder>("r");
    objects.emplace_back(go);
  }
  world.Step(5);
  for (auto& ref : objects) EXPECT_FALSE(ref) << "every chaos object destroyed itself";
  // Each destroyed Recorder saw exactly one OnDestroy; none got an OnDisable without OnEnable.
  EXPECT_EQ(CountOf("r.OnDestroy"), 40);
  EXPECT_LE(CountOf("r.OnDisable"), CountOf("r.OnEnable"));
  // Each "added" recorder was put on an object that destroyed itself straight afterwards, so every
  // one that woke must have been destroyed too.
  EXPECT_EQ(CountOf("added.OnDestroy"), CountOf("added.Awake"));
}

// Destroying the parent takes the child with it, which is why the child's recorder is checked
// although only the parent is passed to Destroy.
TEST_F(LifecycleTest, DestroyRunsDisableAndDestroyOnceAndRefsReadNull) {
  TestWorld world;
  GameObject* parent = GameObject::Create("parent");
  parent->AddComponent<Recorder>("p");
  GameObject* child = GameObject::Create("child");
  child->transform().SetParent(&parent->transform());
  Ref<Recorder> childRec = child->AddComponent<Recorder>("c");
  Ref<GameObject> parentRef = parent;
  // Gets Start and the first Update out of the way, so that after the clear the trace holds only
  // the frame of the destruction.
  world.Step(1);
  trace.clear();

  Destroy(parent);
  Destroy(parent);  // twice is harmless
  EXPECT_TRUE(parentRef) << "Destroy waits for the end of the frame";
  world.Step(1);
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(childRec);
  EXPECT_EQ(CountOf("p.OnDisable"), 1);
  EXPECT_EQ(CountOf("p.OnDestroy"), 1);
  EXPECT_EQ(CountOf("c.OnDestroy"), 1);
  EXPECT_EQ(CountOf("c.Update"), 1) << "it still ran the frame it was destroyed in";
  EXPECT_EQ(world.engine().liveObjectCount(), 0);
}

TEST_F(LifecycleTest, InactiveObjectsWaitForAwakeAndStart) {
  TestWorld world;
  GameObject* parent = GameObject::Create("parent");
  parent->SetActive(false);
  // The child is active itself and is held back only by its inactive parent, so its component
  // neither wakes nor starts during the two steps.
  GameObject* child = GameObject::Create("child");
  child->transform().SetParent(&parent->transform());
  child->AddComponent<Recorder>("c");
  EXPECT_FALSE(child->activeInHierarchy());
  world.Step(2);
  EXPECT_TRUE(trace.empty());
  parent->SetActive(true);
  EXPECT_EQ(trace, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
  world.Step(1);
  EXPECT_EQ(CountOf("c.Start"), 1);
  parent->SetActive(false);
  EXPECT_EQ(CountOf("c.OnDisable"), 1);
  auto* rec = child->GetComponent<Recorder>();
  rec->SetEnabled(false);  // disabling an inactive component does not call OnDisable twice
  // The component was disabled in the meantime, so activating the parent leaves OnEnable at 1.
  // Only SetEnabled(true) brings it to 2.
  parent->SetActive(true);
  EXPECT_EQ(CountOf("c.OnEnable"), 1);
  rec->SetEnabled(true);
  EXPECT_EQ(CountOf("c.OnEnable"), 2);
}

// A builder sets speed after AddComponent has returned, yet Awake must see the value. Waking
// therefore has to wait until the builder is done, for the nested prefab as well.
TEST_F(LifecycleTest, PrefabWakesAfterItsBuilderAuthoredIt) {
  TestWorld world;
  struct Authored : Component {
    int speed = 0;
    // Stays at -1 if Awake never runs, which tells that case apart from an Awake that saw the
    // default speed of 0.
    int seenInAwake = -1;
    void Awake() override { seenInAwake = speed; }
  };
  Prefab inner("Wheel", [](GameObject& root) { root.AddComponent<Authored>()->speed = 3; });
  Prefab car("Car", [&](GameObject& root) {
    root.AddComponent<Authored>()->speed = 7;
    Instantiate(inner, &root.transform());
  });
  GameObject* go = Instantiate(car, Vector3{1, 2, 3}, Quaternion::Euler(0, 90, 0));
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(go->name, "Car");
  EXPECT_EQ(go->GetComponent<Authored>()->seenInAwake, 7);
  Transform* wheel = go->transform().Find("Wheel");
  ASSERT_NE(wheel, nullptr);
  EXPECT_EQ(wheel->gameObject().GetComponent<Authored>()->seenInAwake, 3);
  // The wheel sits at the car's origin, so the 90 degree turn does not move it and its world x is
  // the car's 1.
  EXPECT_NEAR(wheel->position().x, 1, 1e-5);
  EXPECT_EQ(go->GetComponentsInChildren<Authored>().size(), 2u);
}

TEST_F(LifecycleTest, SingletonKeepsTheFirstInstance) {
  TestWorld world;
  struct Manager : Component, Singleton<Manager> {
    void Awake() override {
      if (!RegisterSingleton(this)) return;
    }
  };
  GameObject* first = GameObject::Create("first");
  first->AddComponent<Manager>();
  // Held as a Ref because the losing object is destroyed by the end of the next step, after which
  // a raw pointer would dangle.
  Ref<GameObject> second = GameObject::Create("second");
  second->AddComponent<Manager>();
  EXPECT_EQ(&Manager::instance()->gameObject(), first);
  world.Step(1);
  EXPECT_FALSE(second);
  DestroyImmediate(first);
  EXPECT_EQ(Manager::instance(), nullptr);
}

TEST_F(LifecycleTest, FindsSkipInactiveAndDestroyedObjects) {
  TestWorld world;
  GameObject* a = GameObject::Create("Target");
  a->tag = "Player";
  GameObject* b = GameObject::Create("Target");
  b->SetActive(false);
  EXPECT_EQ(GameObject::Find("Target"), a);
  EXPECT_EQ(GameObject::FindWithTag("Player"), a);
  DestroyImmediate(a);
  // The second "Target" still exists but is inactive, so the search by name comes back empty until
  // it is activated.
  EXPECT_EQ(GameObject::Find("Target"), nullptr);
  b->SetActive(true);
  EXPECT_EQ(GameObject::Find("Target"), b);
  b->AddComponent<Recorder>("x");
  EXPECT_NE(GameObject::FindObjectOfType<Recorder>(), nullptr);
}

TEST(Transform, HierarchyKeepsWorldPlacement) {
  TestWorld world;
  GameObject* parent = GameObject::Create("parent");
  parent->transform().SetPosition({10, 0, 0});
  parent->transform().SetRotation(Quaternion::Euler(0, 90, 0));
  GameObject* child = GameObject::Create("child");
  // The offset from the parent is (0, 0, 5) in world space. The parent's 90 degree yaw turns its
  // local +z to world +x, so the same offset is (-5, 0, 0) locally. Likewise the local point (0,
  // 0, 1) lands at world x 10 + 1 = 11.
  child->transform().SetPosition({10, 0, 5});
  child->transform().SetParent(&parent->transform());
  EXPECT_NEAR(child->transform().position().z, 5, 1e-4);
  EXPECT_NEAR(child->transform().localPosition().x, -5, 1e-4) << "world +z is the parent's local -x";
  Vector3 p = parent->transform().TransformPoint({0, 0, 1});
  EXPECT_NEAR(p.x, 11, 1e-4);
  Vector3 back = parent->transform().InverseTransformPoint(p);
  EXPECT_NEAR(back.z, 1, 1e-4);
  child->transform().LookAt(Vector3{10, 0, 100});
  EXPECT_NEAR(child->transform().forward().z, 1, 1e-4);
  GameObject* grand = GameObject::Create("grand");
  grand->transform().SetParent(&child->transform());
  EXPECT_EQ(parent->transform().Find("child/grand"), &grand->transform());
  EXPECT_EQ(grand->transform().GetSiblingIndex(), 0);
  grand->transform().SetParent(&grand->transform());  // a cycle is refused
  EXPECT_EQ(grand->transform().parent(), &child->transform());
}

}  // namespace
}  // namespace kestrova
