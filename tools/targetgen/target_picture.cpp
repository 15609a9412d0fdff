/*
 * Composes a target picture in layers: texture, car, name band, border, each covering what lies
 * beneath. The texture depends only on the look's id, through SeedOf and Dice, so changing the
 * name or the car leaves the background pattern alone. PaintTexture can also fill other canvases,
 * given a seed and a shape count.
 */
#include "tools/targetgen/target_picture.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "tools/targetgen/car_render.h"

namespace kestrova::targetgen {

std::uint64_t Dice::Next() {
  // Relies on unsigned wraparound. The state only steps by a constant; the mixing below shapes the
  // output and is not fed back.
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Needs hi >= lo: Int(0, 7) takes the remainder by 8.
int Dice::Int(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<std::uint64_t>(hi - lo + 1)); }
// The top 53 bits fit a double exactly, so the result stays below 1.
double Dice::Unit() { return static_cast<double>(Next() >> 11) / static_cast<double>(1ull << 53); }

// Reading bytes as unsigned char gives the same seed whether plain char is signed or not.
std::uint64_t SeedOf(const std::string& text) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h;
}

void PaintTexture(cv::Mat& canvas, std::uint64_t seed, int shapes) {
  Dice dice(seed);
  const cv::Scalar palette[] = {{0, 0, 0},      {255, 255, 255}, {30, 30, 220},  {220, 60, 20},
                                {20, 200, 240}, {40, 170, 30},   {200, 40, 180}, {90, 90, 90}};
  canvas.setTo(palette[dice.Int(0, 7)]);
  int w = canvas.cols, h = canvas.rows;
  // Big blocks give coarse structure for far views, small ones fine corners for near views;
  // drawn largest first so the small ones stay visible everywhere.
  struct Shape {
    int size, kind, colour;
    cv::Point centre, a, b;
  };
  std::vector<Shape> list;
  for (int i = 0; i < shapes; ++i) {
    Shape s;
    // The power favours small shapes: on an 840-pixel canvas a draw of 0.5 gives 45 pixels,
    // against a limit of 210.
    s.size = std::max(4, static_cast<int>(w * 0.25 * std::pow(dice.Unit(), 2.2)));
    s.kind = dice.Int(0, 3);
    s.colour = dice.Int(0, 7);
    // Braced lists evaluate left to right, which fixes the order of the draws; function arguments
    // would not.
    s.centre = {dice.Int(0, w - 1), dice.Int(0, h - 1)};
    s.a = {s.centre.x + dice.Int(-s.size, s.size), s.centre.y + dice.Int(-s.size, s.size)};
    s.b = {s.centre.x + dice.Int(-s.size, s.size), s.centre.y + dice.Int(-s.size, s.size)};
    list.push_back(s);
  }
  // A stable sort keeps equal sizes in drawing order, so overlaps do not depend on the library's
  // sort.
  std::stable_sort(list.begin(), list.end(), [](const Shape& x, const Shape& y) { return x.size > y.size; });
  for (const Shape& s : list) {
    cv::Scalar colour = palette[s.colour];
    cv::Point c = s.centre;
    switch (s.kind) {
      case 0:
        cv::rectangle(canvas, cv::Rect(c.x - s.size / 2, c.y - s.size / 3, s.size, s.size * 2 / 3 + 1), colour,
                      cv::FILLED);
        break;
      case 1: cv::circle(canvas, c, s.size / 2, colour, cv::FILLED, cv::LINE_AA); break;
      case 2: {
        cv::Point p[3] = {c, s.a, s.b};
        cv::fillConvexPoly(canvas, p, 3, colour, cv::LINE_AA);
        break;
      }
      default: cv::line(canvas, c, s.a, colour, std::max(2, s.size / 10), cv::LINE_AA);
    }
  }
}

cv::Mat MakeTargetPicture(const TargetLook& look) {
  cv::Mat picture(kTargetHeight, kTargetWidth, CV_8UC3);
  PaintTexture(picture, SeedOf(look.id), 1400);
  // Whole-number percentages give a box of 436 by 307 at (201, 94). It ends at row 401, clear of
  // the name band that starts at 498.
  cv::Rect carBox(kTargetWidth * 24 / 100, kTargetHeight * 16 / 100, kTargetWidth * 52 / 100, kTargetHeight * 52 / 100);
  DrawCarModel(picture, carBox, look.car);
  // The name on a black band, large enough to read at arm's length.
  int band = kTargetHeight * 16 / 100;
  cv::rectangle(picture, cv::Rect(0, kTargetHeight - band, kTargetWidth, band), {0, 0, 0}, cv::FILLED);
  int baseline = 0;
  double scale = 2.0;
  cv::Size text = cv::getTextSize(look.name, cv::FONT_HERSHEY_DUPLEX, scale, 3, &baseline);
  cv::putText(picture, look.name, {(kTargetWidth - text.width) / 2, kTargetHeight - (band - text.height) / 2},
              cv::FONT_HERSHEY_DUPLEX, scale, {255, 255, 255}, 3, cv::LINE_AA);
  cv::rectangle(picture, cv::Rect(0, 0, kTargetWidth, kTargetHeight), {0, 0, 0}, 6);
  return picture;
}

}  // namespace kestrova::targetgen
