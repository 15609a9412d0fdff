// The image-target tracker on one core at 640x480, on the project's synthetic views of the
// shipped targets: detection and tracking time per frame, the packed matcher against the
// library's brute-force matcher, and (as counters of one run) the detection rates of the
// easy and hard sets, false positives on frames without a target, and the jitter of the
// reported corners on a still target.
#include <benchmark/benchmark.h>

#include <cmath>

#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include "bench/scan/scan_scores.h"
#include "game/core/records_loader.h"
#include "platform/ar/scan_pipeline.h"
#include "platform/backends/opencv/image_target_detector.h"
#include "platform/log.h"
#include "tools/targetgen/synthetic_views.h"
#include "tools/targetgen/target_picture.h"
#include "tools/targetgen/target_set.h"

namespace kestrova {
namespace {

using namespace targetgen;

const TargetSet& Targets() {
  static const TargetSet set = [] {
    cv::setNumThreads(1);
    Log::SetConsoleLevel(LogLevel::Warning);
    RecordsResult records = LoadGameRecords(std::filesystem::path(KESTROVA_SOURCE_DATA_DIR "/records"));
    return BuildTargetSet(*records.records);
  }();
  return set;
}

std::vector<CameraFrame> Frames(const std::vector<ViewSpec>& views) {
  std::vector<CameraFrame> frames;
  for (std::size_t i = 0; i < views.size(); ++i)
    frames.push_back(ToCameraFrame(RenderView(Targets().pictures[i % Targets().pictures.size()].picture, views[i]).bgr,
                                   static_cast<int>(i)));
  return frames;
}

// A full search on every frame (nothing followed yet).
void BM_Detect(benchmark::State& state) {
  auto frames = Frames(EasyViews(28, 3));
  cvbackend::ImageTargetDetector detector(Targets().database);
  std::size_t i = 0;
  for (auto _ : state) {
    detector.Reset();
    benchmark::DoNotOptimize(detector.Analyze(frames[i++ % frames.size()]));
  }
}
BENCHMARK(BM_Detect)->Unit(benchmark::kMillisecond);

// Following a target that moves a little from frame to frame, searches every 10th frame
// included.
void BM_Track(benchmark::State& state) {
  std::vector<CameraFrame> frames;
  for (int i = 0; i < 60; ++i) {
    float s = static_cast<float>(i < 30 ? i : 59 - i) / 29.0f;  // there and back, so it loops smoothly
    ViewSpec v{.tiltDegrees = 10 + 20 * s,
               .tiltAxisDegrees = 30,
               .rollDegrees = 15 * s,
               .heightFraction = 0.55f,
               .centreX = 0.45f + 0.1f * s,
               .blurSigma = 0.5f,
               .noiseSigma = 2,
               .clutterSeed = 5};
    frames.push_back(ToCameraFrame(RenderView(Targets().pictures[0].picture, v).bgr, i));
  }
  cvbackend::ImageTargetDetector detector(Targets().database);
  detector.Analyze(frames[0]);
  std::size_t i = 1;
  int followed = 0, frames_ = 0;
  for (auto _ : state) {
    auto seen = detector.Analyze(frames[i++ % frames.size()]);
    followed += !seen.empty() && seen.front().tracked;
    ++frames_;
  }
  state.counters["followed_share"] = static_cast<double>(followed) / frames_;
}
BENCHMARK(BM_Track)->Unit(benchmark::kMillisecond);

struct MatchInputs {
  cv::Mat query, train;
  cvbackend::PackedDescriptors packedQuery, packedTrain;
};
const MatchInputs& Inputs() {
  static const MatchInputs in = [] {
    MatchInputs m;
    cv::Mat grey;
    cv::cvtColor(RenderView(Targets().pictures[0].picture, EasyViews(1, 8)[0]).bgr, grey, cv::COLOR_BGR2GRAY);
    std::vector<cv::KeyPoint> k;
    cvbackend::FrameFeatures(1000, 4, 12).Detect(grey, k, m.query);
    for (const auto& t : Targets().database.targets)
      m.train.push_back(
          cv::Mat(static_cast<int>(t.keypoints.size()), 32, CV_8U, const_cast<std::uint8_t*>(t.descriptors.data())));
    m.packedQuery = cvbackend::PackedDescriptors::From(m.query);
    m.packedTrain = cvbackend::PackedDescriptors::From(m.train);
    return m;
  }();
  return in;
}

void BM_MatchPacked(benchmark::State& state) {
  const auto& in = Inputs();
  for (auto _ : state)
    benchmark::DoNotOptimize(
        cvbackend::MatchDescriptors(in.packedQuery, in.packedTrain, {.maxDistance = 256, .ratio = 1}));
  state.counters["query"] = in.query.rows;
  state.counters["train"] = in.train.rows;
}
BENCHMARK(BM_MatchPacked)->Unit(benchmark::kMillisecond);

void BM_MatchLibrary(benchmark::State& state) {
  const auto& in = Inputs();
  cv::BFMatcher matcher(cv::NORM_HAMMING, true);
  for (auto _ : state) {
    std::vector<cv::DMatch> matches;
    matcher.match(in.query, in.train, matches);
    benchmark::DoNotOptimize(matches);
  }
}
BENCHMARK(BM_MatchLibrary)->Unit(benchmark::kMillisecond);

double CornerError(const TargetObservation& o, const std::array<cv::Point2f, 4>& truth) {
  double worst = 0;
  for (int i = 0; i < 4; ++i)
    worst = std::max(worst, static_cast<double>(std::hypot(o.corners[i].x - truth[i].x, o.corners[i].y - truth[i].y)));
  return worst;
}

struct Rates {
  double found = 0;      // the right target, alone, with its corners where they are
  double seen = 0;       // the right target among those reported, wherever its corners
  double misplaced = 0;  // reported with a corner more than 8 px off
};

Rates Rate(const std::vector<ViewSpec>& views) {
  cvbackend::ImageTargetDetector detector(Targets().database);
  Rates r;
  for (std::size_t i = 0; i < views.size(); ++i) {
    int t = static_cast<int>(i % Targets().pictures.size());
    auto view = RenderView(Targets().pictures[static_cast<std::size_t>(t)].picture, views[i]);
    detector.Reset();
    auto seen = detector.Analyze(ToCameraFrame(view.bgr));
    for (const auto& o : seen) {
      if (o.target != t) continue;
      r.seen += 1;
      bool placed = CornerError(o, view.corners) < 8;
      r.misplaced += !placed;
      r.found += placed && seen.size() == 1;
    }
  }
  r.found /= views.size();
  r.seen /= views.size();
  return r;
}

void BM_Quality(benchmark::State& state) {
  for (auto _ : state) {
    Rates easy = Rate(EasyViews(280, 101)), hard = Rate(HardViews(280, 202));
    state.counters["easy_rate"] = easy.found;
    state.counters["hard_rate"] = hard.found;
    state.counters["hard_seen"] = hard.seen;
    state.counters["misplaced"] = easy.misplaced + hard.misplaced;

    // Frames without a target: clutter alone and pictures of cars the database lacks.
    int reported = 0, frames = 0;
    cvbackend::ImageTargetDetector detector(Targets().database);
    std::vector<cv::Mat> others{cv::Mat()};
    for (const char* id : {"ZX9", "Q18", "RZ65", "XKR", "B12"})
      others.push_back(MakeTargetPicture({id, std::string(id) + " Special", {}}));
    for (std::size_t k = 0; k < others.size(); ++k)
      for (const ViewSpec& v : EasyViews(50, 300 + k)) {
        reported += !detector.Analyze(ToCameraFrame(RenderView(others[k], v).bgr, frames++)).empty();
      }
    state.counters["false_positives"] = reported;
    state.counters["frames_without_target"] = frames;

    // A still target seen through a noisy sensor: how much the reported corners move.
    ViewSpec still{.tiltDegrees = 20, .tiltAxisDegrees = 40, .heightFraction = 0.5f, .clutterSeed = 9};
    cv::Mat clean = RenderView(Targets().pictures[4].picture, still).bgr;
    ScanPipeline pipeline(Targets().database, std::make_unique<cvbackend::ImageTargetDetector>(Targets().database),
                          kSyntheticFov);
    std::vector<std::array<Vector2, 4>> corners;
    for (int i = 0; i < 90; ++i) {
      // A sensor never gives the same frame twice: fresh grain on every frame.
      cv::Mat bgr, grain(clean.size(), CV_16SC3);
      cv::RNG(1000 + i).fill(grain, cv::RNG::NORMAL, 0, 3);
      clean.convertTo(bgr, CV_16SC3);
      bgr += grain;
      bgr.convertTo(bgr, CV_8UC3);
      ScanStep step = pipeline.Step(ToCameraFrame(bgr, i, i / 30.0));
      if (i >= 10 && HasPose(step.statuses[4])) corners.push_back(step.poses[4].corners);
    }
    double jitter = scanbench::Jitter(corners);
    state.counters["jitter_px"] = jitter;
    state.counters["still_frames_with_pose"] = static_cast<double>(corners.size());
  }
}
BENCHMARK(BM_Quality)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace kestrova
