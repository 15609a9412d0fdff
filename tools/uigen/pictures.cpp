/*
 * Draws the garage's pictures from simple shapes in code, with no source images. Small functions
 * each compose one picture on a Canvas, and GaragePictures collects the results in a map under the
 * names they are saved by. Shapes are combined with Union, Subtract and Outline before they are
 * painted, and later paint covers earlier paint, so the order of the calls is part of each
 * drawing. Angles are in degrees and run anticlockwise from the right, although y grows downwards.
 */
#include "tools/uigen/pictures.h"

#include <cmath>

#include "tools/uigen/raster.h"

namespace kestrova::uigen {

namespace {
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kAccent{0.98f, 0.62f, 0.16f, 1};
constexpr float kPi = 3.14159265f;

// A nine-slice plate: rounded, with a rim and a faint light from above.
Image Plate(int size, float radius, Color top, Color bottom, Color rim, float rimWidth = 1.5f) {
  Canvas c(size, size);
  float h = size / 2.0f;
  // Half extents of h - 1 keep the plate one pixel clear of the picture's border: for size 64 it
  // is centred on 32 and reaches 31 each way.
  Shape body = RoundedBox(h, h, h - 1, h - 1, radius);
  c.PaintGradient(body, top, bottom);
  c.Paint(Outline(body, rimWidth), rim);
  return c.image();
}

Image Disc(int size, Color fill, Color rim, float rimWidth) {
  Canvas c(size, size);
  float h = size / 2.0f;
  c.Paint(Circle(h, h, h - 1), fill);
  // The radius is drawn in by the rim's width so that the rim stays within the disc: for size 64
  // and a rim of 2, the ring has radius 29 inside a disc of 31.
  if (rimWidth > 0) c.Paint(Ring(h, h, h - 1 - rimWidth, rimWidth), rim);
  return c.image();
}

// White icons drawn on a 64 x 64 grid into 128 x 128 pictures, sharp on large screens; the
// interface tints them.
using Draw = void (*)(Canvas&);
// Draw is a plain function pointer, so a lambda passed here cannot capture anything. That is why
// the chevrons and speakers fix their argument inside the lambda.
Image Icon(Draw draw) {
  Canvas c(128, 128);
  c.SetScale(2);
  draw(c);
  return c.image();
}

// With dir 1 the tip lies at x = 22 and the ends at 40, so it points left; with -1 the tip is at
// 42 and it points right.
void Chevron(Canvas& c, float dir) {
  c.Paint(Segment(32 + 8 * dir, 14, 32 - 10 * dir, 32, 5), kWhite);
  c.Paint(Segment(32 - 10 * dir, 32, 32 + 8 * dir, 50, 5), kWhite);
}

void Versus(Canvas& c) {
  // Two cars nose to nose: two arrows meeting.
  c.Paint(Segment(8, 24, 28, 24, 4), kWhite);
  // One barb per arrow is enough. The lower arrow is the upper one turned by half about (32, 32),
  // so a change to one needs its mirror in the other: (20, 15) goes with (44, 49).
  c.Paint(Segment(20, 15, 29, 24, 4), kWhite);
  c.Paint(Segment(56, 40, 36, 40, 4), kWhite);
  c.Paint(Segment(44, 49, 35, 40, 4), kWhite);
}

void Stopwatch(Canvas& c) {
  c.Paint(Ring(32, 36, 20, 3.5f), kWhite);
  c.Paint(RoundedBox(32, 10, 6, 3.5f, 1.5f), kWhite);
  c.Paint(Segment(32, 36, 32, 22, 3), kWhite);
  c.Paint(Segment(32, 36, 42, 40, 3), kWhite);
}

void Speedometer(Canvas& c) {
  c.Paint(Arc(32, 40, 24, 3.5f, -20, 200), kWhite);
  for (int i = 0; i <= 4; ++i) {
    // Five ticks spread over the dial's 220 degrees: 200, 145, 90, 35 and -20. The sine is
    // subtracted below because y grows downwards.
    float a = (200 - 55 * i) * kPi / 180;
    c.Paint(Segment(32 + std::cos(a) * 14, 40 - std::sin(a) * 14, 32 + std::cos(a) * 18, 40 - std::sin(a) * 18, 2),
            kWhite);
  }
  c.Paint(Segment(32, 40, 46, 24, 3.5f), kWhite);
  c.Paint(Circle(32, 40, 5), kWhite);
}

void Parcel(Canvas& c) {
  Shape box = RoundedBox(32, 36, 20, 16, 3);
  c.Paint(Outline(box, 3.5f), kWhite);
  // The lines end on the edges of the box, which spans 12 to 52 across and 20 to 52 down; moving
  // the box means moving them too.
  c.Paint(Segment(12, 28, 52, 28, 2.5f), kWhite);
  c.Paint(Segment(32, 20, 32, 52, 2.5f), kWhite);
}

void Padlock(Canvas& c) {
  c.Paint(Arc(32, 28, 11, 4, 0, 180), kWhite);
  // The legs start where the half circle ends, at 32 - 11 and 32 + 11. They run down to 32, past
  // the body's top edge at 29, so no gap shows.
  c.Paint(Segment(21, 28, 21, 32, 4), kWhite);
  c.Paint(Segment(43, 28, 43, 32, 4), kWhite);
  // The keyhole is cut from the body before painting, since white paint could not make a hole
  // afterwards.
  c.Paint(Subtract(RoundedBox(32, 42, 17, 13, 4), Circle(32, 40, 4)), kWhite);
}

void Stamp(Canvas& c) {
  // Carries its own green, unlike the white icons, with the ring and the tick painted over it.
  c.Paint(Circle(32, 32, 28), {0.16f, 0.66f, 0.36f, 0.95f});
  c.Paint(Ring(32, 32, 24, 1.5f), {1, 1, 1, 0.7f});
  c.Paint(Segment(20, 33, 28, 41, 4.5f), kWhite);
  c.Paint(Segment(28, 41, 45, 23, 4.5f), kWhite);
}

void Check(Canvas& c) {
  c.Paint(Segment(16, 33, 27, 44, 5.5f), kWhite);
  c.Paint(Segment(27, 44, 48, 20, 5.5f), kWhite);
}

// A speaker, with sound waves or struck through.
void Speaker(Canvas& c, bool on) {
  c.Paint(RoundedBox(17, 32, 6, 8, 1.5f), kWhite);
  c.Paint(Segment(20, 32, 33, 18, 6), kWhite);
  c.Paint(Segment(20, 32, 33, 46, 6), kWhite);
  // Closes the front of the cone, which the two strokes above leave open as a V.
  c.Paint(RoundedBox(31, 32, 3, 14, 1), kWhite);
  if (on) {
    c.Paint(Arc(36, 32, 9, 3, -55, 55), kWhite);
    c.Paint(Arc(36, 32, 17, 3, -55, 55), kWhite);
  } else {
    c.Paint(Segment(40, 24, 54, 40, 4), kWhite);
    c.Paint(Segment(54, 24, 40, 40, 4), kWhite);
  }
}

void Cross(Canvas& c) {
  c.Paint(Segment(18, 18, 46, 46, 4.5f), kWhite);
  c.Paint(Segment(46, 18, 18, 46, 4.5f), kWhite);
}

void ScanFrame(Canvas& c) {
  for (float sx : {-1.0f, 1.0f})
    for (float sy : {-1.0f, 1.0f}) {
      // The signs choose the corner and turn its arms inwards: for -1, -1 the corner is (10, 10)
      // with arms to (22, 10) and (10, 22).
      float x = 32 + sx * 22, y = 32 + sy * 22;
      c.Paint(Segment(x, y, x - sx * 12, y, 3.5f), kWhite);
      c.Paint(Segment(x, y, x, y - sy * 12, 3.5f), kWhite);
    }
  c.Paint(Circle(32, 32, 7), kWhite);
}

void Question(Canvas& c) {
  // Runs from the bottom of the circle round the right side and the top to the left, so it ends at
  // (32, 35), where the stem begins.
  c.Paint(Arc(32, 24, 11, 4, -90, 180), kWhite);
  c.Paint(Segment(32, 35, 32, 40, 4), kWhite);
  c.Paint(Circle(32, 51, 4.5f), kWhite);
}

void Camera(Canvas& c) {
  Shape body = Union(RoundedBox(32, 36, 24, 16, 4), RoundedBox(26, 20, 8, 4, 2));
  // The hole has radius 10 and the lens painted next has 6, which leaves a clear ring 4 wide
  // between them.
  c.Paint(Subtract(body, Circle(32, 37, 10)), kWhite);
  c.Paint(Circle(32, 37, 6), kWhite);
}

void Share(Canvas& c) {
  c.Paint(Segment(44, 16, 20, 32, 3), kWhite);
  c.Paint(Segment(20, 32, 44, 48, 3), kWhite);
  c.Paint(Circle(44, 16, 8), kWhite);
  c.Paint(Circle(20, 32, 8), kWhite);
  c.Paint(Circle(44, 48, 8), kWhite);
}

void Globe(Canvas& c) {
  c.Paint(Ring(32, 32, 22, 3), kWhite);
  c.Paint(Segment(10, 32, 54, 32, 2.5f), kWhite);
  c.Paint(Segment(32, 10, 32, 54, 2.5f), kWhite);
  // A circle of radius 30 centred on the globe's lowest point. Between 48 and 132 degrees it rises
  // to y = 24 and comes down at about x = 52 and 12 on the equator; the next arc mirrors it below.
  c.Paint(Arc(32, 32 + 22, 30, 2.5f, 48, 132), kWhite);
  c.Paint(Arc(32, 32 - 22, 30, 2.5f, 228, 312), kWhite);
}

void Target(Canvas& c) {
  c.Paint(Ring(32, 32, 17, 3.5f), kWhite);
  c.Paint(Circle(32, 32, 5), kWhite);
  c.Paint(Segment(32, 6, 32, 16, 3), kWhite);
  c.Paint(Segment(32, 48, 32, 58, 3), kWhite);
  c.Paint(Segment(6, 32, 16, 32, 3), kWhite);
  c.Paint(Segment(48, 32, 58, 32, 3), kWhite);
}

void Trophy(Canvas& c) {
  // Cutting away everything above y = 14 turns the rounded top of the box into the straight brim
  // of a cup. The handles are centred on its sides, at x = 17 and 47.
  c.Paint(Subtract(RoundedBox(32, 22, 15, 13, 7), RoundedBox(32, 10, 15, 4, 0)), kWhite);
  c.Paint(Arc(17, 22, 7, 2.5f, 90, 270), kWhite);
  c.Paint(Arc(47, 22, 7, 2.5f, -90, 90), kWhite);
  c.Paint(Segment(32, 34, 32, 46, 3.5f), kWhite);
  c.Paint(RoundedBox(32, 51, 12, 4, 2), kWhite);
}

void Gear(Canvas& c) {
  Shape teeth = Circle(32, 32, 17);
  for (int i = 0; i < 8; ++i) {
    float a = i * kPi / 4;
    // Each tooth starts at radius 16, inside the disc of 17, so that it joins without a seam, and
    // ends at 23. The eight stand 45 degrees apart.
    teeth = Union(teeth, Segment(32 + std::cos(a) * 16, 32 + std::sin(a) * 16, 32 + std::cos(a) * 23,
                                 32 + std::sin(a) * 23, 4.5f));
  }
  c.Paint(Subtract(teeth, Circle(32, 32, 7)), kWhite);
}

// A car seen from the side, on a wide picture, for the history page.
Image CarSide() {
  Canvas c(512, 224);
  Color body{0.92f, 0.93f, 0.95f, 1}, glass{0.55f, 0.62f, 0.72f, 1}, tyre{0.1f, 0.1f, 0.11f, 1};
  c.Paint(RoundedBox(256, 132, 236, 40, 26), body);
  // A shape is a function of the point, negative inside and positive outside, so the largest of
  // the distances to the edges gives their intersection.
  Shape cabin = [](float x, float y) {
    // A trapezoid: the roof narrower than the waist.
    float top = 52, bottom = 100;
    if (y < top || y > bottom) return std::max(top - y, y - bottom);
    // Runs from 0 at the roof to 1 at the waist. Halfway down, at y = 76, the sides are at 160 and
    // 372, so x = 170 gives -10 and lies inside.
    float t = (y - top) / (bottom - top);
    float left = 190 - 60 * t, right = 350 + 44 * t;
    return std::max(left - x, x - right);
  };
  // The cabin reaches down to y = 100 while the body starts at 92, and the overlap hides the
  // joint. The windows and wheels must follow, as they lie on top.
  c.Paint(cabin, body);
  c.Paint(RoundedBox(230, 80, 50, 18, 6), glass);
  c.Paint(RoundedBox(332, 80, 36, 18, 6), glass);
  for (float x : {120.0f, 392.0f}) {
    c.Paint(Circle(x, 170, 38), tyre);
    c.Paint(Circle(x, 170, 20), {0.7f, 0.72f, 0.75f, 1});
  }
  // A pale lamp on the right and a red one on the left: the car faces right.
  c.Paint(RoundedBox(488, 124, 10, 7, 3), {1, 0.95f, 0.7f, 1});
  c.Paint(RoundedBox(24, 124, 8, 7, 3), {0.9f, 0.15f, 0.12f, 1});
  return c.image();
}
}  // namespace

// The keys are file names without the extension, so renaming one renames the picture written to
// disk.
std::map<std::string, Image> GaragePictures() {
  std::map<std::string, Image> out;
  const Color panelTop{0.11f, 0.125f, 0.16f, 0.93f}, panelBottom{0.07f, 0.08f, 0.105f, 0.93f};
  const Color rim{0.32f, 0.35f, 0.42f, 0.9f};
  out["panel"] = Plate(64, 18, panelTop, panelBottom, rim);
  out["panel_light"] =
      Plate(64, 18, {0.2f, 0.22f, 0.27f, 0.96f}, {0.15f, 0.16f, 0.2f, 0.96f}, {0.98f, 0.62f, 0.16f, 0.9f}, 2);
  out["card"] = Plate(64, 14, {0.16f, 0.18f, 0.22f, 1}, {0.11f, 0.12f, 0.15f, 1}, rim);
  {
    Canvas c(64, 64);
    // Just the outline is painted, so the card beneath can show through the middle.
    c.Paint(Outline(RoundedBox(32, 32, 31, 31, 18), 3.5f), kWhite);
    out["card_frame"] = c.image();
  }
  out["button"] = Plate(64, 14, {0.27f, 0.30f, 0.36f, 1}, {0.19f, 0.21f, 0.26f, 1}, {0.45f, 0.49f, 0.57f, 1});
  out["button_accent"] = Plate(64, 14, {1, 0.70f, 0.26f, 1}, {0.90f, 0.50f, 0.10f, 1}, {1, 0.82f, 0.5f, 1});
  out["tab"] = Plate(64, 16, panelTop, panelBottom, rim);
  out["field"] = Plate(32, 7, {0.04f, 0.045f, 0.06f, 0.95f}, {0.06f, 0.07f, 0.09f, 0.95f}, {0.36f, 0.39f, 0.46f, 1});
  // The rim's alpha is 0 here and in the fill below, so neither shows an edge line.
  out["gauge"] = Plate(16, 5, {1, 1, 1, 0.14f}, {1, 1, 1, 0.10f}, {1, 1, 1, 0}, 0.5f);
  out["gauge_fill"] = Plate(16, 5, {1, 0.72f, 0.3f, 1}, kAccent, {1, 0.8f, 0.5f, 0}, 0.5f);
  out["button_round"] = Disc(64, {0.13f, 0.15f, 0.19f, 0.93f}, rim, 1.5f);
  out["swatch"] = Disc(64, kWhite, kWhite, 0);
  out["swatch_ring"] = Disc(64, {0.06f, 0.07f, 0.09f, 1}, {0.5f, 0.54f, 0.62f, 1}, 2);
  {
    Canvas c(64, 64);
    // The second circle is shifted by 6 towards the lower right, which leaves a crescent of light
    // at the upper left.
    c.Paint(Subtract(Circle(32, 32, 30), Circle(38, 38, 30)), {1, 1, 1, 0.55f});
    out["swatch_sheen"] = c.image();
    Canvas g(64, 64);
    // Six faint rings of growing width share one radius. The middle of the band gets all six coats
    // and its edges one, so the glow fades out on both sides.
    for (int i = 0; i < 6; ++i) g.Paint(Ring(32, 32, 27, 1.0f + i), {1, 1, 1, 0.22f});
    out["swatch_glow"] = g.image();
  }
  // Icons are double density ("@2x": 128 pixels shown as 64).
  out["icon_left@2x"] = Icon([](Canvas& c) { Chevron(c, 1); });
  out["icon_right@2x"] = Icon([](Canvas& c) { Chevron(c, -1); });
  // Must stay after the left icon is stored: looking up a missing key would insert an empty
  // picture and copy that.
  out["icon_arrow@2x"] = out["icon_left@2x"];
  out["icon_race@2x"] = Icon(Versus);
  out["icon_time@2x"] = Icon(Stopwatch);
  out["icon_speed@2x"] = Icon(Speedometer);
  out["icon_delivery@2x"] = Icon(Parcel);
  out["icon_lock@2x"] = Icon(Padlock);
  out["icon_stamp@2x"] = Icon(Stamp);
  out["icon_close@2x"] = Icon(Cross);
  out["icon_check@2x"] = Icon(Check);
  out["icon_sound_on@2x"] = Icon([](Canvas& c) { Speaker(c, true); });
  out["icon_sound_off@2x"] = Icon([](Canvas& c) { Speaker(c, false); });
  out["icon_scan@2x"] = Icon(ScanFrame);
  out["icon_help@2x"] = Icon(Question);
  out["icon_camera@2x"] = Icon(Camera);
  out["icon_share@2x"] = Icon(Share);
  out["icon_web@2x"] = Icon(Globe);
  out["icon_target@2x"] = Icon(Target);
  out["icon_trophy@2x"] = Icon(Trophy);
  out["icon_settings@2x"] = Icon(Gear);
  out["car_side"] = CarSide();
  return out;
}

}  // namespace kestrova::uigen
