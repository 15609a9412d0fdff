#pragma once
// A tiny anti-aliased painter for interface pictures: shapes are signed distance functions
// in pixels (negative inside), painted over each other with a colour.

#include <functional>

#include "platform/rendering/image.h"

namespace kestrova::uigen {

using Shape = std::function<float(float x, float y)>;  // distance in pixels, negative inside

Shape RoundedBox(float cx, float cy, float halfW, float halfH, float radius);
Shape Circle(float cx, float cy, float radius);
Shape Ring(float cx, float cy, float radius, float halfWidth);
Shape Segment(float ax, float ay, float bx, float by, float halfWidth);
// The part of a ring between two angles (degrees, counter-clockwise from +x, y up).
Shape Arc(float cx, float cy, float radius, float halfWidth, float fromDeg, float toDeg);
Shape Union(Shape a, Shape b);
Shape Subtract(Shape a, Shape b);
// The shape's outline band of `halfWidth` pixels around its edge.
Shape Outline(Shape s, float halfWidth);

class Canvas {
 public:
  Canvas(int width, int height);
  // Shapes are given in units of 1/scale pixels: a picture drawn for 64 pixels fills 128 at 2.
  void SetScale(float scale) { scale_ = scale; }
  // Paints `color` where the shape covers, blended over what is there.
  void Paint(const Shape& shape, Color color);
  // Paints with a colour that varies down the picture (top to bottom).
  void PaintGradient(const Shape& shape, Color top, Color bottom);
  const Image& image() const { return image_; }

 private:
  void Blend(int x, int y, Color c, float coverage);
  Image image_;
  float scale_ = 1;
};

}  // namespace kestrova::uigen
