/*
 * Paints a chain from above into an RGBA image, either as a full picture with road and
 * speed-coloured lanes or as a plain minimap. Both start with a Canvas, whose constructor fits the
 * track to the image and fixes the mapping that ToPixel applies. The helpers then turn world
 * points into pixels and paint triangles and discs, which end in Plot. Plot overwrites instead of
 * blending, so the order of the drawing calls decides what lies on top.
 */
#include "game/track/track_picture.h"

#include <algorithm>
#include <cmath>

#include "game/track/chain_index.h"
#include "game/track/lane_match.h"

namespace kestrova {

namespace {

// World x/z to pixels (x right, z up the picture), keeping the aspect ratio.
class Canvas {
 public:
  // Needs at least one interface, which the public functions check first. The pixels start as
  // zeros, so whatever is not painted stays transparent.
  Canvas(const RaceTrackChain& chain, int size)
      : image_{size, size, std::vector<std::uint8_t>(size_t(size) * size * 4, 0)} {
    Vector3 lo = chain.GetInterface(0)->position(), hi = lo;
    for (int i = 0; i < chain.GetInterfaceCount(); ++i) {
      const TrackInterface& ti = *chain.GetInterface(i);
      for (Vector3 p : {ti.leftWallNode(), ti.rightWallNode()}) {
        lo = Vector3::Min(lo, p);
        hi = Vector3::Max(hi, p);
      }
    }
    float extent = std::max(hi.x - lo.x, hi.z - lo.z);
    // The longer side fills 92 percent of the image, leaving 4 percent free at each end. The lower
    // limit of 1 keeps a track without extent from dividing by zero.
    scale_ = size * 0.92f / std::max(extent, 1.0f);
    // Puts the middle of the track in the middle of the image. With size 100, scale 2 and x from
    // 10 to 56 the offset is 50 - 66 = -16, so the ends land on pixels 4 and 96. The sign differs
    // for y because image rows count downwards.
    offsetX_ = size * 0.5f - (lo.x + hi.x) * 0.5f * scale_;
    offsetY_ = size * 0.5f + (lo.z + hi.z) * 0.5f * scale_;
  }

  Vector2 ToPixel(Vector3 p) const { return {offsetX_ + p.x * scale_, offsetY_ - p.z * scale_}; }
  float scale() const { return scale_; }

  void Fill(Color c) {
    for (int y = 0; y < image_.height; ++y)
      for (int x = 0; x < image_.width; ++x) Plot(x, y, c);
  }

  void Triangle(Vector2 a, Vector2 b, Vector2 c, Color colour) {
    int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x}))));
    int x1 = std::min(image_.width - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
    int y0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y}))));
    int y1 = std::min(image_.height - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
    auto edge = [](Vector2 p, Vector2 q, Vector2 r) { return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x); };
    float area = edge(a, b, c);
    // A triangle without area covers nothing and would make the divisions below meaningless.
    if (std::fabs(area) < 1e-6f) return;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        Vector2 p{x + 0.5f, y + 0.5f};
        // Dividing by the signed area makes the three weights positive inside for either winding,
        // so callers need not care about corner order.
        float w0 = edge(b, c, p) / area, w1 = edge(c, a, p) / area, w2 = edge(a, b, p) / area;
        if (w0 >= 0 && w1 >= 0 && w2 >= 0) Plot(x, y, colour);
      }
  }

  // The centre is cut to a whole pixel. A radius of 1.5 paints a 3 by 3 block: the corner offset
  // gives 1 + 1 = 2, within 2.25, while an offset of 2 gives 4.
  void Disc(Vector2 centre, float radius, Color colour) {
    int r = int(std::ceil(radius));
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx)
        if (dx * dx + dy * dy <= radius * radius) Plot(int(centre.x) + dx, int(centre.y) + dy, colour);
  }

  void Line(Vector2 a, Vector2 b, float thickness, Color colour) {
    float length = Vector2::Distance(a, b);
    // Places discs about half a pixel apart so that they merge into a stroke: a length of 10 takes
    // 20 steps. At least one step keeps a line of no length from dividing by zero.
    int steps = std::max(1, int(length * 2.0f));
    for (int k = 0; k <= steps; ++k) Disc(a + (b - a) * (float(k) / steps), thickness * 0.5f, colour);
  }

  // Moves the pixels out, so it has to be the last call on a canvas.
  Image Take() { return std::move(image_); }

 private:
  void Plot(int x, int y, Color c) {
    // Shapes may reach past the border; this test drops those pixels and keeps the write inside
    // the buffer.
    if (x < 0 || y < 0 || x >= image_.width || y >= image_.height) return;
    std::uint8_t* p = &image_.rgba[(size_t(y) * image_.width + x) * 4];
    auto byte = [](float v) { return std::uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    p[0] = byte(c.r);
    p[1] = byte(c.g);
    p[2] = byte(c.b);
    p[3] = byte(c.a);
  }

  Image image_;
  float scale_ = 1.0f, offsetX_ = 0.0f, offsetY_ = 0.0f;
};

