/*
 * Fakes photographs of a flat target and reports where its four corners landed. PhotoStills and
 * PhotoSequence make specs, and Photograph turns one spec into a frame: background, warped print,
 * hand, light, blur, streak, grain, JPEG, in that order. Randomness comes from generators seeded
 * by the caller's numbers, with no state kept between calls. Within one generator the draws follow
 * each other, so adding or moving a draw changes everything drawn after it.
 */
#include "tools/targetgen/photo_views.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace kestrova::targetgen {

namespace {

float In(cv::RNG& rng, float lo, float hi) { return rng.uniform(lo, hi); }

// The upper bound of an integer uniform is exclusive, so 0 to 5 picks index 0 to 4; a longer table
// needs the bound raised with it.
cv::Scalar InkColour(cv::RNG& rng) {
  static const cv::Scalar kInks[] = {{20, 20, 20}, {140, 40, 10}, {10, 30, 160}, {40, 120, 20}, {90, 90, 90}};
  return kInks[rng.uniform(0, 5)];
}

// A desk: wood-like bands, a few papers and objects, cables; lit from the side.
cv::Mat Desk(int width, int height, cv::RNG& rng) {
  cv::Mat desk(height, width, CV_8UC3);
  cv::Scalar wood(In(rng, 40, 120), In(rng, 70, 150), In(rng, 100, 190));
  desk.setTo(wood);
  for (int y = 0; y < height; y += rng.uniform(2, 9))
    cv::line(desk, {0, y}, {width, y + rng.uniform(-20, 20)}, wood * In(rng, 0.8f, 1.15f), rng.uniform(1, 4));
  for (int i = 0; i < 14; ++i) {
    cv::RotatedRect r({In(rng, 0, float(width)), In(rng, 0, float(height))},
                      {In(rng, 30, width * 0.4f), In(rng, 20, height * 0.4f)}, In(rng, 0, 180));
    cv::Point2f p[4];
    r.points(p);
    std::vector<cv::Point> poly(p, p + 4);
    cv::Scalar c = rng.uniform(0, 3) == 0 ? cv::Scalar(230, 230, 225)
                                          : cv::Scalar(In(rng, 0, 255), In(rng, 0, 255), In(rng, 0, 255));
    cv::fillConvexPoly(desk, poly, c, cv::LINE_AA);
    if (rng.uniform(0, 2) == 0)  // printed matter on it
      for (int k = 0; k < 6; ++k)
        cv::putText(desk, "lorem ipsum", r.center + cv::Point2f(In(rng, -40, 40), In(rng, -30, 30)),
                    cv::FONT_HERSHEY_PLAIN, In(rng, 0.6f, 1.5f), InkColour(rng), 1, cv::LINE_AA);
  }
  for (int i = 0; i < 4; ++i) {
    std::vector<cv::Point> cable;
    cv::Point2f at(In(rng, 0, float(width)), 0), dir(In(rng, -1, 1), 1);
    // dir.y stays 1, so each step goes 20 pixels down while dir.x wanders by up to 0.3. Thirty
    // points end at y = 580, below the bottom edge of a 480-pixel frame.
    for (int k = 0; k < 30; ++k, at += dir * 20) {
      cable.emplace_back(at);
      dir += cv::Point2f(In(rng, -0.3f, 0.3f), 0);
    }
    cv::polylines(desk, cable, false, cv::Scalar::all(In(rng, 10, 60)), rng.uniform(3, 8), cv::LINE_AA);
  }
  cv::GaussianBlur(desk, desk, {0, 0}, 0.8);
  return desk;
}

// A hand (palm and fingers) over the side of the target nearest to `from`.
void Hand(cv::Mat& bgr, const std::array<cv::Point2f, 4>& q, float share, cv::RNG& rng) {
  cv::Point2f centre = (q[0] + q[1] + q[2] + q[3]) * 0.25f;
  // Any of the four sides may be picked; the modulo joins corner 3 back to corner 0.
  int side = rng.uniform(0, 4);
  cv::Point2f edge = (q[side] + q[(side + 1) % 4]) * 0.5f, inward = centre - edge;
  float reach = std::sqrt(share) * 1.6f;  // how far over the target the hand comes
  // Positions are fractions of the way from the side's middle to the target's centre. A share of
  // 0.25 gives reach 0.8, the palm at 0.35 and the fingertips at 0.35 + 0.44 = 0.79. Below a share
  // of about 0.08 the palm's centre lies outside the target and only part of the hand covers it.
  cv::Point2f palm = edge + inward * (reach - 0.45f);
  float across = static_cast<float>(cv::norm(q[side] - q[(side + 1) % 4]));
  cv::Scalar skin(In(rng, 90, 150), In(rng, 120, 170), In(rng, 170, 230));
  cv::ellipse(bgr, palm, cv::Size2f(across * 0.28f * std::sqrt(share) * 2, float(cv::norm(inward)) * 0.6f),
              std::atan2(inward.y, inward.x) * 180 / CV_PI, 0, 360, skin, cv::FILLED, cv::LINE_AA);
  cv::Point2f along = (q[(side + 1) % 4] - q[side]) * (1.0f / across);
  for (int f = -1; f <= 2; ++f) {
    cv::Point2f base = palm + along * (f * across * 0.07f), tip = base + inward * (reach * 0.55f);
    cv::line(bgr, base, tip, skin * 0.95, std::max(3, int(across * 0.05f)), cv::LINE_AA);
  }
}

}  // namespace

