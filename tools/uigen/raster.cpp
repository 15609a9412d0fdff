/*
 * Builds pictures from composable distance functions and rasterises them into an RGBA image. Each
 * shape returns a closure that captures its parameters or child shapes by value, so combined
 * shapes own what they use. Canvas evaluates a shape at every pixel, turns the distance into
 * coverage and blends the colour over earlier paint, so the order of paint calls matters.
 */
#include "tools/uigen/raster.h"

#include <algorithm>
#include <cmath>

namespace kestrova::uigen {

namespace {
float Length(float x, float y) { return std::sqrt(x * x + y * y); }
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
}  // namespace

Shape RoundedBox(float cx, float cy, float halfW, float halfH, float radius) {
  return [=](float x, float y) {
    float qx = std::abs(x - cx) - (halfW - radius), qy = std::abs(y - cy) - (halfH - radius);
    // The first term measures distance outside the inner box, the second depth inside it;
    // subtracting the radius then rounds the corners.
    return Length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
  };
}

Shape Circle(float cx, float cy, float radius) {
  return [=](float x, float y) { return Length(x - cx, y - cy) - radius; };
}

Shape Ring(float cx, float cy, float radius, float halfWidth) {
  return [=](float x, float y) { return std::abs(Length(x - cx, y - cy) - radius) - halfWidth; };
}

Shape Segment(float ax, float ay, float bx, float by, float halfWidth) {
  return [=](float x, float y) {
    float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    // The floor avoids dividing by zero when both ends coincide, which leaves a round dot.
    float h = Clamp01((px * dx + py * dy) / std::max(dx * dx + dy * dy, 1e-6f));
    return Length(px - dx * h, py - dy * h) - halfWidth;
  };
}

Shape Arc(float cx, float cy, float radius, float halfWidth, float fromDeg, float toDeg) {
  Shape ring = Ring(cx, cy, radius, halfWidth);
  const float kPi = 3.14159265f;
  return [=](float x, float y) {
    // Pictures run top down; angles are read with y up.
    float a = std::atan2(cy - y, x - cx) * 180 / kPi;
    while (a < fromDeg) a += 360;
    // Whole turns have lifted the angle to at least fromDeg, so an arc from 300 to 420 accepts 30
    // degrees as 390.
    if (a <= toDeg) return ring(x, y);
    auto end = [&](float deg) {
      float r = deg * kPi / 180;
      return Length(x - (cx + std::cos(r) * radius), y - (cy - std::sin(r) * radius)) - halfWidth;
    };
    // Outside the sweep the nearer end disc decides, giving round caps.
    return std::min(end(fromDeg), end(toDeg));
  };
}

Shape Union(Shape a, Shape b) {
  return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}

Shape Subtract(Shape a, Shape b) {
  return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}

Shape Outline(Shape s, float halfWidth) {
  // The band lies inside the edge, where s runs from -2 * halfWidth to 0.
  return [=](float x, float y) { return std::abs(s(x, y) + halfWidth) - halfWidth; };
}

Canvas::Canvas(int width, int height) {
  image_.width = width;
  image_.height = height;
  image_.rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
}

void Canvas::Blend(int x, int y, Color c, float coverage) {
  float a = c.a * coverage;
  if (a <= 0) return;
  std::uint8_t* p = &image_.rgba[(static_cast<std::size_t>(y) * image_.width + x) * 4];
  float da = p[3] / 255.0f;
  float outA = a + da * (1 - a);
  auto mix = [&](float src, std::uint8_t dst) {
    float d = dst / 255.0f;
    // Colours are stored unpremultiplied: white at half coverage over a transparent pixel stays
    // white, with alpha 128.
    float v = outA > 0 ? (src * a + d * da * (1 - a)) / outA : 0;
    return static_cast<std::uint8_t>(Clamp01(v) * 255 + 0.5f);
  };
  p[0] = mix(c.r, p[0]);
  p[1] = mix(c.g, p[1]);
  p[2] = mix(c.b, p[2]);
  p[3] = static_cast<std::uint8_t>(Clamp01(outA) * 255 + 0.5f);
}

void Canvas::Paint(const Shape& shape, Color color) { PaintGradient(shape, color, color); }

void Canvas::PaintGradient(const Shape& shape, Color top, Color bottom) {
  for (int y = 0; y < image_.height; ++y) {
    // The gradient spans the whole canvas, not the shape.
    float t = image_.height > 1 ? static_cast<float>(y) / static_cast<float>(image_.height - 1) : 0;
    Color c{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t, top.b + (bottom.b - top.b) * t,
            top.a + (bottom.a - top.a) * t};
    for (int x = 0; x < image_.width; ++x) {
      // Samples the pixel centre in shape units, then scales the distance back to pixels; an edge
      // through the centre gives 0.5.
      float coverage = Clamp01(0.5f - shape((x + 0.5f) / scale_, (y + 0.5f) / scale_) * scale_);
      if (coverage > 0) Blend(x, y, c, coverage);
    }
  }
}

}  // namespace kestrova::uigen
