/*
 * Checks the detector on rendered views whose true corner positions are known, so both the
 * reported target and its place can be judged. RenderView draws a shipped picture into a scene,
 * ToCameraFrame turns that into a frame, and Analyze returns the targets it sees. A detector
 * remembers what it saw in the previous frame and may follow it instead of searching again. Tests
 * of single views therefore build a new detector each time, while tests of sequences keep one.
 */
#include "platform/backends/opencv/image_target_detector.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "tests/platform/backends/opencv/target_fixture.h"
#include "tools/targetgen/target_picture.h"

namespace kestrova::cvbackend {
namespace {

using targetgen::RenderView;
using targetgen::ToCameraFrame;
using targetgen::ViewSpec;
using testing::ShippedTargets;

// Returns the largest distance in pixels between corners of the same index; three exact corners
// and one off by (3, 4) give 5. Because corners are paired by index, a quad in the right place but
// turned round also scores badly.
float CornerError(const TargetObservation& o, const std::array<cv::Point2f, 4>& truth) {
  float worst = 0;
  for (int i = 0; i < 4; ++i)
    worst = std::max(worst, static_cast<float>(std::hypot(o.corners[i].x - truth[i].x, o.corners[i].y - truth[i].y)));
  return worst;
}

// The pointer leads into the given vector and is valid only as long as that vector; null means the
// target was not seen.
const TargetObservation* Find(const std::vector<TargetObservation>& seen, int target) {
  for (const auto& o : seen)
    if (o.target == target) return &o;
  return nullptr;
}

// The text only names the case in failure messages. Fields a view does not set keep their ViewSpec
// defaults.
struct ViewCase {
  const char* what;
  ViewSpec view;
};

TEST(ImageTargetDetector, FindsEveryTargetInTheViewsAPlayerGives) {
  const ViewCase cases[] = {
      {"straight on, half the frame", {.heightFraction = 0.5f}},
      {"tilted 40 degrees", {.tiltDegrees = 40, .tiltAxisDegrees = 20, .heightFraction = 0.55f}},
      {"turned upside down", {.rollDegrees = 170, .heightFraction = 0.5f, .clutterSeed = 4}},
      {"far away", {.heightFraction = 0.25f, .centreX = 0.3f, .centreY = 0.6f, .clutterSeed = 5}},
      {"close, filling the frame", {.heightFraction = 0.85f}},
      {"blurred and noisy",
       {.tiltDegrees = 20, .heightFraction = 0.45f, .blurSigma = 1.5f, .noiseSigma = 6, .clutterSeed = 6}},
      {"dim", {.rollDegrees = 30, .heightFraction = 0.5f, .contrast = 0.6f, .brightness = -30, .clutterSeed = 7}},
  };
  const auto& set = ShippedTargets();
  for (std::size_t t = 0; t < set.pictures.size(); ++t) {
    for (const ViewCase& c : cases) {
      // New for every view, so each is a first frame that needs a full search; that is why tracked
      // must be false below.
      ImageTargetDetector detector(set.database);
      auto view = RenderView(set.pictures[t].picture, c.view);
      auto seen = detector.Analyze(ToCameraFrame(view.bgr));
      const TargetObservation* hit = Find(seen, static_cast<int>(t));
      ASSERT_NE(hit, nullptr) << set.pictures[t].id << ": " << c.what;
      EXPECT_EQ(seen.size(), 1u) << set.pictures[t].id << ": " << c.what << " also reported another target";
      // Even the worst corner must lie within 8 pixels of its true place.
      EXPECT_LT(CornerError(*hit, view.corners), 8.0f) << set.pictures[t].id << ": " << c.what;
      EXPECT_FALSE(hit->tracked);
    }
  }
}

TEST(ImageTargetDetector, NeverReportsLookAlikes) {
  const auto& set = ShippedTargets();
  std::vector<std::pair<std::string, cv::Mat>> lookAlikes;
  // Pictures made the same way for cars the database does not hold, and the shipped cars on
  // someone else's texture.
  for (const char* id : {"ZX9", "Q18", "RZ65", "XKR"})
    lookAlikes.emplace_back(id, targetgen::MakeTargetPicture({id, std::string(id) + " Special", {}}));
  // A mirrored print (a picture seen through the back of the paper) is no real view.
  cv::Mat mirrored;
  // Flip code 1 swaps left and right.
  cv::flip(set.pictures[0].picture, mirrored, 1);
  lookAlikes.emplace_back("mirrored " + set.pictures[0].id, mirrored);
  // An empty picture renders a scene with no target in it.
  lookAlikes.emplace_back("no target", cv::Mat());

  // Shared by all pictures, so nothing remembered from one may turn into a report on the next.
  ImageTargetDetector detector(set.database);
  int frame = 0;
  for (const auto& [what, picture] : lookAlikes) {
    // The seed comes from the name, so a picture keeps its views when the list is reordered or
    // extended.
    for (const ViewSpec& v : targetgen::EasyViews(6, targetgen::SeedOf(what))) {
      auto seen = detector.Analyze(ToCameraFrame(RenderView(picture, v).bgr, frame++));
      // The message reads seen.front(), which would be invalid on an empty vector, but gtest
      // evaluates it only when the check fails.
      EXPECT_TRUE(seen.empty()) << what << " reported as "
                                << set.database.targets[static_cast<std::size_t>(seen.front().target)].name;
    }
  }
}

TEST(ImageTargetDetector, FollowsAMovingTargetFrameAfterFrame) {
  const auto& set = ShippedTargets();
  ImageTargetDetector detector(set.database);
  TargetStatusFilter filter(static_cast<int>(set.database.targets.size()));
  const int kTarget = 2;
  // Counts frames that were followed rather than searched. More than 30 of 40 must be, which
  // leaves at most nine for full searches, the first frame included.
  int followed = 0;
  for (int i = 0; i < 40; ++i) {
    // Divided by the last index, so s runs from 0 to exactly 1.
    float s = i / 39.0f;
    ViewSpec v{.tiltDegrees = 10 + 25 * s,
               .tiltAxisDegrees = 60,
               .rollDegrees = -20 + 50 * s,
               .heightFraction = 0.6f - 0.2f * s,
               .centreX = 0.4f + 0.2f * s,
               .centreY = 0.5f,
               .blurSigma = 0.6f,
               .noiseSigma = 2,
               .clutterSeed = 11};
    auto view = RenderView(set.pictures[kTarget].picture, v);
    auto seen = detector.Analyze(ToCameraFrame(view.bgr, i, i / 30.0));
    // The filter must be fed every frame in time order: it says DETECTED on the first sighting and
    // TRACKED from the second on.
    filter.Update(i / 30.0, seen);
    const TargetObservation* hit = Find(seen, kTarget);
    ASSERT_NE(hit, nullptr) << "lost at frame " << i;
    EXPECT_LT(CornerError(*hit, view.corners), 5.0f) << "frame " << i << (hit->tracked ? " followed" : " searched");
    followed += hit->tracked;
    EXPECT_EQ(filter.status(kTarget), i == 0 ? TrackableStatus::DETECTED : TrackableStatus::TRACKED);
  }
  // Most frames are followed cheaply; a full search comes back only now and then.
  EXPECT_GT(followed, 30);
}

TEST(ImageTargetDetector, ATargetLeavingTheViewIsDroppedAndFoundAgain) {
  const auto& set = ShippedTargets();
  ImageTargetDetector detector(set.database);
  auto with = RenderView(set.pictures[1].picture, {.heightFraction = 0.5f});
  auto without = RenderView(cv::Mat(), {});
  // The result is a temporary, so the pointer may be compared within this statement but not kept.
  EXPECT_NE(Find(detector.Analyze(ToCameraFrame(with.bgr, 0)), 1), nullptr);
  EXPECT_TRUE(detector.Analyze(ToCameraFrame(without.bgr, 1)).empty());
  auto again = detector.Analyze(ToCameraFrame(with.bgr, 2));
  ASSERT_NE(Find(again, 1), nullptr);
  // The frame without the target ended the following, so this sighting comes from a new search.
  EXPECT_FALSE(Find(again, 1)->tracked);
}

// A default frame has no pixels, the second claims 640 x 480 but holds 100 grey values instead of
// 307200, and the flat grey one has no detail to find features in. Each must give an empty result
// rather than a read past the data or a false report.
TEST(ImageTargetDetector, BadFramesGiveNothing) {
  const auto& set = ShippedTargets();
  ImageTargetDetector detector(set.database);
  CameraFrame empty;
  EXPECT_TRUE(detector.Analyze(empty).empty());
  CameraFrame shortPixels;
  shortPixels.width = 640;
  shortPixels.height = 480;
  shortPixels.grey.resize(100);
  EXPECT_TRUE(detector.Analyze(shortPixels).empty());
  CameraFrame flat = ToCameraFrame(cv::Mat(480, 640, CV_8UC3, cv::Scalar(128, 128, 128)));
  EXPECT_TRUE(detector.Analyze(flat).empty());
}

}  // namespace
}  // namespace kestrova::cvbackend
