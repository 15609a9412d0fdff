#pragma once
// What a frame would draw, worked out once for every backend: the cameras in order, for each
// the renderers that pass its layer mask and its view frustum, grouped into batches of the same
// mesh and material (one instanced draw each), opaque front to back, transparent back to front;
// and the shadow casters for the sun when the quality allows shadows.

#include <vector>

#include "platform/rendering/camera.h"
#include "platform/rendering/light.h"
#include "platform/rendering/mesh_renderer.h"
#include "platform/rendering/render_settings.h"

namespace kestrova {

struct DrawBatch {
  MeshPtr mesh;
  const Material* material = nullptr;
  std::vector<Matrix4x4> models;  // one per instance
  bool receiveShadows = true;
};

struct Frustum {
  Plane planes[6];
  Vector3 absNormals[6];  // the planes' normals, each component made positive (box reach)
  static Frustum FromMatrix(const Matrix4x4& viewProjection);
  bool Intersects(const Bounds& box) const;
};

struct CameraPass {
  Camera* camera = nullptr;
  Matrix4x4 view, projection;
  Vector3 position;
  Rect viewport;  // pixels of the target
  std::vector<DrawBatch> opaque, transparent;
  int visibleRenderers = 0, culledRenderers = 0;
};

struct ShadowPass {
  bool enabled = false;
  bool soft = false;
  Matrix4x4 lightViewProjection;
  int resolution = 1024;  // pixels a side
  std::vector<DrawBatch> casters;
};

struct FramePlan {
  std::vector<CameraPass> cameras;
  ShadowPass shadow;  // fitted to the first screen camera
  Light* sun = nullptr;
};

// A renderer as the frame sees it: its matrix and world box, worked out once for every pass.
struct RenderItem {
  const MeshRenderer* renderer;
  const Matrix4x4* model;  // the renderer's own, valid until its transforms change
  Bounds bounds;
  int layer = 0;             // its object's
  bool castsShadow = false;  // casts and has an opaque material
};

// Builds the plan for every enabled camera plus the cameras asked to Render() once, into
// `plan`, reusing the storage of the plan it held: a renderer planning every frame into the
// same plan allocates nothing once the scene has settled.
void PlanFrame(FramePlan& plan, int screenWidth, int screenHeight);
FramePlan PlanFrame(int screenWidth, int screenHeight);
// Groups renderers into batches (the cameras' passes and the shadow pass), reusing the
// batches `out` held.
void BuildBatches(const std::vector<const RenderItem*>& items, Vector3 eye, bool transparent,
                  std::vector<DrawBatch>& out);

}  // namespace kestrova
