#include "platform/rendering/render_queue.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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
  for (int i = 0; i < 6; ++i) {
    const Vector3 n = f.planes[i].normal;
    f.absNormals[i] = {std::fabs(n.x), std::fabs(n.y), std::fabs(n.z)};
  }
  return f;
}

bool Frustum::Intersects(const Bounds& box) const {
  for (int i = 0; i < 6; ++i) {
    const Plane& p = planes[i];
    const Vector3 a = absNormals[i];
    const float reach = a.x * box.extents.x + a.y * box.extents.y + a.z * box.extents.z;
    if (p.GetDistanceToPoint(box.center) + reach < 0) return false;
  }
  return true;
}

namespace {

// Working lists of the planner, kept between frames so that a settled scene plans without
// allocating. Planning runs on the thread that draws; each thread has its own.
struct Scratch {
  struct Item {
    const MeshPtr* mesh;
    const Material* material;
    bool receive;
    float distance;
    const Matrix4x4* model;
  };
  struct Group {
    std::size_t begin, end;  // its run in `order`
    float nearest;
  };
  std::vector<RenderItem> gathered;
  std::vector<Camera*> cameras;
  std::vector<const RenderItem*> visible;
  std::vector<Item> items;
  std::vector<std::uint32_t> order;
  std::vector<Group> groups;  // runs of `order` that make one batch each
  std::vector<std::uint32_t> bySize;
  // The opaque batches' look-up: mesh, material and shadow flag to the batch, per call.
  struct KeySlot {
    std::uint64_t stamp = 0;
    std::uint32_t first = 0;  // the item that opened the batch
    std::uint32_t batch = 0;
  };
  std::vector<KeySlot> keySlots;
  std::uint64_t keyStamp = 0;
  std::vector<std::uint32_t> batchOf;
  std::vector<std::vector<Matrix4x4>> lists;
  std::vector<DrawBatch> spare;  // batches not needed this frame, with their storage
};

Scratch& Work() {
  thread_local Scratch scratch;
  return scratch;
}

// Sets the number of batches, parking the extra ones (and their instance lists) for later.
void ResizeBatches(std::vector<DrawBatch>& batches, std::size_t n, std::vector<DrawBatch>& spare) {
  while (batches.size() > n) {
    spare.push_back(std::move(batches.back()));
    batches.pop_back();
    spare.back().mesh.reset();  // a parked batch must not keep a mesh alive
  }
  while (batches.size() < n) {
    if (spare.empty()) {
      batches.emplace_back();
    } else {
      batches.push_back(std::move(spare.back()));
      spare.pop_back();
    }
  }
}

// A stable insertion sort: the lists it orders (cameras, passes) are a handful long, and
// std::stable_sort would allocate a buffer on every call.
template <typename T, typename Before>
void SmallStableSort(std::vector<T>& v, Before before) {
  for (std::size_t i = 1; i < v.size(); ++i)
    for (std::size_t j = i; j > 0 && before(v[j], v[j - 1]); --j) std::swap(v[j], v[j - 1]);
}

bool SameBatch(const Scratch::Item& a, const Scratch::Item& b) {
  return a.mesh->get() == b.mesh->get() && a.material == b.material && a.receive == b.receive;
}

// Turns the runs of `order` into the batches, in run order. The largest instance lists go to
// the largest runs, so that once a scene has settled the lists stop growing even while the
// batches change places from frame to frame.
void Emit(Scratch& w, std::vector<DrawBatch>& out) {
  const std::vector<Scratch::Group>& runs = w.groups;
  ResizeBatches(out, runs.size(), w.spare);
  std::vector<std::vector<Matrix4x4>>& lists = w.lists;
  lists.clear();
  for (DrawBatch& b : out) lists.push_back(std::move(b.models));
  std::sort(lists.begin(), lists.end(), [](const auto& a, const auto& b) { return a.capacity() > b.capacity(); });
  std::vector<std::uint32_t>& bySize = w.bySize;
  bySize.resize(runs.size());
  for (std::size_t i = 0; i < bySize.size(); ++i) bySize[i] = static_cast<std::uint32_t>(i);
  std::sort(bySize.begin(), bySize.end(), [&](std::uint32_t a, std::uint32_t b) {
    std::size_t sa = runs[a].end - runs[a].begin, sb = runs[b].end - runs[b].begin;
    return sa != sb ? sa > sb : a < b;
  });
  for (std::size_t k = 0; k < bySize.size(); ++k) out[bySize[k]].models = std::move(lists[k]);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    DrawBatch& b = out[i];
    const Scratch::Item& first = w.items[w.order[runs[i].begin]];
    if (b.mesh != *first.mesh) b.mesh = *first.mesh;
    b.material = first.material;
    b.receiveShadows = first.receive;
    b.models.clear();
    for (std::size_t k = runs[i].begin; k < runs[i].end; ++k) b.models.push_back(*w.items[w.order[k]].model);
  }
}

}  // namespace

