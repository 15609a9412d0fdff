/*
 * Runs one frame of drawing: Draw plans it, counts the planned batches, lets the backend's Render
 * draw and add its own counts, then publishes the statistics and serves the queued screenshots.
 * EndFrame presents the picture afterwards. The latest renderer constructed is the one Current()
 * returns.
 */
#include "platform/rendering/renderer.h"

#include "platform/input.h"
#include "platform/log.h"

namespace kestrova {

namespace {
Renderer* g_current = nullptr;
}  // namespace

Renderer::Renderer() { g_current = this; }

Renderer::~Renderer() {
  // A newer renderer may have taken the slot, and destroying an older one must not clear it.
  if (g_current == this) g_current = nullptr;
}

Renderer* Renderer::Current() { return g_current; }

int Renderer::screenWidth() const { return Input::screenWidth(); }
int Renderer::screenHeight() const { return Input::screenHeight(); }

void Renderer::Draw() {
  PlanFrame(plan_, screenWidth(), screenHeight());
  RenderStats s;
  s.cameras = static_cast<int>(plan_.cameras.size());
  // A batch of 10 models sharing a 12-triangle mesh adds 1 call, 10 instances and 120 triangles.
  auto count = [&s](const std::vector<DrawBatch>& batches, int& calls) {
    for (const DrawBatch& b : batches) {
      ++calls;
      s.instances += static_cast<int>(b.models.size());
      s.triangles += static_cast<long>(b.mesh->triangleCount()) * static_cast<long>(b.models.size());
    }
  };
  for (const CameraPass& p : plan_.cameras) {
    s.visibleRenderers += p.visibleRenderers;
    s.culledRenderers += p.culledRenderers;
    count(p.opaque, s.sceneDrawCalls);
    count(p.transparent, s.sceneDrawCalls);
  }
  // Casters also add to the instance and triangle totals, so a model that is both seen and casting
  // counts twice.
  if (plan_.shadow.enabled) count(plan_.shadow.casters, s.shadowDrawCalls);
  Render(plan_, s);
  // Summed only after Render, which may have added interface and other draws.
  s.drawCalls = s.sceneDrawCalls + s.shadowDrawCalls + s.uiDrawCalls + s.otherDrawCalls;
  for (const CameraPass& p : plan_.cameras)
    if (p.camera->targetTexture) p.camera->targetTexture->MarkRendered();
  stats_ = s;

  for (PendingShot& shot : shots_) {
    // Read after Render but before EndFrame presents, so the shot holds this frame.
    Image frame = ReadScreen();
    bool ok = false;
    if (frame.empty())
      Log::Warning("Screenshot not saved, this renderer draws no picture: " + shot.path);
    else
      ok = WritePng(shot.path, frame);
    if (ok) Log::Info("Screenshot saved: " + shot.path);
    if (shot.done) shot.done(ok);
  }
  shots_.clear();
}

void Renderer::EndFrame() { Present(); }

void Renderer::CaptureScreenshot(const std::string& path, std::function<void(bool)> done) {
  shots_.push_back({path, std::move(done)});
}

void HeadlessRenderer::Render(const FramePlan& plan, RenderStats& stats) { ++frames_; }

}  // namespace kestrova
