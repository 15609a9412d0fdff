/*
 * Checks that a camera request is answered according to the policy in force, one frame after it
 * was made. Policy and status are static and shared by the whole process, so the first test resets
 * them before and after its work.
 */
#include "platform/device/camera_permission.h"

#include <gtest/gtest.h>

#include "tests/support/test_world.h"

namespace kestrova {
namespace {

TEST(CameraPermission, ThePolicyDecidesAndTheAnswerArrivesOnTheNextFrame) {
  testing::TestWorld world;
  CameraPermission::Reset();
  EXPECT_EQ(CameraPermission::Status(), CameraAuthorization::NotDetermined);
  for (auto [policy, granted] :
       {std::pair{CameraPolicy::AlwaysGranted, true}, std::pair{CameraPolicy::AlwaysDenied, false}}) {
    // There is no Reset between the rounds, so the second one also shows that an earlier grant
    // does not decide the new answer.
    CameraPermission::SetPolicy(policy);
    std::optional<bool> answer;
    CameraPermission::Request([&](bool ok) { answer = ok; });
    // The callback must not run inside Request; it needs the frame step that follows.
    EXPECT_FALSE(answer.has_value());
    world.Step();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, granted);
    EXPECT_EQ(CameraPermission::Status(), granted ? CameraAuthorization::Granted : CameraAuthorization::Denied);
  }
  CameraPermission::Reset();
}

TEST(CameraPermission, PolicyTexts) {
  EXPECT_EQ(CameraPermission::PolicyFromText("granted"), CameraPolicy::AlwaysGranted);
  EXPECT_EQ(CameraPermission::PolicyFromText("denied"), CameraPolicy::AlwaysDenied);
  EXPECT_EQ(CameraPermission::PolicyFromText("auto"), CameraPolicy::Auto);
  // Unknown text falls back to Auto, not to a grant.
  EXPECT_EQ(CameraPermission::PolicyFromText("yes please"), CameraPolicy::Auto);
}

}  // namespace
}  // namespace kestrova
