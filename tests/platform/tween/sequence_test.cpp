/*
 * Builds sequences from small linear tweens, steps a test world through them in tenths of a second
 * and compares values and callback counts with the timeline worked out by hand. A sequence places
 * its children when they are added, and the world's steps then drive the whole timeline. Later
 * tests cover loops, early completion, destroyed targets and the release of finished tweens.
 */
#include <gtest/gtest.h>

#include "platform/tween.h"
#include "tests/support/test_world.h"

namespace kestrova {
namespace {

using kestrova::testing::TestWorld;
constexpr float kDt = 0.1f;

// The tween's getter and setter hold a pointer to this object, so it must stay in place while the
// tween runs. Linear ease makes the value equal to the share of time passed.
struct Value {
  float v = 0;
  Tween To(float end, float duration) {
    return Tweens::To([this] { return v; }, [this](float x) { v = x; }, end, duration).SetEase(Ease::Linear);
  }
};

TEST(Sequences, AppendJoinInsertIntervalsAndCallbacksKeepTheirPlaces) {
  TestWorld world;
  Value a, b, c;
  std::vector<std::string> calls;
  Sequence s = Sequence::Create();
  s.Append(a.To(1, 1))       // 0 .. 1
      .Join(b.To(1, 0.5f))   // 0 .. 0.5
      .AppendInterval(0.5f)  // 1 .. 1.5
      .AppendCallback([&] { calls.push_back("after interval"); })
      .Append(c.To(1, 1))  // 1.5 .. 2.5
      .InsertCallback(0.25f, [&] { calls.push_back("quarter"); });
  s.OnComplete([&] { calls.push_back("done"); });
  // 1 s for a, 0.5 s of interval and 1 s for c. The joined tween starts together with a and adds
  // no length.
  EXPECT_FLOAT_EQ(s.Duration(), 2.5f);
  world.Step(5, kDt);
  // At 0.5 s a is halfway, b has just finished and c has not begun; of the callbacks only the one
  // at 0.25 s has run.
  EXPECT_NEAR(a.v, 0.5f, 1e-3f);
  EXPECT_NEAR(b.v, 1, 1e-3f);
  EXPECT_FLOAT_EQ(c.v, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"quarter"}));
  world.Step(15, kDt);
  // At 2 s, c is 0.5 s into its stretch from 1.5 to 2.5.
  EXPECT_NEAR(c.v, 0.5f, 1e-3f);
  EXPECT_EQ(calls, (std::vector<std::string>{"quarter", "after interval"}));
  world.Step(10, kDt);
  EXPECT_FLOAT_EQ(c.v, 1);
  EXPECT_EQ(calls.back(), "done");
  EXPECT_FALSE(s.IsActive());
}

TEST(Sequences, ALaterTweenStartsFromWhereTheEarlierOneLeftTheValue) {
  TestWorld world;
  GameObject* cam = GameObject::Create("camera");
  Transform& t = cam->transform();
  bool enabled = false;
  // A camera flight: out to a point, then on while turning, then a switch at the end.
  Sequence s = Sequence::Create();
  // Both moves are made while the camera is at the origin. The second must read its start when its
  // turn comes, at (0, 0, 10), or the camera would jump back.
  s.Append(Tweens::Move(t, {0, 0, 10}, 1).SetEase(Ease::InCubic))
      .Append(Tweens::Move(t, {10, 0, 10}, 2).SetEase(Ease::InOutCubic))
      .Join(Tweens::LookAt(t, {10, 0, 20}, 1))
      .AppendCallback([&] { enabled = true; });
  world.Step(10, kDt);
  EXPECT_NEAR(t.position().z, 10, 1e-3f);
  world.Step(10, kDt);
  EXPECT_NEAR(t.position().x, 5, 1e-2f);  // halfway along the second leg
  // At 2 s the joined turn has ended but the move beside it runs until 3 s, and the callback waits
  // for the longer of the two.
  EXPECT_FALSE(enabled);
  // The eleventh step passes 3 s, so rounding in the added tenths cannot hold the callback back.
  world.Step(11, kDt);
  EXPECT_NEAR(t.position().x, 10, 1e-3f);
  EXPECT_TRUE(enabled);
}

TEST(Sequences, PrependPutsATweenBeforeEverything) {
  TestWorld world;
  Value a, b;
  Sequence s = Sequence::Create();
  // Prepending shifts what is already there: b takes 0 to 1 and a moves to 1 to 2, then the
  // interval pushes both by 0.5. At 1 s b is therefore halfway and a untouched.
  s.Append(a.To(1, 1)).Prepend(b.To(1, 1)).PrependInterval(0.5f);
  EXPECT_FLOAT_EQ(s.Duration(), 2.5f);
  world.Step(10, kDt);
  EXPECT_NEAR(b.v, 0.5f, 1e-3f);
  EXPECT_FLOAT_EQ(a.v, 0);
}

