#pragma once
// Component-wise comparison of vectors with a tolerance, reported per axis.

#include <gtest/gtest.h>

#include "platform/math.h"

namespace kestrova::testing {

inline void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace kestrova::testing
