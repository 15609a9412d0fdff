#pragma once
// The OpenGL 3.3 drawing of the frame plan: the sun's shadow map (size and filtering from the
// quality settings), the environment map when the sky changes, each camera into the screen
// (multisampled when the quality asks for anti-aliasing) or its render texture with its sky or
// clear colour, instanced batches of opaque then blended surfaces with fog, then the interface
// and the developer overlays on the screen.

#include <functional>
#include <memory>

#include "platform/backends/sdl_gl/gl_environment.h"
#include "platform/backends/sdl_gl/gl_program.h"
#include "platform/backends/sdl_gl/gl_resources.h"
#include "platform/rendering.h"

namespace kestrova {

class SdlWindow;

class GlRenderer : public Renderer {
 public:
  // Draws into the window's GL context, which must be current on this thread.
  explicit GlRenderer(SdlWindow& window);
  ~GlRenderer() override;

  Image ReadScreen() override;
  GlResources& resources() { return *resources_; }

  // Draws over the scene into the screen; returns its draw calls.
  using LayerDrawer = std::function<int(int width, int height)>;
  void SetInterfaceDrawer(LayerDrawer drawer) { interface_ = std::move(drawer); }
  void SetOverlayDrawer(LayerDrawer drawer) { overlay_ = std::move(drawer); }

 protected:
  void Render(const FramePlan& plan, RenderStats& stats) override;
  int screenWidth() const override;
  int screenHeight() const override;
  void Present() override;

 private:
  struct Lighting {
    Vector3 towardsSun{0, 1, 0};
    Color sun = Color::black();
    float shadowStrength = 0;
  };
  void RenderShadowMap(const ShadowPass& shadow);
  void RenderCamera(const CameraPass& pass, const FramePlan& plan, const Lighting& light, RenderStats& stats);
  void DrawBatches(const std::vector<DrawBatch>& batches, bool blended, const ShadowPass& shadow);
  // The camera's uniforms, on both scene programs; a `mirror` moves the world before the view.
  void SetSceneUniforms(const CameraPass& pass, const FramePlan& plan, const Lighting& light,
                        const Matrix4x4* mirror = nullptr);
  // The opaque scene mirrored in the floor, into the reflection target the floor samples.
  void RenderFloorReflection(const CameraPass& pass, const FramePlan& plan, const Lighting& light, GLuint screen);
  void DrawSky(const CameraPass& pass, const Lighting& light);
  // The framebuffer the screen's cameras draw into: the multisampled one, or the window's.
  GLuint ScreenTarget(int samples);
  void ReleaseMultisample();

  SdlWindow& window_;
  std::unique_ptr<GlResources> resources_;
  GlProgram scene_, sceneDissolve_, depth_, sky_;
  GLuint skyVao_ = 0;
  GLuint shadowFramebuffer_ = 0, shadowMap_ = 0;
  int shadowSize_ = 0;
  std::unique_ptr<GlEnvironment> environment_;
  GLuint reflectionFramebuffer_ = 0, reflectionColor_ = 0, reflectionDepth_ = 0;
  int reflectionWidth_ = 0, reflectionHeight_ = 0;
  GLuint msaaFramebuffer_ = 0, msaaColor_ = 0, msaaDepth_ = 0;
  int msaaSamples_ = 0, msaaWidth_ = 0, msaaHeight_ = 0;
  std::vector<float> instanceScratch_;
  LayerDrawer interface_, overlay_;
};

}  // namespace kestrova