// Paints in layers, blocks, stripes, rings, then text, so the lettering stays on top. Shapes may
// run over the page's edge, where OpenCV clips them. The same seed repeats the page.
cv::Mat MakeInkTarget(std::uint64_t seed) {
  cv::RNG rng(seed * 2654435761u + 99);
  cv::Mat page(560, 800, CV_8UC3, cv::Scalar(245, 248, 250));
  for (int i = 0; i < 12; ++i) {  // blocks of colour
    cv::Rect r(rng.uniform(0, 700), rng.uniform(0, 480), rng.uniform(40, 260), rng.uniform(30, 180));
    cv::rectangle(page, r, cv::Scalar(rng.uniform(0, 255), rng.uniform(0, 255), rng.uniform(0, 255)), cv::FILLED);
  }
  for (int i = 0; i < 5; ++i) {  // stripes
    cv::Point a(rng.uniform(0, 800), rng.uniform(0, 560));
    for (int k = 0; k < 8; ++k)
      cv::line(page, a + cv::Point(k * 9, 0), a + cv::Point(k * 9 + 60, 120), InkColour(rng), 3, cv::LINE_AA);
  }
  for (int i = 0; i < 40; ++i)  // rings and dots
    cv::circle(page, {rng.uniform(0, 800), rng.uniform(0, 560)}, rng.uniform(3, 40), InkColour(rng),
               rng.uniform(0, 3) == 0 ? cv::FILLED : rng.uniform(1, 5), cv::LINE_AA);
  const char* words[] = {"SPEED", "Turbo 2.0", "drift", "RALLY", "No. 7", "circuit", "GT", "pit stop", "1:42.07"};
  for (int i = 0; i < 26; ++i)  // text in several faces
    cv::putText(page, words[rng.uniform(0, 9)], {rng.uniform(-20, 760), rng.uniform(20, 560)}, rng.uniform(0, 8),
                In(rng, 0.6f, 2.6f), InkColour(rng), rng.uniform(1, 4), cv::LINE_AA);
  return page;
}

// Builds a brightness factor for each pixel and multiplies the picture by it in place; Even leaves
// the picture untouched. It has its own generator, so the light depends on the seed alone and not
// on what Photograph drew before.
void Relight(cv::Mat& bgr, Light light, std::uint64_t seed) {
  if (light == Light::Even) return;
  cv::RNG rng(seed * 40503u + 7);
  cv::Mat gain(bgr.size(), CV_32F);
  float w = static_cast<float>(bgr.cols), h = static_cast<float>(bgr.rows);
  float angle = In(rng, 0, 2 * float(CV_PI));
  cv::Point2f dir(std::cos(angle), std::sin(angle));
  std::vector<cv::Point2f> spots;
  for (int i = 0; i < (light == Light::TwoSpots ? 2 : 1); ++i)
    spots.emplace_back(In(rng, 0.2f, 0.8f) * w, In(rng, 0.2f, 0.8f) * h);
  float radius = In(rng, 0.15f, 0.3f) * w;
  for (int y = 0; y < bgr.rows; ++y)
    for (int x = 0; x < bgr.cols; ++x) {
      float g;
      if (light == Light::Ramp) {
        // From deep shade on one side to full light on the other.
        float t = ((x - w / 2) * dir.x + (y - h / 2) * dir.y) / (0.5f * std::hypot(w, h)) * 0.5f + 0.5f;
        // t runs from 0 to 1 across the frame's diagonal along dir. The gain is thus 0.18 at the
        // darkest corner when dir points along the diagonal, 0.655 in the middle and 1.13 at the
        // bright end.
        g = 0.18f + 0.95f * std::clamp(t, 0.0f, 1.0f);
      } else {
        // Dim room, bright pools of light that burn out their middle.
        g = 0.35f;
        for (const cv::Point2f& s : spots) {
          float d2 = ((x - s.x) * (x - s.x) + (y - s.y) * (y - s.y)) / (radius * radius);
          // At a spot's centre the gain is 0.35 + 1.4 = 1.75, which pushes grey levels from 146 up
          // to full white; one radius away it is about 0.87. Two spots add up where they overlap.
          g += 1.4f * std::exp(-d2);
        }
      }
      gain.at<float>(y, x) = g;
    }
  cv::Mat gain3, wide;
  cv::merge(std::vector<cv::Mat>{gain, gain, gain}, gain3);
  // Products can pass 255, so they are held as floats until the conversion back clips them.
  bgr.convertTo(wide, CV_32FC3);
  cv::multiply(wide, gain3, wide);
  wide.convertTo(bgr, CV_8UC3);
}

