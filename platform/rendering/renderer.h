#pragma once
// The drawing service. A backend derives from Renderer and draws the frame's plan; the
// headless backend only records what would have been drawn. Both count draw calls the same way
// (one per batch, per pass), so figures from headless runs match the window build's.

#include <functional>
#include <optional>
#include <string>

#include "platform/engine/engine.h"
#include "platform/rendering/image.h"
#include "platform/rendering/render_queue.h"

namespace kestrova {

struct RenderStats {
  int drawCalls = 0;       // every draw of the frame: shadows, scene, sky, interface
  int sceneDrawCalls = 0;  // batches of the cameras' passes
  int shadowDrawCalls = 0;
  int uiDrawCalls = 0;
  int otherDrawCalls = 0;  // skies and the like
  int cameras = 0;
  int visibleRenderers = 0;
  int culledRenderers = 0;
  int instances = 0;
  long triangles = 0;
};

class Renderer : public EngineSystem {
 public:
  Renderer();
  ~Renderer() override;

  // The renderer of the running game, or null (tests without one).
  static Renderer* Current();

  void Draw() final;
  void EndFrame() override;
  bool presents() const override { return true; }
  const RenderStats& stats() const { return stats_; }
  const FramePlan& lastPlan() const { return plan_; }

  // The last drawn frame of the screen; empty when this backend has no pictures.
  virtual Image ReadScreen() { return {}; }
  // Saves the frame being drawn once it is complete; `done` gets whether it was written.
  void CaptureScreenshot(const std::string& path, std::function<void(bool)> done = {});

 protected:
  // Draws the plan (and the interface, where the backend has one), adding its counts to stats.
  virtual void Render(const FramePlan& plan, RenderStats& stats) = 0;
  virtual int screenWidth() const;
  virtual int screenHeight() const;
  // Shows the finished frame (a window swaps its buffers).
  virtual void Present() {}

 private:
  struct PendingShot {
    std::string path;
    std::function<void(bool)> done;
  };
  RenderStats stats_;
  FramePlan plan_;
  std::vector<PendingShot> shots_;
};

// Records what would be drawn, for tests and headless runs.
class HeadlessRenderer : public Renderer {
 public:
  long framesRecorded() const { return frames_; }

 protected:
  void Render(const FramePlan& plan, RenderStats& stats) override;

 private:
  long frames_ = 0;
};

}  // namespace kestrova
