/*
 * Measures how often and how fast the detector finds the shipped targets, and prints the figures
 * without checking them. The test sets the detector rules and calls Rate for each combination,
 * which prints one line for easy views and one for hard views.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <chrono>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include "tests/platform/backends/opencv/target_fixture.h"
#include "platform/backends/opencv/image_target_detector.h"
using namespace kestrova;
static void Rate(const char* name, cvbackend::DetectorRules rules) {
  const auto& set = kestrova::testing::ShippedTargets();
  for (int hard = 0; hard < 2; ++hard) {
    // Fixed seeds give every rule set the same views, so the printed lines can be compared.
    auto views = hard ? targetgen::HardViews(70, 99) : targetgen::EasyViews(70, 98);
    int ok = 0, n = 0, wrong = 0; double ms = 0;
    for (std::size_t i = 0; i < views.size(); ++i) {
      int t = (int)(i % set.pictures.size());
      cvbackend::ImageTargetDetector det(set.database, rules);
      auto frame = targetgen::ToCameraFrame(targetgen::RenderView(set.pictures[t].picture, views[i]).bgr);
      auto a = std::chrono::steady_clock::now();
      auto seen = det.Analyze(frame);
      // Only Analyze is timed; rendering is done before the clock starts.
      ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
      ++n;
      bool hit = false;
      // Counts each report of another target, so one view can add several.
      for (auto& o : seen) { if (o.target == t) hit = true; else ++wrong; }
      ok += hit;
      // With DUMP set, each missed view is saved and described. The folder must already exist, as
      // imwrite does not create it.
      if (!hit && getenv("DUMP")) { char p[64]; std::snprintf(p, 64, "/tmp/scandiag/miss_%d_%zu.png", hard, i); cv::imwrite(p, targetgen::RenderView(set.pictures[t].picture, views[i]).bgr);
        std::printf("miss %zu tilt %.0f h %.2f blur %.1f noise %.0f\n", i, views[i].tiltDegrees, views[i].heightFraction, views[i].blurSigma, views[i].noiseSigma); }
    }
    std::printf("%s %s: %d/%d wrong %d  %.1f ms\n", name, hard ? "hard" : "easy", ok, n, wrong, ms / n);
  }
}
TEST(Diag, Diag) {
  cvbackend::DetectorRules r;
  r.match.ratio = 0.9f; r.frameLevels = 4;
  // Only the inlier minimum varies here, giving two runs; more values in a list multiply the runs.
  for (int feats : {1000}) for (int fast : {12}) for (int inl : {12, 15}) {
    r.frameFeatures = feats; r.frameFastThreshold = fast; r.detectFit.minInliers = inl;
    char n[64]; std::snprintf(n, 64, "feats %d fast %d inl %d", feats, fast, inl);
    Rate(n, r);
  }
}
