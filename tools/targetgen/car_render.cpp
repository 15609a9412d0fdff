/*
 * Renders a car model in software onto an OpenCV canvas. DrawCarModel builds the model, gathers
 * its camera-facing triangles as Face records in unscaled image coordinates, tracks their bounds,
 * destroys the model, and only then fits those bounds to the box and paints. There is no depth
 * buffer, so overlaps are settled by painting order alone.
 */
#include "tools/targetgen/car_render.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <opencv2/imgproc.hpp>

#include "platform/engine/engine.h"
#include "platform/rendering.h"

namespace kestrova::targetgen {

namespace {

// A triangle ready to paint: points on the image plane before fitting to the box, depth as the
// distance from eye to centre, and colour in BGR order, 0..255.
struct Face {
  std::array<cv::Point2d, 3> points;
  double depth;
  cv::Scalar colour;
};

}  // namespace

void DrawCarModel(cv::Mat& canvas, cv::Rect box, const models::CarStyle& style) {
  // The model is built in the running engine when there is one (a test's), else in one of
  // its own for the drawing, and gone again afterwards.
  std::optional<Engine> own;
  // The optional sits outside this condition so that an engine made here outlives the car, which
  // is destroyed further down.
  if (!Engine::TryCurrent()) own.emplace();
  GameObject* car = models::BuildCarModel(style, "Target Car");
  Vector3 eye{-5.2f, 2.6f, 6.0f}, at{0, 0.55f, 0};
  Matrix4x4 view = Matrix4x4::View(eye, Quaternion::LookRotation(at - eye));
  Vector3 towardsLight = Vector3{-0.4f, 0.9f, 0.5f}.normalized();

  std::vector<Face> faces;
  double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
  for (MeshRenderer* renderer : car->GetComponentsInChildren<MeshRenderer>()) {
    if (!renderer->mesh || !renderer->material()) continue;
    const Mesh& mesh = *renderer->mesh;
    Matrix4x4 world = renderer->transform().localToWorldMatrix();
    Color tint = renderer->material()->color;
    for (int t = 0; t < mesh.triangleCount(); ++t) {
      std::array<Vector3, 3> w;
      Color c = tint;
      for (int k = 0; k < 3; ++k) {
        std::uint32_t index = mesh.triangles[static_cast<std::size_t>(t * 3 + k)];
        w[static_cast<std::size_t>(k)] = world.MultiplyPoint3x4(mesh.vertices[index]);
        // Flat shading: the first corner's colour tints the whole triangle, and a mesh without
        // vertex colours keeps the material's.
        if (!mesh.colors.empty() && k == 0) c = c * mesh.colors[index];
      }
      Vector3 normal = Vector3::Cross(w[1] - w[0], w[2] - w[0]).normalized();
      Vector3 centre = (w[0] + w[1] + w[2]) / 3.0f;
      // Clockwise from the front in a left-handed frame: the front normal is this cross.
      if (Vector3::Dot(normal, eye - centre) <= 0) continue;
      // Runs from 0.35 for faces turned away from the light to 1 for those facing it; a dot
      // product of 0.5 gives 0.675.
      float light = 0.35f + 0.65f * std::max(0.0f, Vector3::Dot(normal, towardsLight));
      Face f;
      for (int k = 0; k < 3; ++k) {
        Vector3 v = view.MultiplyPoint3x4(w[static_cast<std::size_t>(k)]);
        // Looking along +z: x right, y up; a plain pinhole with the picture's y down.
        f.points[static_cast<std::size_t>(k)] = {v.x / v.z, -v.y / v.z};
        minX = std::min(minX, f.points[static_cast<std::size_t>(k)].x);
        maxX = std::max(maxX, f.points[static_cast<std::size_t>(k)].x);
        minY = std::min(minY, f.points[static_cast<std::size_t>(k)].y);
        maxY = std::max(maxY, f.points[static_cast<std::size_t>(k)].y);
      }
      f.depth = Vector3::Distance(centre, eye);
      f.colour = cv::Scalar(std::clamp(c.b * light, 0.0f, 1.0f) * 255, std::clamp(c.g * light, 0.0f, 1.0f) * 255,
                            std::clamp(c.r * light, 0.0f, 1.0f) * 255);
      faces.push_back(f);
    }
  }
  DestroyImmediate(car);
  // Without a face the bounds still hold their 1e9 starting values and would give a meaningless
  // scale.
  if (faces.empty()) return;
  std::stable_sort(faces.begin(), faces.end(), [](const Face& a, const Face& b) { return a.depth > b.depth; });
  // The smaller ratio fits both ways. For bounds of 2 by 1 in a box of 436 by 307 it is 218, and
  // the 89 spare rows are split evenly above and below.
  double scale = std::min(box.width / (maxX - minX), box.height / (maxY - minY));
  double ox = box.x + (box.width - (maxX - minX) * scale) / 2 - minX * scale;
  double oy = box.y + (box.height - (maxY - minY) * scale) / 2 - minY * scale;
  constexpr int kShift = 4;  // sub-pixel corners
  // A dark outline first, so the car reads against the texture behind it.
  std::vector<std::array<cv::Point, 3>> drawn;
  // All outlines go down before any fill, so the fills cover the lines between neighbouring
  // triangles and the dark rim remains around the silhouette. Corners are in sixteenths of a
  // pixel: 10.5 becomes 168.
  for (const Face& f : faces) {
    std::array<cv::Point, 3> p;
    for (int k = 0; k < 3; ++k)
      p[static_cast<std::size_t>(k)] = {
          static_cast<int>(std::lround((f.points[static_cast<std::size_t>(k)].x * scale + ox) * (1 << kShift))),
          static_cast<int>(std::lround((f.points[static_cast<std::size_t>(k)].y * scale + oy) * (1 << kShift)))};
    drawn.push_back(p);
    const cv::Point* ring = p.data();
    int n = 3;
    cv::polylines(canvas, &ring, &n, 1, true, {20, 20, 20}, 9, cv::LINE_AA, kShift);
  }
  for (const Face& f : faces) {
    cv::Point p[3];
    for (int k = 0; k < 3; ++k)
      p[k] = {static_cast<int>(std::lround((f.points[static_cast<std::size_t>(k)].x * scale + ox) * (1 << kShift))),
              static_cast<int>(std::lround((f.points[static_cast<std::size_t>(k)].y * scale + oy) * (1 << kShift)))};
    cv::fillConvexPoly(canvas, p, 3, f.colour, cv::LINE_AA, kShift);
  }
}

}  // namespace kestrova::targetgen