void BuildBatches(const std::vector<const RenderItem*>& renderers, Vector3 eye, bool transparent,
                  std::vector<DrawBatch>& out) {
  Scratch& w = Work();
  std::vector<Scratch::Item>& items = w.items;
  items.clear();
  for (const RenderItem* ri : renderers) {
    const MeshRenderer* r = ri->renderer;
    Vector3 at{ri->model->m[3][0], ri->model->m[3][1], ri->model->m[3][2]};
    float d = (at - eye).sqrMagnitude();
    for (const MaterialPtr& m : r->materials)
      if (m && m->transparent() == transparent) items.push_back({&r->mesh, m.get(), r->receiveShadows, d, ri->model});
  }
  std::vector<std::uint32_t>& order = w.order;
  order.resize(items.size());
  std::vector<Scratch::Group>& runs = w.groups;
  runs.clear();
  if (transparent) {
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
    // Ties fall back on the renderers' order, as a stable sort would, without its buffer.
    // Blending needs far-to-near order; neighbours that share a mesh and material still merge.
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
      return items[a].distance != items[b].distance ? items[a].distance > items[b].distance : a < b;
    });
    for (std::size_t k = 0; k < order.size(); ++k) {
      if (k == 0 || !SameBatch(items[order[k]], items[order[k - 1]])) runs.push_back({k, k, 0});
      runs.back().end = k + 1;
    }
    Emit(w, out);
    return;
  }
  // Opaque: one batch per mesh, material and shadow flag, nearest batch first so that the
  // depth test rejects hidden fragments early; batches as near as each other keep the order in
  // which their first renderer came. Each item's batch is looked up (batches numbered as they
  // first appear), then the items are laid out batch by batch: no sort of the items.
  std::vector<std::uint32_t>& batchOf = w.batchOf;
  batchOf.resize(items.size());
  std::size_t size = 64;
  while (size < items.size() * 2) size *= 2;
  if (w.keySlots.size() < size) w.keySlots.assign(size, {});
  ++w.keyStamp;
  const std::size_t mask = w.keySlots.size() - 1;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Scratch::Item& it = items[i];
    std::size_t h = (reinterpret_cast<std::uintptr_t>(it.mesh->get()) * 31 +
                     reinterpret_cast<std::uintptr_t>(it.material) * 17 + (it.receive ? 1 : 0)) >>
                    4;
    std::size_t slot = h & mask;
    for (;; slot = (slot + 1) & mask) {
      Scratch::KeySlot& k = w.keySlots[slot];
      if (k.stamp != w.keyStamp) {
        k = {w.keyStamp, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(runs.size())};
        runs.push_back({0, 0, it.distance});
        break;
      }
      if (SameBatch(items[k.first], it)) break;
    }
    const std::uint32_t b = w.keySlots[slot].batch;
    batchOf[i] = b;
    ++runs[b].end;  // counts for now
    runs[b].nearest = std::min(runs[b].nearest, it.distance);
  }
  std::size_t at = 0;
  for (Scratch::Group& g : runs) {
    g.begin = at;
    at += g.end;
    g.end = g.begin;
  }
  for (std::size_t i = 0; i < items.size(); ++i) order[runs[batchOf[i]].end++] = static_cast<std::uint32_t>(i);
  std::sort(runs.begin(), runs.end(), [&](const Scratch::Group& a, const Scratch::Group& b) {
    return a.nearest != b.nearest ? a.nearest < b.nearest : order[a.begin] < order[b.begin];
  });
  Emit(w, out);
}

namespace {

// The transforms' chain hashes of this frame, each worked out once: scenery pieces share
// their parents, so most renderers cost one link and one look-up.
class ChainMemo {
 public:
  void Start(std::size_t transforms) {
    std::size_t size = 64;
    while (size < transforms * 2) size *= 2;
    if (slots_.size() < size) slots_.assign(size, {});
    ++stamp_;
    filled_ = 0;
  }
  std::uint64_t Hash(const Transform* t) {
    if (!t) return Transform::kChainRoot;
    // Kept at most half full, so that probing stays short and always ends on a free slot.
    if (filled_ * 2 >= slots_.size()) return Transform::ChainHash(t);
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = (reinterpret_cast<std::uintptr_t>(t) >> 4) & mask;
    while (slots_[i].stamp == stamp_) {
      if (slots_[i].transform == t) return slots_[i].hash;
      i = (i + 1) & mask;
    }
    const std::uint64_t h = Transform::ChainLink(Hash(t->parent()), *t);
    // The parents may have taken this slot meanwhile: place it on the next free one.
    while (slots_[i].stamp == stamp_) i = (i + 1) & mask;
    if (filled_ * 2 < slots_.size()) {
      slots_[i] = {t, stamp_, h};
      ++filled_;
    }
    return h;
  }

