#pragma once
// Scoring the tracker on pictures with a known truth, shared by the benchmark's sets.

#include <array>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/ar/camera_frame.h"
#include "platform/ar/target_database.h"
#include "platform/ar/target_status_filter.h"

namespace kestrova::scanbench {

struct Truth {
  CameraFrame frame;
  int target = -1;                       // -1: no target of the database in view
  std::array<cv::Point2f, 4> corners{};  // in the frame's (analysis) pixels
};

struct Score {
  int frames = 0;
  int found = 0;            // the right target with its worst corner under 10 px
  int wrong = 0;            // the right target shown with a corner 10 px or more off
  int falsePositives = 0;   // a target reported that is not in view
  double milliseconds = 0;  // mean analysis time
  double worstCornerPx = 0;
  double rate() const { return frames ? static_cast<double>(found) / frames : 0; }
};

double WorstCorner(const std::array<Vector2, 4>& seen, const std::array<cv::Point2f, 4>& truth);

// Every frame searched afresh (`follow` false) or in order as a sequence.
Score ScoreFrames(const TargetDatabase& database, const std::vector<Truth>& frames, bool follow);

// The largest standard deviation of a corner over a run of poses (pixels).
double Jitter(const std::vector<std::array<Vector2, 4>>& corners);

}  // namespace kestrova::scanbench
