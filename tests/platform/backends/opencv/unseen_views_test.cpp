// The tracker on pictures made by the second generator, which it was not tuned on: other
// targets, printed and photographed with a hand over them, in uneven light, held still in
// front of a noisy camera. Each case is a fixture that failed before the tracker checked
// its support, evened out the light and followed from a key frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/ar/scan_pipeline.h"
#include "platform/backends/opencv/image_target_detector.h"
#include "tests/platform/backends/opencv/hostile_files.h"
#include "tests/platform/backends/opencv/target_fixture.h"
#include "tools/targetgen/photo_views.h"

namespace kestrova::cvbackend {
namespace {

using namespace targetgen;

constexpr int kInk = 4;

// The shipped targets plus pages of the second generator's own kind.
const TargetSet& Targets() {
  static const TargetSet set = [] {
    TargetSet s = testing::ShippedTargets();
    for (int i = 0; i < kInk; ++i)
      AddTarget(s, "INK" + std::to_string(i), MakeInkTarget(static_cast<std::uint64_t>(i + 1)));
    return s;
  }();
  return set;
}
int InkIndex(int i) { return static_cast<int>(testing::ShippedTargets().pictures.size()) + i; }

double WorstCorner(const std::array<Vector2, 4>& seen, const std::array<cv::Point2f, 4>& truth) {
  double worst = 0;
  for (std::size_t i = 0; i < 4; ++i)
    worst = std::max(worst, static_cast<double>(std::hypot(seen[i].x - truth[i].x, seen[i].y - truth[i].y)));
  return worst;
}

struct StillCase {
  const char* what;
  Light light;
  float occlusion;
  std::uint64_t seed;
  int minFound;  // of 16; at most one more may be shown a little off
};

// A pose is right (every corner within 10 px) or, nearly always, not shown: a third of the
// target under a hand, a shading ramp or spot lights across it.
TEST(UnseenViews, StillsAreFoundWithTheirCornersOrNotShown) {
  const StillCase cases[] = {
      {"a hand over a third", Light::Even, 0.33f, 45, 14},
      {"a shading ramp", Light::Ramp, 0, 42, 15},
      {"a spot light", Light::Spot, 0, 43, 14},
      {"two spot lights", Light::TwoSpots, 0, 44, 14},
  };
  for (const StillCase& c : cases) {
    ImageTargetDetector detector(Targets().database);
    int found = 0, wrong = 0;
    std::vector<PhotoSpec> specs = PhotoStills(16, false, c.seed);
    for (std::size_t i = 0; i < specs.size(); ++i) {
      specs[i].light = c.light;
      specs[i].occlusion = c.occlusion;
      int k = static_cast<int>(i % kInk);
      PhotoView view = Photograph(MakeInkTarget(static_cast<std::uint64_t>(k + 1)), specs[i]);
      detector.Reset();
      for (const TargetObservation& o : detector.Analyze(targetgen::ToCameraFrame(view.bgr))) {
        ASSERT_EQ(o.target, InkIndex(k)) << c.what << ", view " << i << ": another target reported";
        ++(WorstCorner(o.corners, view.corners) < 10 ? found : wrong);
      }
    }
    EXPECT_LE(wrong, 1) << c.what;
    EXPECT_GE(found, c.minFound) << c.what;
    std::printf("%s: %d found, %d wrong\n", c.what, found, wrong);
  }
}

// Stills where a pose resting on one side of the target was once shown with a far corner
// 10-15 px off: each is now shown right or not at all.
TEST(UnseenViews, LooseCornersAreNotShown) {
  struct Loose {
    bool hard;
    float occlusion;
    std::uint64_t seed;
    int count;
    std::vector<std::size_t> views;
  };
  const Loose sets[] = {{true, 0, 41, 160, {36, 97, 141}}, {false, 0.33f, 45, 80, {3}}};
  ImageTargetDetector detector(Targets().database);
  for (const Loose& set : sets) {
    std::vector<PhotoSpec> specs = PhotoStills(set.count, set.hard, set.seed);
    for (std::size_t i : set.views) {
      specs[i].occlusion = set.occlusion;
      int k = static_cast<int>(i % 6);
      ASSERT_LT(k, kInk);
      PhotoView view = Photograph(MakeInkTarget(static_cast<std::uint64_t>(k + 1)), specs[i]);
      detector.Reset();
      for (const TargetObservation& o : detector.Analyze(targetgen::ToCameraFrame(view.bgr))) {
        EXPECT_EQ(o.target, InkIndex(k)) << "view " << i;
        EXPECT_LT(WorstCorner(o.corners, view.corners), 10) << "view " << i << " of seed " << set.seed;
      }
    }
  }
}

// Hand-held sequences, held still before a camera whose grain and compression change every
// frame or turning slowly: the followed pose stays on the target frame after frame (no drift
// between the searches), and the pose the game shows of a still one does not jitter.
TEST(UnseenViews, SequencesAreFollowedWithoutDriftOrJitter) {
  std::vector<PhotoSpec> starts = PhotoStills(8, false, 77);
  for (std::size_t s = 0; s < starts.size(); ++s) {
    const bool moving = s % 2 == 1;
    const int k = static_cast<int>(s % kInk);
    const std::size_t index = static_cast<std::size_t>(InkIndex(k));
    ImageTargetDetector detector(Targets().database);
    ScanPipeline pipeline(Targets().database, std::make_unique<ImageTargetDetector>(Targets().database), kSyntheticFov);
    std::vector<std::array<Vector2, 4>> shown;
    int off = 0, missed = 0, f = 0;
    for (const PhotoSpec& spec : PhotoSequence(starts[s], 30, moving)) {
      PhotoView view = Photograph(MakeInkTarget(static_cast<std::uint64_t>(k + 1)), spec);
      CameraFrame frame = targetgen::ToCameraFrame(view.bgr, f, f / 30.0);
      auto seen = detector.Analyze(frame);
      auto hit = std::find_if(seen.begin(), seen.end(), [&](const auto& o) { return o.target == InkIndex(k); });
      if (hit == seen.end())
        ++missed;
      else
        off += WorstCorner(hit->corners, view.corners) >= 10;
      ScanStep step = pipeline.Step(frame);
      if (!moving && f >= 5 && HasPose(step.statuses[index])) shown.push_back(step.poses[index].corners);
      ++f;
    }
    EXPECT_EQ(off, 0) << "sequence " << s;
    EXPECT_LE(missed, 1) << "sequence " << s;
    for (std::size_t c = 0; c < 4 && !moving; ++c) {
      double mx = 0, my = 0, spread = 0;
      for (const auto& q : shown) mx += q[c].x / shown.size(), my += q[c].y / shown.size();
      for (const auto& q : shown) spread = std::max(spread, static_cast<double>(std::hypot(q[c].x - mx, q[c].y - my)));
      EXPECT_LT(spread, 1.0) << "sequence " << s << ", corner " << c;
    }
  }
}

// Any picture can stand for a car (a photograph of a model car): it takes the car's place in
// the set, or a place of its own under a new code, and is found in views of it.
TEST(UnseenViews, AnyPictureBecomesATarget) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("kestrova_picture_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  cv::Mat photo = MakeInkTarget(9);
  cv::resize(photo, photo, {400, 280});
  const std::string file = (dir / "photo.jpg").string();
  ASSERT_TRUE(cv::imwrite(file, photo));
  const std::string other = (dir / "other.png").string();
  ASSERT_TRUE(cv::imwrite(other, MakeInkTarget(10)));
  testing::WriteBytes((dir / "huge.png").string(), testing::HugePng(40000, 40000));

  TargetSet set = testing::ShippedTargets();
  const std::size_t count = set.pictures.size();
  const std::string car = set.pictures[2].id;
  std::string error;
  ASSERT_TRUE(UsePicture(set, car + "=" + file, error)) << error;
  ASSERT_EQ(set.pictures.size(), count);
  EXPECT_EQ(set.pictures[2].id, car);
  EXPECT_EQ(set.database.targets[2].name, car);
  EXPECT_EQ(set.pictures[2].picture.cols, set.pictures[0].picture.cols);  // brought to the printed targets' size
  ASSERT_TRUE(UsePicture(set, "NEW1=" + other, error)) << error;
  EXPECT_EQ(set.pictures.size(), count + 1);

  for (const std::string& bad :
       {std::string("NOFILE"), "X=" + (dir / "missing.png").string(), "X=" + (dir / "huge.png").string(), "=" + file}) {
    error.clear();
    EXPECT_FALSE(UsePicture(set, bad, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
  fs::remove_all(dir);

  ImageTargetDetector detector(set.database);
  PhotoView view = Photograph(photo, PhotoStills(1, false, 5)[0]);
  auto seen = detector.Analyze(targetgen::ToCameraFrame(view.bgr));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].target, 2);
  EXPECT_LT(WorstCorner(seen[0].corners, view.corners), 10);
}

}  // namespace
}  // namespace kestrova::cvbackend