// The corners are fixed before any effect is applied, and none of the later steps moves them. With
// a background given, Desk makes no draws, so the same seed then yields different corner strays.
PhotoView Photograph(const cv::Mat& target, const PhotoSpec& spec, int width, int height, const cv::Mat& background) {
  cv::RNG rng(spec.seed * 6364136223846793005ull + 1442695040888963407ull);
  PhotoView view;
  if (background.empty()) {
    view.bgr = Desk(width, height, rng);
  } else {
    cv::resize(background, view.bgr, {width, height}, 0, 0, cv::INTER_AREA);
    if (view.bgr.channels() == 1) cv::cvtColor(view.bgr, view.bgr, cv::COLOR_GRAY2BGR);
  }
  // The target as printed: paper is not white, ink is not black, colours dull a little.
  cv::Mat printed;
  // Black 0 becomes 28 and white 255 becomes 227.
  target.convertTo(printed, CV_8UC3, 0.78, 28);
  // The size measures the target's width, taken as its longer side. An 800 x 560 page at size 0.5
  // in a 480-pixel frame is laid out 240 x 168 before the corners stray.
  float longer = spec.size * height, aspect = static_cast<float>(target.rows) / target.cols;
  cv::Point2f c(spec.centreX * width, spec.centreY * height);
  float a = spec.turn * float(CV_PI) / 180, ca = std::cos(a), sa = std::sin(a);
  const cv::Point2f unit[4] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
  for (int i = 0; i < 4; ++i) {
    cv::Point2f p(unit[i].x * longer, unit[i].y * longer * aspect);
    // Each corner strays on its own, by up to 24 pixels per axis for size 0.5, skew 0.1 and height
    // 480, which bends the rectangle into a free quad.
    p += cv::Point2f(In(rng, -1, 1), In(rng, -1, 1)) * (spec.skew * longer);
    view.corners[static_cast<std::size_t>(i)] = c + cv::Point2f(ca * p.x - sa * p.y, sa * p.x + ca * p.y);
  }
  double shown = std::max(cv::norm(view.corners[0] - view.corners[1]), cv::norm(view.corners[2] - view.corners[3]));
  // Averages the page down before the warp, whose linear sampling would skip pixels. An 800-pixel
  // page shown 240 wide shrinks to 1.3 * 240 = 312, leaving a little spare detail; it is never
  // enlarged.
  double shrink = std::min(1.0, 1.3 * shown / printed.cols);
  if (shrink < 1.0) cv::resize(printed, printed, cv::Size(), shrink, shrink, cv::INTER_AREA);
  const cv::Point2f src[4] = {
      {0, 0}, {float(printed.cols), 0}, {float(printed.cols), float(printed.rows)}, {0, float(printed.rows)}};
  cv::Mat h = cv::getPerspectiveTransform(src, view.corners.data()), warped, mask;
  cv::warpPerspective(printed, warped, h, view.bgr.size(), cv::INTER_LINEAR);
  // A white sheet warped the same way marks the target's area; the threshold drops edge pixels
  // that are mostly the warp's black border.
  cv::warpPerspective(cv::Mat(printed.size(), CV_8U, cv::Scalar(255)), mask, h, view.bgr.size(), cv::INTER_LINEAR);
  warped.copyTo(view.bgr, mask > 128);
  if (spec.occlusion > 0) Hand(view.bgr, view.corners, spec.occlusion, rng);
  // After the hand, so that it is lit with the scene, and before the grain, which must not be
  // scaled by the light.
  Relight(view.bgr, spec.light, spec.seed);
  if (spec.blur > 0) cv::GaussianBlur(view.bgr, view.bgr, {0, 0}, spec.blur);
  if (spec.motion >= 2) {
    // An odd length gives the kernel a centre pixel, so the streak does not shift the picture off
    // its corners: 4.7 becomes 5.
    int n = static_cast<int>(spec.motion) | 1;
    cv::Mat kernel = cv::Mat::zeros(n, n, CV_32F);
    float m = In(rng, 0, float(CV_PI));
    cv::line(kernel, {n / 2 - int(std::cos(m) * n / 2), n / 2 - int(std::sin(m) * n / 2)},
             {n / 2 + int(std::cos(m) * n / 2), n / 2 + int(std::sin(m) * n / 2)}, cv::Scalar(1));
    // Weights summing to 1 keep the brightness unchanged.
    kernel /= cv::sum(kernel)[0];
    cv::filter2D(view.bgr, view.bgr, -1, kernel);
  }
  if (spec.noise > 0) {
    cv::Mat noise(view.bgr.size(), CV_16SC3), wide;
    // Seeded apart from the scene, so changing only grain gives fresh noise over an identical
    // picture. The sum is made in signed 16 bits because noise goes below zero.
    cv::RNG grain(spec.seed ^ (spec.grain * 0x9E3779B97F4A7C15ull + 5));
    grain.fill(noise, cv::RNG::NORMAL, 0, spec.noise);
    view.bgr.convertTo(wide, CV_16SC3);
    wide += noise;
    wide.convertTo(view.bgr, CV_8UC3);
  }
  if (spec.jpegQuality > 0) {
    std::vector<unsigned char> bytes;
    cv::imencode(".jpg", view.bgr, bytes, {cv::IMWRITE_JPEG_QUALITY, spec.jpegQuality});
    view.bgr = cv::imdecode(bytes, cv::IMREAD_COLOR);
  }
  return view;
}