void DrawRoad(const RaceTrackChain& chain, Canvas& canvas, Color colour) {
  int n = chain.GetInterfaceCount();
  for (int i = 0; i < n; ++i) {
    // For i = 0 the previous index is -1, which WrapIndex brings back into the chain to draw the
    // closing section.
    const TrackInterface& p = *chain.GetInterface(WrapIndex(i - 1, n));
    const TrackInterface& c = *chain.GetInterface(i);
    Vector2 pl = canvas.ToPixel(p.leftWallNode()), pr = canvas.ToPixel(p.rightWallNode());
    Vector2 cl = canvas.ToPixel(c.leftWallNode()), cr = canvas.ToPixel(c.rightWallNode());
    canvas.Triangle(pl, cl, cr, colour);
    canvas.Triangle(pl, cr, pr, colour);
  }
}

// Arrowheads along the centre line pointing the way the chain is driven, `pixels` long, spread
// evenly and kept clear of the start.
void DrawDirection(const RaceTrackChain& chain, Canvas& canvas, int startInterface, float pixels, Color colour) {
  const int n = chain.GetInterfaceCount();
  constexpr int kArrows = 10;
  // Converts the wanted pixel length to world units: 10 pixels at scale 2 give 5, with the tip 3
  // ahead of the interface and the base 2 behind.
  const float length = pixels / canvas.scale();
  for (int k = 1; k < kArrows; ++k) {
    // Multiplying before dividing keeps the spread even: 25 interfaces give steps 2, 5, 7, 10 and
    // so on, where n / kArrows first would give 2, 4, 6.
    const TrackInterface& ti = *chain.GetInterface(WrapIndex(startInterface + k * n / kArrows, n));
    // The height is dropped before normalising, so arrows on a slope are not shortened in the view
    // from above.
    const Vector3 look{ti.look().x, 0, ti.look().z}, side = Vector3::Cross(Vector3::up(), look.normalized());
    const Vector3 tip = ti.position() + look.normalized() * (length * 0.6f);
    const Vector3 back = ti.position() - look.normalized() * (length * 0.4f);
    canvas.Triangle(canvas.ToPixel(tip), canvas.ToPixel(back + side * (length * 0.45f)),
                    canvas.ToPixel(back - side * (length * 0.45f)), colour);
  }
}

// The start: a bar across the road.
void DrawStart(const RaceTrackChain& chain, Canvas& canvas, int startInterface, float thickness, Color colour) {
  const TrackInterface& ti = *chain.GetInterface(WrapIndex(startInterface, chain.GetInterfaceCount()));
  // The bar extends past each wall by one and a half thicknesses; dividing by the scale turns
  // those pixels into world units.
  const Vector3 out = ti.right() * (ti.width() * 0.5f + thickness * 1.5f / canvas.scale());
  canvas.Line(canvas.ToPixel(ti.position() - out), canvas.ToPixel(ti.position() + out), thickness, colour);
}

}  // namespace

