/*
 * Tracks enabled cameras, queues requests for extra renders and converts between world and screen
 * space. Enabling and disabling maintain one shared list, from which the main camera and the
 * depth-sorted list are drawn. Both conversions go through pixelRect, so they follow the target
 * texture or screen size and the viewport.
 */
#include "platform/rendering/camera.h"

#include <algorithm>

#include "platform/input.h"

namespace kestrova {

namespace {
std::vector<Camera*>& Enabled() {
  static std::vector<Camera*> cameras;
  return cameras;
}
}  // namespace

void Camera::OnEnable() { Enabled().push_back(this); }

void Camera::OnDisable() { std::erase(Enabled(), this); }

Camera* Camera::main() {
  for (Camera* c : Enabled())
    if (c->gameObject().CompareTag("MainCamera")) return c;
  return nullptr;
}

const std::vector<Camera*>& Camera::enabledCameras() { return Enabled(); }

std::vector<Camera*> Camera::allCameras() {
  // Sorting a copy leaves the shared list in enable order, on which main() relies when several
  // cameras carry the tag. Equal depths keep that order too.
  std::vector<Camera*> out = Enabled();
  std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  return out;
}

namespace {
std::vector<Ref<Camera>>& Requests() {
  static std::vector<Ref<Camera>> requests;
  return requests;
}
}  // namespace

void Camera::Render() { Requests().emplace_back(this); }

std::vector<Camera*> Camera::TakeRenderRequests() {
  std::vector<Camera*> out;
  // Cameras destroyed since their request are skipped, and repeated requests give one render.
  for (Ref<Camera>& r : Requests())
    if (Camera* c = r.get(); c && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
  Requests().clear();
  return out;
}

Vector2 Camera::targetSize() const {
  if (targetTexture) return {float(targetTexture->width()), float(targetTexture->height())};
  return {float(Input::screenWidth()), float(Input::screenHeight())};
}

Rect Camera::pixelRect() const {
  Vector2 s = targetSize();
  float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
  // Edges are clamped, not the width: x = -0.5 with width 1 leaves 0 to 0.5.
  float x1 = std::clamp(rect.x + rect.width, 0.0f, 1.0f), y1 = std::clamp(rect.y + rect.height, 0.0f, 1.0f);
  return {x0 * s.x, y0 * s.y, std::max(0.0f, x1 - x0) * s.x, std::max(0.0f, y1 - y0) * s.y};
}

float Camera::aspect() const {
  Rect r = pixelRect();
  return r.height > 0 ? r.width / r.height : 1.0f;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  return Matrix4x4::View(transform().position(), transform().rotation());
}

Matrix4x4 Camera::projectionMatrix() const {
  float n = std::max(nearClipPlane, 0.001f);
  float f = std::max(farClipPlane, n + 0.01f);
  return Matrix4x4::Perspective(std::clamp(fieldOfView, 1.0f, 179.0f), aspect(), n, f);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  Vector4 clip = projectionMatrix() * (worldToCameraMatrix() * Vector4{world.x, world.y, world.z, 1});
  Rect r = pixelRect();
  float w = clip.w != 0 ? clip.w : 1e-6f;
  // The third value is the undivided clip w, not a depth between 0 and 1.
  return {r.x + (clip.x / w * 0.5f + 0.5f) * r.width, r.y + (clip.y / w * 0.5f + 0.5f) * r.height, clip.w};
}

Ray Camera::ScreenPointToRay(Vector2 screen) const {
  Rect r = pixelRect();
  float nx = r.width > 0 ? (screen.x - r.x) / r.width * 2 - 1 : 0;
  float ny = r.height > 0 ? (screen.y - r.y) / r.height * 2 - 1 : 0;
  // Half the view's height at distance 1: a 90 degree field of view gives 1.
  float t = std::tan(std::clamp(fieldOfView, 1.0f, 179.0f) * Mathf::Deg2Rad * 0.5f);
  Vector3 local{nx * t * aspect(), ny * t, 1};
  return {transform().position(), transform().TransformDirection(local).normalized()};
}

}  // namespace kestrova
