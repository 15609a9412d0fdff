#include "platform/rendering/render_queue.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace kestrova {

Frustum Frustum::FromMatrix(const Matrix4x4& vp) {
  auto row = [&](int r) { return Vector4{vp.m[0][r], vp.m[1][r], vp.m[2][r], vp.m[3][r]}; };
  Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  auto make = [](Vector4 a, Vector4 b, float s) {
    Vector3 n{a.x + s * b.x, a.y + s * b.y, a.z + s * b.z};
    float d = a.w + s * b.w;
    float len = n.magnitude();
    Plane p;
    p.normal = len > 0 ? n / len : n;
    p.distance = len > 0 ? d / len : d;
    return p;
  };
  Frustum f;
  f.planes[0] = make(r3, r0, 1);
  f.planes[1] = make(r3, r0, -1);
  f.planes[2] = make(r3, r1, 1);
  f.planes[3] = make(r3, r1, -1);
  f.planes[4] = make(r3, r2, 1);
  f.planes[5] = make(r3, r2, -1);
  return f;
}

bool Frustum::Intersects(const Bounds& box) const {
  for (const Plane& p : planes) {
    float reach = std::fabs(p.normal.x) * box.extents.x + std::fabs(p.normal.y) * box.extents.y +
                  std::fabs(p.normal.z) * box.extents.z;
    if (p.GetDistanceToPoint(box.center) + reach < 0) return false;
  }
  return true;
}

std::vector<DrawBatch> BuildBatches(const std::vector<const RenderItem*>& renderers, Vector3 eye, bool transparent) {
  struct Item {
    MeshPtr mesh;
    const Material* material;
    bool receive;
    float distance;
    Matrix4x4 model;
  };
  std::vector<Item> items;
  for (const RenderItem* ri : renderers) {
    const MeshRenderer* r = ri->renderer;
    Vector3 at{ri->model.m[3][0], ri->model.m[3][1], ri->model.m[3][2]};
    float d = (at - eye).sqrMagnitude();
    for (const MaterialPtr& m : r->materials)
      if (m && m->transparent() == transparent) items.push_back({r->mesh, m.get(), r->receiveShadows, d, ri->model});
  }
  std::vector<DrawBatch> out;
  if (transparent) {
    // Blending needs far-to-near order; neighbours that share a mesh and material still merge.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.distance > b.distance; });
    for (const Item& it : items) {
      if (!out.empty() && out.back().mesh == it.mesh && out.back().material == it.material &&
          out.back().receiveShadows == it.receive)
        out.back().models.push_back(it.model);
      else
        out.push_back({it.mesh, it.material, {it.model}, it.receive});
    }
    return out;
  }
  // Opaque: one batch per mesh, material and shadow flag, nearest batch first so that the
  // depth test rejects hidden fragments early.
  std::map<std::tuple<const Mesh*, const Material*, bool>, std::size_t> index;
  std::vector<float> nearest;
  for (const Item& it : items) {
    auto key = std::make_tuple(it.mesh.get(), it.material, it.receive);
    auto [pos, added] = index.try_emplace(key, out.size());
    if (added) {
      out.push_back({it.mesh, it.material, {}, it.receive});
      nearest.push_back(it.distance);
    }
    out[pos->second].models.push_back(it.model);
    nearest[pos->second] = std::min(nearest[pos->second], it.distance);
  }
  std::vector<std::size_t> order(out.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return nearest[a] < nearest[b]; });
  std::vector<DrawBatch> sorted;
  sorted.reserve(out.size());
  for (std::size_t i : order) sorted.push_back(std::move(out[i]));
  return sorted;
}