LaneSpeedRange GetLaneSpeedRange(const RaceTrackChain& chain) {
  LaneSpeedRange range;
  bool any = false;
  for (int i = 0; i < chain.GetInterfaceCount(); ++i) {
    const TrackInterface& ti = *chain.GetInterface(i);
    for (int j = 0; j < ti.raceLineNodeCount(); ++j) {
      float s = ti.GetRaceLineNode(j)->speed();
      // The first lane sets both ends, so the defaults of LaneSpeedRange do not take part. They
      // are returned only when there is no lane.
      range.min = any ? std::min(range.min, s) : s;
      range.max = any ? std::max(range.max, s) : s;
      any = true;
    }
  }
  return range;
}

Image DrawTrackPicture(const RaceTrackChain& chain, int size, int startInterface) {
  if (chain.GetInterfaceCount() < 2 || size <= 0) return {};
  Canvas canvas(chain, size);
  canvas.Fill(Color{0.13f, 0.2f, 0.13f, 1.0f});
  DrawRoad(chain, canvas, Color{0.35f, 0.35f, 0.38f, 1.0f});
  LaneSpeedRange range = GetLaneSpeedRange(chain);
  int n = chain.GetInterfaceCount();
  // Lanes are 1.2 world units wide, but at least 1.5 pixels so that they stay visible on a long
  // track.
  float thickness = std::max(1.5f, canvas.scale() * 1.2f);
  for (int i = 0; i < n; ++i) {
    const TrackInterface& p = *chain.GetInterface(WrapIndex(i - 1, n));
    const TrackInterface& c = *chain.GetInterface(i);
    for (int j = 0; j < c.raceLineNodeCount(); ++j) {
      const RaceLineNode& node = *c.GetRaceLineNode(j);
      // Runs from 0 for the slowest lane, red, to 1 for the fastest, green: with a range of 20 to
      // 60, speed 30 gives 0.25. Equal speeds would give 0 / 0, so they all count as fastest.
      float f = range.max > range.min ? (node.speed() - range.min) / (range.max - range.min) : 1.0f;
      Color colour = Color::Lerp(Color{0.9f, 0.1f, 0.1f, 1}, Color{0.1f, 0.9f, 0.2f, 1}, f);
      // Reverse lanes are darkened and shifted towards blue; the 0.3 alpha makes up for the factor
      // 0.7.
      if (node.reverse()) colour = colour * 0.7f + Color{0.0f, 0.0f, 0.3f, 0.3f};
      // The previous interface may have fewer lanes than this one, so lane j is not looked up
      // there directly.
      canvas.Line(canvas.ToPixel(MatchingLanePosition(p, j)), canvas.ToPixel(node.position()), thickness, colour);
    }
  }
  DrawDirection(chain, canvas, startInterface, size / 40.0f, Color::white());
  DrawStart(chain, canvas, startInterface, thickness * 2.5f, Color::white());
  return canvas.Take();
}

// No Fill here, so the background stays transparent and only the line and its marks show.
Image DrawMinimap(const RaceTrackChain& chain, int size, int startInterface) {
  if (chain.GetInterfaceCount() < 2 || size <= 0) return {};
  Canvas canvas(chain, size);
  int n = chain.GetInterfaceCount();
  float thickness = std::max(2.0f, size / 64.0f);
  for (int i = 0; i < n; ++i)
    canvas.Line(canvas.ToPixel(chain.GetInterface(WrapIndex(i - 1, n))->position()),
                canvas.ToPixel(chain.GetInterface(i)->position()), thickness, Color::white());
  DrawDirection(chain, canvas, startInterface, thickness * 3.5f, Color{1.0f, 0.8f, 0.1f, 1});
  DrawStart(chain, canvas, startInterface, thickness * 1.2f, Color::red());
  // Drawn last so that the start dot covers the bar and the line.
  canvas.Disc(canvas.ToPixel(chain.GetInterface(WrapIndex(startInterface, n))->position()), thickness * 1.5f,
              Color::red());
  return canvas.Take();
}

}  // namespace kestrova
