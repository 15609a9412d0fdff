/*
 * Drives the static Input queries through scripted touches, keys, mouse and text. Scripted changes
 * are queued on the world's input and become visible at the next Step, so each test queues, steps
 * one frame and then reads. Edges, scroll and typed text last for one frame.
 */
#include <gtest/gtest.h>

#include "tests/support/test_world.h"

namespace kestrova {
namespace {

TEST(ScriptedInput, TouchPhasesFollowFrameByFrame) {
  testing::TestWorld world;
  world.input().TouchDown(0, {100, 200});
  std::vector<TouchPhase> phases;
  // An ASSERT in a lambda leaves only the lambda, so a failed touch count skips the push and the
  // phase comparison fails as well.
  auto record = [&] {
    world.Step(1);
    ASSERT_EQ(Input::touchCount(), 1);
    phases.push_back(Input::GetTouch(0).phase);
  };
  record();
  record();
  world.input().TouchMove(0, {110, 200});
  record();
  EXPECT_EQ(Input::GetTouch(0).deltaPosition.x, 10);
  world.input().TouchUp(0);
  record();
  EXPECT_EQ(phases,
            (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Stationary, TouchPhase::Moved, TouchPhase::Ended}));
  world.Step(1);
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST(ScriptedInput, KeysHaveEdgesAndScriptsRunAtTheirFrame) {
  testing::TestWorld world;
  // Due at frame 3: two steps leave the key up and the third presses it. PressKey needs no
  // matching release, as the key goes up by itself one frame later.
  world.input().At(3, [](ScriptedInput& in) { in.PressKey(KeyCode::Space); });
  world.Step(2);
  EXPECT_FALSE(Input::GetKey(KeyCode::Space));
  world.Step(1);
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
  EXPECT_TRUE(Input::GetKey(KeyCode::Space));
  world.Step(1);
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
  EXPECT_FALSE(Input::GetKey(KeyCode::Space));
  world.input().SetAcceleration({0.5f, 0, -1});
  world.Step(1);
  EXPECT_EQ(Input::acceleration().x, 0.5f);
}

}  // namespace
}  // namespace kestrova

namespace kestrova {
namespace {

TEST(ScriptedInput, MouseScrollAndTypedTextLastOneFrame) {
  testing::TestWorld world;
  world.input().SetMouse({40, 50});
  world.input().MouseDown(0);
  world.input().Scroll(2);
  world.input().Type("héllo");
  world.Step(1);
  EXPECT_EQ(Input::mousePosition().x, 40);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::mouseScrollDelta(), 2);
  EXPECT_EQ(Input::inputString(), "héllo");
  world.input().MouseUp(0);
  world.Step(1);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_EQ(Input::mouseScrollDelta(), 0);
  EXPECT_EQ(Input::inputString(), "");
}

}  // namespace
}  // namespace kestrova
