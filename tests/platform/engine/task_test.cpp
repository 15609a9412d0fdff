/*
 * Checks coroutine tasks owned by a component, along with timed invokes and the time scale.
 * StartTask runs a task up to its first co_await, and later frames resume it when its wait is
 * over. A task ends early when its object is deactivated or destroyed or its tasks are stopped.
 * The tasks write through references to test locals, so those locals must outlive the stepping.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_world.h"

namespace kestrova {
namespace {

using testing::TestWorld;

// Adds nothing to Component and serves only as an owner for tasks and invokes.
class Runner : public Component {};

Task Counter(int& count, int frames) {
  for (int i = 0; i < frames; ++i) {
    ++count;
    co_await NextFrame{};
  }
}

TEST(Tasks, StartRunsToTheFirstWaitThenOncePerFrame) {
  TestWorld world;
  auto* r = GameObject::Create("r")->AddComponent<Runner>();
  int count = 0;
  r->StartTask(Counter(count, 3));
  EXPECT_EQ(count, 1);
  world.Step(1);
  EXPECT_EQ(count, 2);
  // One of these frames makes the last increment and another resumes the task past its final wait,
  // so it returns and leaves the scheduler empty.
  world.Step(5);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(world.engine().scheduler().runningCount(), 0);
}

Task Child(std::vector<std::string>& log) {
  log.push_back("child begins");
  co_await WaitForSeconds{0.5f};
  log.push_back("child ends");
}

Task Parent(std::vector<std::string>& log) {
  log.push_back("parent begins");
  co_await Child(log);
  log.push_back("parent resumes");
  co_await EndOfFrame{};
  log.push_back("end of frame");
  co_await NextFixedStep{};
  log.push_back("fixed step");
}

TEST(Tasks, SubtasksTimedWaitsEndOfFrameAndFixedStep) {
  TestWorld world;
  auto* r = GameObject::Create("r")->AddComponent<Runner>();
  std::vector<std::string> log;
  r->StartTask(Parent(log));
  EXPECT_EQ(log, (std::vector<std::string>{"parent begins", "child begins"}));
  // Four frames of 0.1 s fall short of the child's 0.5 s. The fifth ends the child, resumes the
  // parent and reaches the end of the frame, adding three entries in one step.
  world.StepSeconds(0.4f, 0.1f);
  EXPECT_EQ(log.size(), 2u);
  world.Step(1, 0.1f);
  EXPECT_EQ(log.size(), 5u);
  EXPECT_EQ(log[4], "end of frame");
  world.Step(1, 0.02f);
  EXPECT_EQ(log.back(), "fixed step");
}

Task WaitFlag(bool& flag, bool& done) {
  co_await WaitUntil{[&] { return flag; }};
  done = true;
}

TEST(Tasks, TasksEndWithTheirObjectDeactivationOrStop) {
  TestWorld world;
  GameObject* go = GameObject::Create("r");
  auto* r = go->AddComponent<Runner>();
  bool flag = false, done = false;
  r->StartTask(WaitFlag(flag, done));
  go->SetActive(false);
  // The flag goes up only after the task has been stopped, here and in the two cases below. A task
  // that was still waiting would see it and set done.
  flag = true;
  world.Step(2);
  EXPECT_FALSE(done) << "deactivation stops the task";
  go->SetActive(true);
  flag = false;
  r->StartTask(WaitFlag(flag, done));
  r->StopAllTasks();
  flag = true;
  world.Step(2);
  EXPECT_FALSE(done);
  flag = false;
  r->StartTask(WaitFlag(flag, done));
  Destroy(go);
  world.Step(1);
  flag = true;
  world.Step(2);
  EXPECT_FALSE(done);
  EXPECT_EQ(world.engine().scheduler().runningCount(), 0);
}

// Goes on running after its owner is destroyed, so the scheduler may free the coroutine frame only
// once control comes back to it.
Task DestroySelf(GameObject* go, bool& after) {
  co_await NextFrame{};
  DestroyImmediate(go);
  after = true;  // the frame is still alive until the task suspends or returns
}

TEST(Tasks, ATaskMayDestroyItsOwnObject) {
  TestWorld world;
  GameObject* go = GameObject::Create("r");
  bool after = false;
  go->AddComponent<Runner>()->StartTask(DestroySelf(go, after));
  world.Step(2);
  EXPECT_TRUE(after);
  EXPECT_EQ(world.engine().scheduler().runningCount(), 0);
}

TEST(Tasks, InvokeAndInvokeRepeating) {
  TestWorld world;
  auto* r = GameObject::Create("r")->AddComponent<Runner>();
  int once = 0, repeated = 0;
  r->Invoke([&] { ++once; }, 0.25f);
  // First call after 0.1 s, then one every 0.2 s until cancelled, so IsInvoking would stay true
  // without CancelInvoke.
  r->InvokeRepeating([&] { ++repeated; }, 0.1f, 0.2f);
  EXPECT_TRUE(r->IsInvoking());
  world.StepSeconds(1.0f, 0.05f);
  EXPECT_EQ(once, 1);
  EXPECT_EQ(repeated, 5);  // at 0.1, 0.3, 0.5, 0.7, 0.9
  r->CancelInvoke();
  world.StepSeconds(1.0f, 0.05f);
  EXPECT_EQ(repeated, 5);
  EXPECT_FALSE(r->IsInvoking());
}

Task Timed(int& n) {
  co_await WaitForSeconds{0.1f};
  ++n;
}
Task Framed(int& n) {
  co_await NextFrame{};
  ++n;
}
Task Realtime(int& n) {
  co_await WaitForSecondsRealtime{0.1f};
  ++n;
}

TEST(TimeScale, ZeroStopsGameTimeButNotFramesOrRealTime) {
  TestWorld world;
  struct FixedCounter : Component {
    int steps = 0;
    void FixedUpdate() override { ++steps; }
  };
  auto* fixed = GameObject::Create("f")->AddComponent<FixedCounter>();
  auto* r = GameObject::Create("r")->AddComponent<Runner>();
  world.Step(1, 0.02f);
  int stepsBefore = fixed->steps;
  Time::SetTimeScale(0);
  int timed = 0, framed = 0, realtime = 0, invoked = 0;
  r->StartTask(Timed(timed));
  r->StartTask(Framed(framed));
  r->StartTask(Realtime(realtime));
  r->Invoke([&] { ++invoked; }, 0.05f);
  float gameTime = Time::time();
  // Half a second passes in frames but none in game time: the fixed steps, the 0.1 s wait and the
  // invoke stand still, while the frame wait and the realtime wait complete.
  world.StepSeconds(0.5f, 0.02f);
  EXPECT_EQ(fixed->steps, stepsBefore);
  EXPECT_EQ(Time::time(), gameTime);
  EXPECT_EQ(timed, 0);
  EXPECT_EQ(invoked, 0);
  EXPECT_EQ(framed, 1);
  EXPECT_EQ(realtime, 1);
  Time::SetTimeScale(1);
  // The waits begun at scale 0 were held, not dropped, and finish once game time moves again.
  world.StepSeconds(0.2f, 0.02f);
  EXPECT_EQ(timed, 1);
  EXPECT_EQ(invoked, 1);
  EXPECT_GT(fixed->steps, stepsBefore);
}

TEST(TimeScale, FixedStepsCatchUpAtMostAThirdOfASecond) {
  TestWorld world;
  struct FixedCounter : Component {
    int steps = 0;
    void FixedUpdate() override { ++steps; }
  };
  auto* fixed = GameObject::Create("f")->AddComponent<FixedCounter>();
  world.Step(1, 5.0f);  // a long stall
  // A third of a second holds 16.67 steps of 0.02 s, so 16 are due, and the range leaves room for
  // one more at the edge.
  EXPECT_LE(fixed->steps, 17);
  EXPECT_GE(fixed->steps, 16);
  EXPECT_NEAR(Time::time(), 1.0f / 3.0f, 1e-4);
}

}  // namespace
}  // namespace kestrova
