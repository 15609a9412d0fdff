/*
 * Renders a target as a pinhole camera would see it and returns the frame with the projected
 * corners as ground truth. EasyViews and HardViews draw the specs through Draw, RenderView paints
 * one, and ToCameraFrame repacks the picture as a CameraFrame. A spec fully determines its view,
 * since clutter and noise both take their seed from clutterSeed.
 */
#include "tools/targetgen/synthetic_views.h"

#include <cmath>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/ar/target_pose.h"
#include "tools/targetgen/target_picture.h"

namespace kestrova::targetgen {

namespace {

// The axis must have unit length, because Rodrigues reads the vector's length as the angle.
cv::Matx33d Rotation(cv::Vec3d axis, double degrees) {
  cv::Vec3d rv = axis * (degrees * CV_PI / 180.0);
  cv::Matx33d r;
  cv::Rodrigues(rv, r);
  return r;
}

}  // namespace

SyntheticView RenderView(const cv::Mat& target, const ViewSpec& spec, int width, int height) {
  SyntheticView view;
  view.bgr.create(height, width, CV_8UC3);
  PaintTexture(view.bgr, spec.clutterSeed, 500);
  cv::GaussianBlur(view.bgr, view.bgr, {0, 0}, 1.2);
  if (!target.empty()) {
    double f = FocalPixels(height, kSyntheticFov);
    double aspect = static_cast<double>(target.cols) / target.rows;
    double ph = 1.0, pw = aspect;  // picture size in arbitrary units
    // Solves the projection for distance: at z the picture's height of 1 covers f / z pixels, so a
    // fraction of 0.5 in a 480-pixel frame gives 240.
    double z = f * ph / (spec.heightFraction * height);
    double a = spec.tiltAxisDegrees * CV_PI / 180;
    // The right-hand rotation acts first: the picture is tilted about an axis in its own plane,
    // then rolled about the viewing axis.
    cv::Matx33d r = Rotation({0, 0, 1}, spec.rollDegrees) * Rotation({std::cos(a), std::sin(a), 0}, spec.tiltDegrees);
    // Scaling by z / f cancels the projection, so centreX 0.75 in a 640-pixel frame lands 160
    // pixels right of the middle.
    cv::Vec3d t((spec.centreX - 0.5) * width * z / f, (spec.centreY - 0.5) * height * z / f, z);
    const cv::Vec3d local[4] = {{-pw / 2, -ph / 2, 0}, {pw / 2, -ph / 2, 0}, {pw / 2, ph / 2, 0}, {-pw / 2, ph / 2, 0}};
    std::array<cv::Point2f, 4> src;
    for (int i = 0; i < 4; ++i) {
      cv::Vec3d p = r * local[i] + t;
      view.corners[static_cast<std::size_t>(i)] = {static_cast<float>(f * p[0] / p[2] + width / 2.0),
                                                   static_cast<float>(f * p[1] / p[2] + height / 2.0)};
    }
    // Shrink the picture first to about its size in the frame, as a lens would average it,
    // instead of letting the warp skip pixels.
    cv::Mat source = target;
    // The longer of the left and right edges is the one nearer the camera, and it sets the scale
    // so that side keeps its detail. A 592-pixel-high target shown 240 high shrinks to about 360.
    double shown = std::max(cv::norm(view.corners[0] - view.corners[3]), cv::norm(view.corners[1] - view.corners[2]));
    double shrink = std::min(1.0, 1.5 * shown / target.rows);
    if (shrink < 1.0) cv::resize(target, source, cv::Size(), shrink, shrink, cv::INTER_AREA);
    src = {cv::Point2f(0, 0), cv::Point2f(static_cast<float>(source.cols), 0),
           cv::Point2f(static_cast<float>(source.cols), static_cast<float>(source.rows)),
           cv::Point2f(0, static_cast<float>(source.rows))};
    // Needs src measured after the shrink; the full-size corners would map only part of the area.
    cv::Mat h = cv::getPerspectiveTransform(src.data(), view.corners.data());
    cv::Mat warped, mask;
    cv::warpPerspective(source, warped, h, view.bgr.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT);
    cv::warpPerspective(cv::Mat(source.size(), CV_8U, cv::Scalar(255)), mask, h, view.bgr.size(), cv::INTER_LINEAR,
                        cv::BORDER_CONSTANT);
    warped.copyTo(view.bgr, mask > 128);
  }
  if (spec.blurSigma > 0) cv::GaussianBlur(view.bgr, view.bgr, {0, 0}, spec.blurSigma);
  // Ahead of the noise, so that contrast does not scale the noise level.
  view.bgr.convertTo(view.bgr, CV_8UC3, spec.contrast, spec.brightness);
  if (spec.noiseSigma > 0) {
    cv::Mat noise(view.bgr.size(), CV_16SC3);
    cv::RNG rng(spec.clutterSeed * 7919 + 17);
    rng.fill(noise, cv::RNG::NORMAL, 0, spec.noiseSigma);
    cv::Mat wide;
    view.bgr.convertTo(wide, CV_16SC3);
    wide += noise;
    wide.convertTo(view.bgr, CV_8UC3);
  }
  return view;
}

namespace {

// The order of the draws is part of the result: a draw added or moved gives other views for the
// same seed, and scores no longer compare.
ViewSpec Draw(Dice& dice, float maxTilt, float minHeight, float maxHeight, float minBlur, float maxBlur, float minNoise,
              float maxNoise) {
  auto in = [&](float lo, float hi) { return static_cast<float>(lo + (hi - lo) * dice.Unit()); };
  ViewSpec v;
  v.tiltDegrees = in(0, maxTilt);
  v.tiltAxisDegrees = in(0, 360);
  v.rollDegrees = in(-180, 180);
  v.heightFraction = in(minHeight, maxHeight);
  // Keep the whole picture in view: the turned picture spans about its diagonal.
  float half = v.heightFraction * 0.9f;
  // The factor 0.75 turns a share of the height into one of the width in a 4:3 frame. A height of
  // 0.4 allows centres from 0.27 to 0.73 across and 0.36 to 0.64 down; at 0.75 both ranges close
  // to 0.5.
  v.centreX = in(0.5f - std::max(0.0f, 0.5f - half * 0.75f), 0.5f + std::max(0.0f, 0.5f - half * 0.75f));
  v.centreY = in(0.5f - std::max(0.0f, 0.5f - half), 0.5f + std::max(0.0f, 0.5f - half));
  v.blurSigma = in(minBlur, maxBlur);
  v.noiseSigma = in(minNoise, maxNoise);
  v.contrast = in(0.75f, 1.1f);
  v.brightness = in(-20, 20);
  v.clutterSeed = dice.Next();
  return v;
}

}  // namespace

std::vector<ViewSpec> EasyViews(int count, std::uint64_t seed) {
  Dice dice(seed);
  std::vector<ViewSpec> out;
  for (int i = 0; i < count; ++i) out.push_back(Draw(dice, 30, 0.40f, 0.75f, 0.0f, 1.0f, 0, 3));
  return out;
}

std::vector<ViewSpec> HardViews(int count, std::uint64_t seed) {
  Dice dice(seed);
  std::vector<ViewSpec> out;
  for (int i = 0; i < count; ++i) out.push_back(Draw(dice, 50, 0.20f, 0.40f, 1.2f, 2.0f, 5, 9));
  return out;
}

CameraFrame ToCameraFrame(const cv::Mat& bgr, int index, double seconds) {
  CameraFrame frame;
  frame.width = bgr.cols;
  frame.height = bgr.rows;
  frame.sourceWidth = bgr.cols;
  frame.sourceHeight = bgr.rows;
  frame.index = index;
  frame.seconds = seconds;
  frame.rgb.resize(static_cast<std::size_t>(bgr.cols) * bgr.rows * 3);
  frame.grey.resize(static_cast<std::size_t>(bgr.cols) * bgr.rows);
  // These headers wrap the frame's own buffers, so cvtColor writes straight into them. The vectors
  // must already have their full size, as resizing later could move the memory.
  cv::Mat rgb(bgr.rows, bgr.cols, CV_8UC3, frame.rgb.data()), grey(bgr.rows, bgr.cols, CV_8U, frame.grey.data());
  cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
  cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
  return frame;
}

}  // namespace kestrova::targetgen