TEST(Sequences, LoopingSequencesReplayTheirTweensAndCallbacks) {
  TestWorld world;
  Value a;
  int calls = 0;
  Sequence s = Sequence::Create();
  s.Append(a.To(1, 1)).AppendCallback([&] { ++calls; });
  s.SetLoops(3);
  // 1.5 s is the middle of the second pass: the value has started again from 0 and the callback
  // has run once. After 3.5 s all three passes are over.
  world.Step(15, kDt);
  EXPECT_NEAR(a.v, 0.5f, 1e-3f);
  EXPECT_EQ(calls, 1);
  world.Step(20, kDt);
  EXPECT_EQ(calls, 3);
  EXPECT_FLOAT_EQ(a.v, 1);
}

TEST(Sequences, YoyoPlaysTheTimelineBackwards) {
  TestWorld world;
  Value a, b;
  Sequence s = Sequence::Create();
  s.Append(a.To(1, 1)).Append(b.To(1, 1));
  s.SetLoops(2, LoopType::Yoyo);
  // One pass takes 2 s, so at 2.5 s the timeline has run back to 1.5, where a is still at its end.
  world.Step(25, kDt);  // on the way back, half through the second tween
  EXPECT_NEAR(b.v, 0.5f, 1e-3f);
  EXPECT_FLOAT_EQ(a.v, 1);
  world.Step(20, kDt);
  EXPECT_FLOAT_EQ(a.v, 0);
  EXPECT_FLOAT_EQ(b.v, 0);
}

TEST(Sequences, KillCompleteAndTargetsReachIntoTheSequence) {
  TestWorld world;
  Value a, b;
  Sequence s = Sequence::Create();
  s.Append(a.To(1, 1)).Append(b.To(1, 1));
  world.Step(5, kDt);
  // Completing at 0.5 s also brings b to its end, although its turn had not come.
  s.Complete();
  EXPECT_FLOAT_EQ(a.v, 1);
  EXPECT_FLOAT_EQ(b.v, 1);

  GameObject* car = GameObject::Create("car");
  Value c;
  Sequence t = Sequence::Create();
  // The target is set on the sequence itself, so destroying the car ends the whole of it and c
  // does not start.
  t.Append(Tweens::Move(car->transform(), {0, 5, 0}, 1)).Append(c.To(1, 1)).SetTarget(car);
  world.Step(5, kDt);
  DestroyImmediate(car);
  world.Step(20, kDt);
  EXPECT_FALSE(t.IsActive());
  EXPECT_FLOAT_EQ(c.v, 0);
}

TEST(Sequences, AChildWhoseTargetDiesIsSkippedAndTheRestPlaysOn) {
  TestWorld world;
  GameObject* car = GameObject::Create("car");
  Value c;
  Sequence s = Sequence::Create();
  // Here the car is the target of the move alone, so just that child is lost and c still runs to
  // its end.
  s.Append(Tweens::Move(car->transform(), {0, 5, 0}, 1)).Append(c.To(1, 1));
  world.Step(5, kDt);
  DestroyImmediate(car);
  world.Step(20, kDt);
  EXPECT_FLOAT_EQ(c.v, 1);
}

TEST(Sequences, CallbacksHoldingTheirOwnHandlesDoNotKeepTweensAlive) {
  TestWorld world;
  Value a;
  // The callbacks own copies of the very handles they are attached to, which forms a cycle of
  // shared pointers. Once the inner block ends these copies are the last owners, so the weak
  // pointers expire only if finishing the tweens lets go of the callbacks.
  std::weak_ptr<detail::TweenCore> seqCore, childCore;
  {
    Sequence s = Sequence::Create();
    Tween child = a.To(1, 0.2f);
    child.OnComplete([child] {});
    s.Append(child).AppendCallback([s] {});
    s.OnComplete([s] {});
    seqCore = s.core();
    childCore = child.core();
  }
  world.Step(5, kDt);
  EXPECT_TRUE(seqCore.expired());
  EXPECT_TRUE(childCore.expired());
}

TEST(Sequences, ATweenCanBelongToOneSequenceOnly) {
  TestWorld world;
  Value a;
  Tween t = a.To(1, 1);
  Sequence s1 = Sequence::Create(), s2 = Sequence::Create();
  s1.Append(t);
  // The second sequence refuses the tween, logs it and stays at zero length. Appending a sequence
  // to itself is refused as well, so s1 keeps its length of 1.
  s2.Append(t);
  EXPECT_TRUE(world.log().Contains("already in a sequence"));
  EXPECT_FLOAT_EQ(s2.Duration(), 0);
  s1.Append(s1);
  EXPECT_FLOAT_EQ(s1.Duration(), 1);
}

}  // namespace
}  // namespace kestrova