 private:
  struct Slot {
    const Transform* transform = nullptr;
    std::uint64_t stamp = 0;
    std::uint64_t hash = 0;
  };
  std::vector<Slot> slots_;
  std::uint64_t stamp_ = 0;
  std::size_t filled_ = 0;
};

void Gather(std::vector<RenderItem>& items) {
  thread_local ChainMemo memo;
  const std::vector<MeshRenderer*>& renderers = MeshRenderer::active();
  // Renderers and their parents; deeper trees just probe a little longer.
  memo.Start(renderers.size() * 2);
  items.clear();
  for (const MeshRenderer* r : renderers) {
    if (r->materials.empty() || !r->mesh) continue;
    Bounds box;
    const Matrix4x4* m = r->DrawnWorldMatrix(memo.Hash(&r->transform()), box);
    if (!m) continue;
    bool opaque = false;
    for (const MaterialPtr& mat : r->materials) opaque |= mat && !mat->transparent();
    items.push_back({r, m, box, r->gameObject().layer, r->castShadows && opaque});
  }
}

void PlanCamera(CameraPass& pass, Camera& cam, const std::vector<RenderItem>& items, int screenWidth,
                int screenHeight) {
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
  std::vector<const RenderItem*>& visible = Work().visible;
  visible.clear();
  pass.culledRenderers = 0;
  for (const RenderItem& it : items) {
    if (!cam.ShowsLayer(it.layer)) continue;
    if (frustum.Intersects(it.bounds))
      visible.push_back(&it);
    else
      ++pass.culledRenderers;
  }
  pass.visibleRenderers = static_cast<int>(visible.size());
  BuildBatches(visible, pass.position, false, pass.opaque);
  BuildBatches(visible, pass.position, true, pass.transparent);
}

int ShadowMapSize(ShadowResolution r) {
  switch (r) {
    case ShadowResolution::Low: return 1024;
    case ShadowResolution::Medium: return 2048;
    case ShadowResolution::High: return 2048;
  }
  return 1024;
}

// No shadows this frame: the pass as a fresh one, its batches parked.
void ClearShadows(ShadowPass& s) {
  std::vector<DrawBatch> casters = std::move(s.casters);
  ResizeBatches(casters, 0, Work().spare);
  s = ShadowPass{};
  s.casters = std::move(casters);
}

void PlanShadows(ShadowPass& s, const Light& sun, const CameraPass& view, const std::vector<RenderItem>& items) {
  ShadowQuality q = QualitySettings::shadows();
  if (q == ShadowQuality::Disable || sun.shadows == LightShadows::None) {
    ClearShadows(s);
    return;
  }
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
  std::vector<const RenderItem*>& casters = Work().visible;
  casters.clear();
  for (const RenderItem& it : items) {
    if (it.castsShadow && view.camera->ShowsLayer(it.layer) && frustum.Intersects(it.bounds)) casters.push_back(&it);
  }
  BuildBatches(casters, eye, false, s.casters);
}

}  // namespace

void PlanFrame(FramePlan& plan, int screenWidth, int screenHeight) {
  Scratch& w = Work();
  plan.sun = Light::main();
  Gather(w.gathered);
  std::vector<Camera*>& cameras = w.cameras;
  cameras.assign(Camera::enabledCameras().begin(), Camera::enabledCameras().end());
  SmallStableSort(cameras, [](Camera* a, Camera* b) { return a->depth < b->depth; });
  // Cameras asked for one picture draw too, in their depth order.
  for (Camera* c : Camera::TakeRenderRequests())
    if (std::find(cameras.begin(), cameras.end(), c) == cameras.end()) cameras.push_back(c);
  std::size_t n = 0;
  for (Camera* c : cameras) {
    Rect r = c->pixelRect();
    if (!(r.width > 0 && r.height > 0)) continue;
    if (n == plan.cameras.size()) plan.cameras.emplace_back();
    PlanCamera(plan.cameras[n++], *c, w.gathered, screenWidth, screenHeight);
  }
  plan.cameras.resize(n);
  SmallStableSort(plan.cameras,
                  [](const CameraPass& a, const CameraPass& b) { return a.camera->depth < b.camera->depth; });
  bool shadowPlanned = false;
  if (plan.sun) {
    // The shadow map covers the screen's main view; render-texture cameras reuse it.
    for (const CameraPass& p : plan.cameras)
      if (!p.camera->targetTexture) {
        PlanShadows(plan.shadow, *plan.sun, p, w.gathered);
        shadowPlanned = true;
        break;
      }
  }
  if (!shadowPlanned) ClearShadows(plan.shadow);
}

FramePlan PlanFrame(int screenWidth, int screenHeight) {
  FramePlan plan;
  PlanFrame(plan, screenWidth, screenHeight);
  return plan;
}

}  // namespace kestrova
