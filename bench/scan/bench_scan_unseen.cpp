// The tracker on pictures it was not tuned on: views of other targets from a second
// generator (photographs simulated: print, desk, hand, uneven light, motion, JPEG), moving
// and still sequences of them, and real photographs from Debian's sample pictures (a box in
// a cluttered scene, a wall painting seen from two viewpoints with its measured homography)
// with lighting variants. One counter row per set: detection rate (right target, worst
// corner under 10 px), wrong poses shown, false positives, ms per frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>

#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "bench/scan/scan_scores.h"
#include "game/core/records_loader.h"
#include "platform/ar/scan_pipeline.h"
#include "platform/backends/opencv/frame_sources.h"
#include "platform/backends/opencv/image_target_detector.h"
#include "platform/log.h"
#include "tools/targetgen/photo_views.h"
#include "tools/targetgen/synthetic_views.h"
#include "tools/targetgen/target_set.h"

namespace kestrova {
namespace {

using namespace targetgen;
using scanbench::Score;
using scanbench::Truth;

namespace fs = std::filesystem;
const fs::path kSamples = "/usr/share/doc/opencv-doc/examples/data";  // Debian's opencv-doc
constexpr int kInkTargets = 6;

struct RealPicture {
  std::string target;
  cv::Mat picture;                     // the target alone
  cv::Mat scene;                       // a photograph with it in view
  std::array<cv::Point2f, 4> truth{};  // its corners in the scene
};

// The box: no measured truth ships, so it is fitted with features of another kind (SIFT),
// matched with a ratio test and refined on its inliers; two such fits agree within 1.5 px.
std::optional<std::array<cv::Point2f, 4>> ReferenceFit(const cv::Mat& picture, const cv::Mat& scene) {
  auto sift = cv::SIFT::create(4000);
  std::vector<cv::KeyPoint> kp, ks;
  cv::Mat dp, ds;
  sift->detectAndCompute(picture, {}, kp, dp);
  sift->detectAndCompute(scene, {}, ks, ds);
  std::vector<std::vector<cv::DMatch>> knn;
  cv::BFMatcher(cv::NORM_L2).knnMatch(dp, ds, knn, 2);
  std::vector<cv::Point2f> a, b;
  for (const auto& m : knn)
    if (m.size() == 2 && m[0].distance < 0.7f * m[1].distance) {
      a.push_back(kp[m[0].queryIdx].pt);
      b.push_back(ks[m[0].trainIdx].pt);
    }
  if (a.size() < 20) return std::nullopt;
  cv::Mat h = cv::findHomography(a, b, cv::RANSAC, 1.5, cv::noArray(), 5000, 0.999);
  if (h.empty()) return std::nullopt;
  std::vector<cv::Point2f> in = {{0, 0},
                                 {float(picture.cols), 0},
                                 {float(picture.cols), float(picture.rows)},
                                 {0, float(picture.rows)}},
                           out;
  cv::perspectiveTransform(in, out, h);
  return std::array<cv::Point2f, 4>{out[0], out[1], out[2], out[3]};
}

std::vector<RealPicture> RealPictures() {
  std::vector<RealPicture> out;
  if (!fs::exists(kSamples / "box_in_scene.png")) return out;
  RealPicture box{"BOX", cv::imread((kSamples / "box.png").string()),
                  cv::imread((kSamples / "box_in_scene.png").string())};
  if (auto fit = ReferenceFit(box.picture, box.scene)) {
    box.truth = *fit;
    out.push_back(box);
  }
  cv::FileStorage h13((kSamples / "H1to3p.xml").string(), cv::FileStorage::READ);
  RealPicture graf{"GRAF", cv::imread((kSamples / "graf1.png").string()),
                   cv::imread((kSamples / "graf3.png").string())};
  cv::Mat h;
  h13["H13"] >> h;
  if (!h.empty() && !graf.picture.empty()) {
    std::vector<cv::Point2f> in = {{0, 0},
                                   {float(graf.picture.cols), 0},
                                   {float(graf.picture.cols), float(graf.picture.rows)},
                                   {0, float(graf.picture.rows)}},
                             at;
    cv::perspectiveTransform(in, at, h);
    graf.truth = {at[0], at[1], at[2], at[3]};
    out.push_back(graf);
  }
  return out;
}

// The shipped cars' targets plus the unseen ones: the second generator's pages and the real
// pictures' targets, each added as any picture is (as `kestrova-targetgen --picture` does).
struct UnseenSet {
  TargetSet set;
  std::vector<cv::Mat> ink;  // pictures of targets 0..kInkTargets-1 of `first`
  int firstInk = 0, firstReal = 0;
  std::vector<RealPicture> real;
};
const UnseenSet& Unseen() {
  static const UnseenSet u = [] {
    cv::setNumThreads(1);
    Log::SetConsoleLevel(LogLevel::Warning);
    UnseenSet s;
    RecordsResult records = LoadGameRecords(fs::path(KESTROVA_SOURCE_DATA_DIR "/records"));
    s.set = BuildTargetSet(*records.records);
    s.firstInk = static_cast<int>(s.set.pictures.size());
    for (int i = 0; i < kInkTargets; ++i) {
      s.ink.push_back(MakeInkTarget(static_cast<std::uint64_t>(i + 1)));
      AddTarget(s.set, "INK" + std::to_string(i), s.ink.back());
    }
    s.firstReal = static_cast<int>(s.set.pictures.size());
    s.real = RealPictures();
    for (const RealPicture& r : s.real) AddTarget(s.set, r.target, r.picture);
    return s;
  }();
  return u;
}

Truth FromPhoto(const PhotoView& v, int target) { return {ToCameraFrame(v.bgr), target, v.corners}; }

// A real photograph fitted into the analysis frame as the frame sources do.
Truth FromScene(const cv::Mat& scene, const std::array<cv::Point2f, 4>& truth, int target) {
  double scale = std::min({1.0, 640.0 / scene.cols, 480.0 / scene.rows});
  cv::Mat fitted;
  cv::resize(scene, fitted, cv::Size(), scale, scale, cv::INTER_AREA);
  Truth t{ToCameraFrame(fitted), target, truth};
  for (auto& c : t.corners) c *= static_cast<float>(scale);
  return t;
}

std::vector<Truth> Stills(bool hard, Light light, float occlusion, int count, std::uint64_t seed) {
  std::vector<Truth> out;
  std::vector<PhotoSpec> specs = PhotoStills(count, hard, seed);
  for (std::size_t i = 0; i < specs.size(); ++i) {
    specs[i].light = light;
    specs[i].occlusion = occlusion;
    int k = static_cast<int>(i % kInkTargets);
    out.push_back(FromPhoto(Photograph(Unseen().ink[static_cast<std::size_t>(k)], specs[i]), Unseen().firstInk + k));
  }
  return out;
}

void Report(benchmark::State& state, const Score& s) {
  state.counters["frames"] = s.frames;
  state.counters["detected"] = s.rate();
  state.counters["wrong_shown"] = s.wrong;
  state.counters["false_pos"] = s.falsePositives;
  state.counters["ms"] = s.milliseconds;
}

enum Set { kEasy, kHard, kRamp, kSpot, kTwoSpots, kHand };
void BM_UnseenStills(benchmark::State& state) {
  const Set set = static_cast<Set>(state.range(0));
  static const char* names[] = {"easy", "hard", "shading ramp", "spot light", "two spots", "hand over a third"};
  state.SetLabel(names[set]);
  std::vector<Truth> frames = set == kHard       ? Stills(true, Light::Even, 0, 160, 41)
                              : set == kRamp     ? Stills(false, Light::Ramp, 0, 80, 42)
                              : set == kSpot     ? Stills(false, Light::Spot, 0, 80, 43)
                              : set == kTwoSpots ? Stills(false, Light::TwoSpots, 0, 80, 44)
                              : set == kHand     ? Stills(false, Light::Even, 0.33f, 80, 45)
                                                 : Stills(false, Light::Even, 0, 160, 40);
  for (auto _ : state) Report(state, scanbench::ScoreFrames(Unseen().set.database, frames, false));
}
BENCHMARK(BM_UnseenStills)->DenseRange(kEasy, kHand)->Iterations(1)->Unit(benchmark::kSecond);

// Eight sequences of 30 frames: four held still (sensor grain and JPEG change every frame),
// four moving slowly. Following is scored frame by frame; the still ones give the jitter of
// the pose the game shows.
void BM_UnseenSequences(benchmark::State& state) {
  std::vector<std::vector<Truth>> sequences;
  std::vector<PhotoSpec> starts = PhotoStills(8, false, 77);
  for (std::size_t s = 0; s < starts.size(); ++s) {
    std::vector<Truth> seq;
    int k = static_cast<int>(s % kInkTargets);
    for (const PhotoSpec& spec : PhotoSequence(starts[s], 30, s % 2 == 1))
      seq.push_back(FromPhoto(Photograph(Unseen().ink[static_cast<std::size_t>(k)], spec), Unseen().firstInk + k));
    sequences.push_back(std::move(seq));
  }
  for (auto _ : state) {
    Score all;
    double ms = 0, jitter = 0;
    for (std::size_t s = 0; s < sequences.size(); ++s) {
      Score one = scanbench::ScoreFrames(Unseen().set.database, sequences[s], true);
      all.frames += one.frames;
      all.found += one.found;
      all.wrong += one.wrong;
      all.falsePositives += one.falsePositives;
      ms += one.milliseconds / sequences.size();
      if (s % 2 == 1) continue;
      ScanPipeline pipeline(Unseen().set.database,
                            std::make_unique<cvbackend::ImageTargetDetector>(Unseen().set.database), kSyntheticFov);
      std::vector<std::array<Vector2, 4>> shown;
      int target = sequences[s][0].target;
      for (std::size_t f = 0; f < sequences[s].size(); ++f) {
        CameraFrame frame = sequences[s][f].frame;
        frame.seconds = f / 30.0;
        frame.index = static_cast<int>(f);
        ScanStep step = pipeline.Step(frame);
        if (f >= 5 && HasPose(step.statuses[static_cast<std::size_t>(target)]))
          shown.push_back(step.poses[static_cast<std::size_t>(target)].corners);
      }
      jitter = std::max(jitter, scanbench::Jitter(shown));
    }
    all.milliseconds = ms;
    Report(state, all);
    state.counters["jitter_px"] = jitter;
  }
}
BENCHMARK(BM_UnseenSequences)->Iterations(1)->Unit(benchmark::kSecond);

// The real photographs as they are, relit, and printed and photographed again (the target
// pictures through the second generator over the photographs of the samples as backgrounds).
void BM_RealPictures(benchmark::State& state) {
  const UnseenSet& u = Unseen();
  if (u.real.empty()) {
    state.SkipWithError("Debian's opencv-doc sample pictures are not installed");
    return;
  }
  const int variant = static_cast<int>(state.range(0));
  static const char* names[] = {"as photographed", "shading ramp", "spot light", "printed and photographed"};
  state.SetLabel(names[variant]);
  std::vector<Truth> frames;
  for (std::size_t r = 0; r < u.real.size(); ++r) {
    int target = u.firstReal + static_cast<int>(r);
    if (variant == 3) {
      // Over photographs of rooms that hold no target.
      const char* rooms[] = {"building.jpg", "home.jpg", "fruits.jpg", "baboon.jpg"};
      int k = 0;
      for (const PhotoSpec& spec : PhotoStills(20, false, 90 + r)) {
        cv::Mat room = cv::imread((kSamples / rooms[k++ % 4]).string());
        frames.push_back(FromPhoto(Photograph(u.real[r].picture, spec, 640, 480, room), target));
      }
      continue;
    }
    cv::Mat scene = u.real[r].scene.clone();
    if (variant == 1) Relight(scene, Light::Ramp, 5 + r);
    if (variant == 2) Relight(scene, Light::Spot, 6 + r);
    frames.push_back(FromScene(scene, u.real[r].truth, target));
  }
  for (auto _ : state) {
    Score s = scanbench::ScoreFrames(u.set.database, frames, false);
    Report(state, s);
    state.counters["worst_corner_px"] = s.worstCornerPx;
  }
}
BENCHMARK(BM_RealPictures)->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kSecond);

// Frames with none of the database's targets: the desk alone, with pages of the same kind
// that are not targets, and real photographs without their target.
void BM_UnseenFalsePositives(benchmark::State& state) {
  std::vector<Truth> frames;
  for (const PhotoSpec& spec : PhotoStills(150, false, 60))
    frames.push_back(
        {ToCameraFrame(Photograph(cv::Mat(cv::Size(800, 560), CV_8UC3, cv::Scalar(60, 90, 120)), spec).bgr), -1, {}});
  for (const PhotoSpec& spec : PhotoStills(150, false, 61))
    frames.push_back({ToCameraFrame(Photograph(MakeInkTarget(1000 + spec.seed % 1000), spec).bgr), -1, {}});
  for (auto _ : state) Report(state, scanbench::ScoreFrames(Unseen().set.database, frames, false));
}
BENCHMARK(BM_UnseenFalsePositives)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace kestrova