namespace {

bool Drawable(const MeshRenderer* r) { return r->mesh && !r->mesh->triangles.empty() && !r->materials.empty(); }

std::vector<RenderItem> Gather() {
  std::vector<RenderItem> items;
  items.reserve(MeshRenderer::active().size());
  for (const MeshRenderer* r : MeshRenderer::active()) {
    if (!Drawable(r)) continue;
    Matrix4x4 m = r->transform().localToWorldMatrix();
    items.push_back({r, m, TransformBounds(r->mesh->bounds(), m)});
  }
  return items;
}

CameraPass PlanCamera(Camera& cam, const std::vector<RenderItem>& items, int screenWidth, int screenHeight) {
  CameraPass pass;
  pass.camera = &cam;
  pass.position = cam.transform().position();
  pass.view = cam.worldToCameraMatrix();
  pass.projection = cam.projectionMatrix();
  Rect r = cam.pixelRect();
  if (!cam.targetTexture) {
    // pixelRect reads the input's screen; the backend's drawable size is what counts here.
    Vector2 s = cam.targetSize();
    float sx = s.x > 0 ? screenWidth / s.x : 1, sy = s.y > 0 ? screenHeight / s.y : 1;
    r = {r.x * sx, r.y * sy, r.width * sx, r.height * sy};
  }
  pass.viewport = r;
  Frustum frustum = Frustum::FromMatrix(pass.projection * pass.view);
  std::vector<const RenderItem*> visible;
  for (const RenderItem& it : items) {
    if (!cam.ShowsLayer(it.renderer->gameObject().layer)) continue;
    if (frustum.Intersects(it.bounds))
      visible.push_back(&it);
    else
      ++pass.culledRenderers;
  }
  pass.visibleRenderers = static_cast<int>(visible.size());
  pass.opaque = BuildBatches(visible, pass.position, false);
  pass.transparent = BuildBatches(visible, pass.position, true);
  return pass;
}

int ShadowMapSize(ShadowResolution r) {
  switch (r) {
    case ShadowResolution::Low: return 1024;
    case ShadowResolution::Medium: return 2048;
    case ShadowResolution::High: return 2048;
  }
  return 1024;
}

ShadowPass PlanShadows(const Light& sun, const CameraPass& view, const std::vector<RenderItem>& items) {
  ShadowPass s;
  ShadowQuality q = QualitySettings::shadows();
  if (q == ShadowQuality::Disable || sun.shadows == LightShadows::None) return s;
  s.enabled = true;
  s.soft = q == ShadowQuality::All && sun.shadows == LightShadows::Soft;
  s.resolution = ShadowMapSize(QualitySettings::shadowResolution());
  float distance = std::min(sun.shadowDistance, QualitySettings::shadowDistance());
  float radius = distance * 0.5f;
  Vector3 forward = view.camera->transform().forward();
  Vector3 center = view.position + forward * radius;
  Quaternion lightRot = sun.transform().rotation();
  // Move the centre in whole shadow-map texels (in light space) so that shadows do not crawl
  // as the camera moves.
  Matrix4x4 lightView = Matrix4x4::View(Vector3::zero(), lightRot);
  Vector3 lc = lightView.MultiplyPoint3x4(center);
  float texel = 2 * radius / s.resolution;
  lc.x = std::floor(lc.x / texel) * texel;
  lc.y = std::floor(lc.y / texel) * texel;
  center = lightView.inverse().MultiplyPoint3x4(lc);
  float depthRange = radius * 4 + 200;  // casters up to 200 m above the covered area still count
  Vector3 eye = center - (lightRot * Vector3::forward()) * (depthRange * 0.5f);
  s.lightViewProjection =
      Matrix4x4::Ortho(-radius, radius, -radius, radius, 0, depthRange) * Matrix4x4::View(eye, lightRot);
  Frustum frustum = Frustum::FromMatrix(s.lightViewProjection);
  std::vector<const RenderItem*> casters;
  for (const RenderItem& it : items) {
    const MeshRenderer* mr = it.renderer;
    if (!mr->castShadows || !view.camera->ShowsLayer(mr->gameObject().layer)) continue;
    bool opaque = false;
    for (const MaterialPtr& m : mr->materials) opaque |= m && !m->transparent();
    if (opaque && frustum.Intersects(it.bounds)) casters.push_back(&it);
  }
  s.casters = BuildBatches(casters, eye, false);
  return s;
}

}  // namespace

FramePlan PlanFrame(int screenWidth, int screenHeight) {
  FramePlan plan;
  plan.sun = Light::main();
  std::vector<RenderItem> items = Gather();
  std::vector<Camera*> cameras = Camera::allCameras();
  // Cameras asked for one picture draw too, in their depth order.
  for (Camera* c : Camera::TakeRenderRequests())
    if (std::find(cameras.begin(), cameras.end(), c) == cameras.end()) cameras.push_back(c);
  for (Camera* c : cameras) {
    Rect r = c->pixelRect();
    if (r.width > 0 && r.height > 0) plan.cameras.push_back(PlanCamera(*c, items, screenWidth, screenHeight));
  }
  std::stable_sort(plan.cameras.begin(), plan.cameras.end(),
                   [](const CameraPass& a, const CameraPass& b) { return a.camera->depth < b.camera->depth; });
  if (plan.sun) {
    // The shadow map covers the screen's main view; render-texture cameras reuse it.
    for (const CameraPass& p : plan.cameras)
      if (!p.camera->targetTexture) {
        plan.shadow = PlanShadows(*plan.sun, p, items);
        break;
      }
  }
  return plan;
}

}  // namespace kestrova
