/*
 * Checks curves against hand-worked values, in and beyond their key range, then checks how a clip
 * works out its length from what has been added to it. Each test builds its own curves or clip, so
 * no state passes between tests.
 */
#include <gtest/gtest.h>

#include "platform/animator.h"

namespace kestrova {
namespace {

TEST(AnimationCurves, LinearConstantAndEaseInOutCurves) {
  AnimationCurve lin = AnimationCurve::Linear(0, 0, 2, 10);
  AnimationCurve flat = AnimationCurve::Constant(0, 1, 3);
  AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
  struct Case {
    const AnimationCurve* curve;
    float t, expected;
  } cases[] = {
      {&lin, -1, 0},       {&lin, 0.5f, 2.5f},       {&lin, 1, 5}, {&lin, 3, 10}, {&flat, 0.5f, 3},
      {&ease, 0.5f, 0.5f}, {&ease, 0.25f, 0.15625f},  // smoothstep: flat at both ends
  };
  // The ease curve follows 3t² - 2t³: at 0.25 that is 0.1875 - 0.03125 = 0.15625. Times outside
  // the keys hold the nearest end value, so the line gives 0 at -1 and 10 at 3.
  for (const Case& c : cases) EXPECT_NEAR(c.curve->Evaluate(c.t), c.expected, 1e-4f) << c.t;
}

TEST(AnimationCurves, AddedKeysPassThroughTheirValuesAndSmoothTheMiddle) {
  AnimationCurve c;
  // Keys go in out of time order on purpose: index 1 must afterwards hold the key at time 1, which
  // was added last.
  c.AddKey(2, 0);
  c.AddKey(0, 0);
  c.AddKey(1, 1);
  ASSERT_EQ(c.keys().size(), 3u);
  EXPECT_FLOAT_EQ(c.keys()[1].time, 1);
  EXPECT_FLOAT_EQ(c.Evaluate(1), 1);
  EXPECT_FLOAT_EQ(c.keys()[1].outTangent, 0);  // a peak between equal neighbours is flat
  EXPECT_GT(c.Evaluate(0.5f), 0.4f);
  EXPECT_FLOAT_EQ(c.duration(), 2);
  EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(3), 0);
}

TEST(AnimationClips, LengthComesFromTheKeysAndEventsUnlessSet) {
  AnimationClip clip;
  clip.SetCurve("alpha", AnimationCurve::Linear(0, 0, 1.5f, 1));
  EXPECT_FLOAT_EQ(clip.length(), 1.5f);
  clip.AddEvent({2, "late", {}});
  EXPECT_FLOAT_EQ(clip.length(), 2);
  // 0.5 is shorter than both the last key (1.5) and the event (2), so this shows that a set length
  // replaces the derived one and is not merged with it by taking the larger.
  clip.SetLength(0.5f);
  EXPECT_FLOAT_EQ(clip.length(), 0.5f);
}

}  // namespace
}  // namespace kestrova