// Light and occlusion stay at their defaults, even and none, for the caller to set. Specs are
// drawn one after another, so a longer list begins with the same stills as a shorter one.
std::vector<PhotoSpec> PhotoStills(int count, bool hard, std::uint64_t seed) {
  cv::RNG rng(seed * 1000003u + 11);
  std::vector<PhotoSpec> out;
  for (int i = 0; i < count; ++i) {
    PhotoSpec s;
    s.size = hard ? In(rng, 0.3f, 0.5f) : In(rng, 0.55f, 0.95f);
    s.turn = In(rng, -180, 180);
    s.skew = hard ? In(rng, 0.08f, 0.2f) : In(rng, 0.0f, 0.1f);
    // Keep the whole target in the frame: its turned extent is about its size.
    float margin = s.size * 0.5f * 480.0f / 640.0f;
    // For size 0.8 the centre falls within 0.32 to 0.68 across and 0.42 to 0.58 down. The limits
    // at 0.5 keep the lower bound from passing the upper one should sizes exceed 0.96.
    s.centreX = In(rng, std::min(0.5f, margin + 0.02f), std::max(0.5f, 0.98f - margin));
    s.centreY = In(rng, std::min(0.5f, s.size * 0.5f + 0.02f), std::max(0.5f, 0.98f - s.size * 0.5f));
    s.blur = hard ? In(rng, 0.9f, 1.6f) : In(rng, 0.2f, 0.8f);
    // Photograph ignores lengths under 2, so about two in five hard stills have no streak.
    s.motion = hard ? In(rng, 0, 5) : 0;
    s.noise = hard ? In(rng, 4, 8) : In(rng, 1, 3);
    s.jpegQuality = hard ? rng.uniform(40, 70) : rng.uniform(70, 95);
    s.seed = rng.next();
    out.push_back(s);
  }
  return out;
}

// Keeps the start's seed in each frame, so desk, corner strays, light and hand stay put while
// grain changes. Noise is raised to at least 4 so that even a still sequence flickers.
std::vector<PhotoSpec> PhotoSequence(const PhotoSpec& start, int frames, bool moving) {
  std::vector<PhotoSpec> out;
  for (int f = 0; f < frames; ++f) {
    PhotoSpec spec = start;
    spec.noise = std::max(spec.noise, 4.0f);
    spec.grain = static_cast<std::uint64_t>(f + 1);
    if (moving) {
      // Offsets count from the start, not from the previous frame: frame 50 is turned 30 degrees,
      // moved 0.1 of the width towards the middle and scaled to 0.8. Size reaches zero at frame
      // 250, so a moving sequence must be shorter.
      spec.turn += 0.6f * f;
      spec.centreX += 0.002f * f * (spec.centreX < 0.5f ? 1 : -1);
      spec.size *= 1 - 0.004f * f;
    }
    out.push_back(spec);
  }
  return out;
}

}  // namespace kestrova::targetgen
