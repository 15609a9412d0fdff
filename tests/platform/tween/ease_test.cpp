/*
 * Checks the easing curves as plain functions from progress to eased value, with no world or tween
 * running. One list of curves is tested at both ends, and a table pins exact values in between.
 * Further tests check the shape: symmetry of the in-out curves, overshoot of some and steady rise
 * of others.
 */
#include <gtest/gtest.h>

#include "platform/tween.h"

namespace kestrova {
namespace {

// Written out by hand: a curve added to Ease is tested at its ends only once it is listed here
// too.
constexpr Ease kAll[] = {
    Ease::Linear,       Ease::InSine,  Ease::OutSine,  Ease::InOutSine,  Ease::InQuad,    Ease::OutQuad,
    Ease::InOutQuad,    Ease::InCubic, Ease::OutCubic, Ease::InOutCubic, Ease::InQuart,   Ease::OutQuart,
    Ease::InOutQuart,   Ease::InQuint, Ease::OutQuint, Ease::InOutQuint, Ease::InExpo,    Ease::OutExpo,
    Ease::InOutExpo,    Ease::InCirc,  Ease::OutCirc,  Ease::InOutCirc,  Ease::InElastic, Ease::OutElastic,
    Ease::InOutElastic, Ease::InBack,  Ease::OutBack,  Ease::InOutBack,  Ease::InBounce,  Ease::OutBounce,
    Ease::InOutBounce,
};

TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOne) {
  for (Ease e : kAll) {
    EXPECT_NEAR(Evaluate(e, 0), 0, 1e-3f) << int(e);
    EXPECT_NEAR(Evaluate(e, 1), 1, 1e-3f) << int(e);
  }
}

TEST(Easing, KnownPointsOfTheCurves) {
  struct Case {
    Ease ease;
    float t, expected;
  } cases[] = {
      {Ease::Linear, 0.3f, 0.3f},        {Ease::InQuad, 0.5f, 0.25f},      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InCubic, 0.5f, 0.125f},     {Ease::OutCubic, 0.5f, 0.875f},   {Ease::InOutCubic, 0.25f, 0.0625f},
      {Ease::InOutCubic, 0.5f, 0.5f},    {Ease::InOutQuad, 0.75f, 0.875f}, {Ease::InSine, 1.0f / 3, 1 - 0.8660254f},
      {Ease::OutSine, 0.5f, 0.7071068f}, {Ease::InExpo, 0.5f, 0.03125f},   {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::InBack, 0.5f, -0.0876975f}, {Ease::InCirc, 0.6f, 0.2f},
  };
  // The values follow from the formulas: InOutCubic at 0.25 is 4 * 0.25^3 = 0.0625, InExpo at 0.5
  // is 2^-5 = 0.03125, and InCirc at 0.6 is 1 - sqrt(1 - 0.36) = 0.2.
  for (const Case& c : cases) EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-4f) << int(c.ease) << " at " << c.t;
}

// The second half mirrors the first, so the values at t and 1 - t add up to 1.
TEST(Easing, InOutCurvesAreSymmetricAboutTheMiddle) {
  for (Ease e : {Ease::InOutSine, Ease::InOutQuad, Ease::InOutCubic, Ease::InOutQuart, Ease::InOutQuint,
                 Ease::InOutExpo, Ease::InOutCirc, Ease::InOutBack, Ease::InOutBounce, Ease::InOutElastic})
    for (float t : {0.1f, 0.2f, 0.35f})
      EXPECT_NEAR(Evaluate(e, t) + Evaluate(e, 1 - t), 1, 1e-4f) << int(e) << " at " << t;
}

TEST(Easing, BackAndElasticOvershootWhileThePowersStayInside) {
  EXPECT_GT(Evaluate(Ease::OutBack, 0.7f), 1);
  EXPECT_LT(Evaluate(Ease::InElastic, 0.9f), 0);
  for (Ease e : {Ease::InQuad, Ease::OutQuart, Ease::InOutQuint, Ease::OutExpo})
    for (float t = 0.05f; t < 1; t += 0.05f) {
      EXPECT_GE(Evaluate(e, t), 0);
      EXPECT_LE(Evaluate(e, t), 1);
      // Comparing with a point 0.01 further on checks that these curves do not fall on the way.
      EXPECT_GE(Evaluate(e, t + 0.01f), Evaluate(e, t));
    }
}

}  // namespace
}  // namespace kestrova
