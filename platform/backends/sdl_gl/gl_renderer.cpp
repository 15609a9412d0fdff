/*
 * Turns a frame plan into OpenGL calls: refresh the environment and shadow maps, clear the
 * targets, draw the cameras, resolve the samples into the window and let the interface and overlay
 * draw on top. The order matters, because cameras sample the maps made before them, and
 * ScreenTarget has to run before RenderCamera, which reads msaaSamples_ to choose its framebuffer.
 * Culling, winding and depth writes are GL state shared between the passes, so a pass that changes
 * them puts them back for the next one.
 */
#include "platform/backends/sdl_gl/gl_renderer.h"

#include <algorithm>
#include <cstring>

#include "platform/backends/sdl_gl/gl_shaders.h"
#include "platform/backends/sdl_gl/sdl_window.h"
#include "platform/log.h"

namespace kestrova {

GlRenderer::GlRenderer(SdlWindow& window)
    : window_(window),
      resources_(std::make_unique<GlResources>()),
      scene_("scene", shaders::kSceneVertex, shaders::kSceneFragment),
      sceneDissolve_("scene dissolve", shaders::kSceneVertex, shaders::SceneFragmentWithDissolve()),
      depth_("depth", shaders::kDepthVertex, shaders::kDepthFragment),
      sky_("sky", shaders::kSkyVertex, shaders::kSkyFragment),
      environment_(std::make_unique<GlEnvironment>()) {
  // A core profile refuses to draw without a bound vertex array, even when the shader reads no
  // attributes. This empty one serves the sky and the environment faces, whose corners come from
  // gl_VertexID.
  glGenVertexArrays(1, &skyVao_);
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const char* device = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  Log::Info(std::string("OpenGL ") + (version ? version : "?") + " on " + (device ? device : "?"));
}

GlRenderer::~GlRenderer() {
  // environment_ deletes its own GL objects after this body, as a member, so the context has to
  // stay current until the whole object is gone.
  ReleaseMultisample();
  if (reflectionFramebuffer_) glDeleteFramebuffers(1, &reflectionFramebuffer_);
  if (reflectionColor_) glDeleteTextures(1, &reflectionColor_);
  if (reflectionDepth_) glDeleteRenderbuffers(1, &reflectionDepth_);
  glDeleteVertexArrays(1, &skyVao_);
  if (shadowMap_) glDeleteTextures(1, &shadowMap_);
  if (shadowFramebuffer_) glDeleteFramebuffers(1, &shadowFramebuffer_);
}

int GlRenderer::screenWidth() const { return window_.drawableWidth(); }
int GlRenderer::screenHeight() const { return window_.drawableHeight(); }

void GlRenderer::Present() { window_.Swap(); }

void GlRenderer::Render(const FramePlan& plan, RenderStats& stats) {
  resources_->Collect();
  // Without a sun the defaults stand: black light from straight above and no shadow strength,
  // which leaves ambient light, reflections and emission.
  Lighting light;
  if (plan.sun) {
    // The light travels along the transform's forward axis; the shaders want the direction back
    // towards it.
    light.towardsSun = -plan.sun->transform().forward().normalized();
    light.sun = plan.sun->color * plan.sun->intensity;
    light.shadowStrength = plan.sun->shadowStrength;
  }
  // Comes before the state below because a redraw turns culling off and changes the viewport.
  environment_->Update(RenderSettings::current(), light.towardsSun, light.sun, skyVao_);
  glEnable(GL_DEPTH_TEST);
  // Less-or-equal, not less: the sky lies at depth 1, the value the depth buffer is cleared to,
  // and a strict test would reject it everywhere.
  glDepthFunc(GL_LEQUAL);
  glFrontFace(GL_CW);  // meshes wind clockwise seen from the front
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  if (plan.shadow.enabled) RenderShadowMap(plan.shadow);

  // A fresh frame starts from black where no camera draws.
  const GLuint screen = ScreenTarget(QualitySettings::antiAliasing());
  // Without multisampling, screen is 0 and the window is just cleared twice. The scissor box
  // limits glClear and the depth mask blocks its depth part, so both are reset first.
  for (GLuint target : {GLuint{0}, screen}) {
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, screenWidth(), screenHeight());
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  for (const CameraPass& pass : plan.cameras) RenderCamera(pass, plan, light, stats);

  if (screen != 0) {
    // The samples resolve into the window's picture; the interface is drawn over it sharp.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, screen);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    // A multisample resolve needs source and destination rectangles of equal size, hence the same
    // numbers twice. Depth is not copied, as what follows draws without a depth test.
    glBlitFramebuffer(0, 0, screenWidth(), screenHeight(), 0, 0, screenWidth(), screenHeight(), GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, screenWidth(), screenHeight());
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  // With depth testing off, call order decides what lies on top: the overlay covers the interface,
  // and both cover the scene. An unset drawer is skipped.
  if (interface_) stats.uiDrawCalls += interface_(screenWidth(), screenHeight());
  if (overlay_) stats.otherDrawCalls += overlay_(screenWidth(), screenHeight());
  glBindVertexArray(0);
}

void GlRenderer::RenderShadowMap(const ShadowPass& shadow) {
  // The map is made anew just when the resolution changes; shadowSize_ starts at 0, so the first
  // shadow pass allocates it. The framebuffer object is kept and gets the new texture attached.
  if (shadowSize_ != shadow.resolution) {
    if (shadowMap_) glDeleteTextures(1, &shadowMap_);
    if (!shadowFramebuffer_) glGenFramebuffers(1, &shadowFramebuffer_);
    glGenTextures(1, &shadowMap_);
    glBindTexture(GL_TEXTURE_2D, shadowMap_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadow.resolution, shadow.resolution, 0, GL_DEPTH_COMPONENT,
                 GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The shader reads this map through sampler2DShadow, which needs compare mode: a lookup
    // returns how far the reference depth passes the less-or-equal test (1 lit, 0 shadowed)
    // instead of the stored depth.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_, 0);
    // The framebuffer has no colour attachment, so drawing and reading colour must be switched off
    // for it to be complete. Both settings belong to the framebuffer object and need setting once.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    shadowSize_ = shadow.resolution;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_);
  glViewport(0, 0, shadowSize_, shadowSize_);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depths away from the light, more on steep slopes, so that lit surfaces do
  // not shadow themselves. The scene shader subtracts a further small bias when it compares.
  glPolygonOffset(2.0f, 4.0f);
  glDisable(GL_CULL_FACE);  // thin parts (wheels, walls) cast from both sides
  depth_.Use();
  depth_.Set("uLightViewProjection", shadow.lightViewProjection);
  for (const DrawBatch& b : shadow.casters) {
    const GpuMesh& m = resources_->Mesh(b.mesh);
    glBindVertexArray(m.vao);
    // The matrices go up as one contiguous run of floats starting at the first, so a batch must
    // hold at least one instance: front() on an empty vector is undefined.
    resources_->UploadInstances(b.models.front().data(), static_cast<int>(b.models.size()));
    glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(b.models.size()));
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glEnable(GL_CULL_FACE);
}

void GlRenderer::RenderCamera(const CameraPass& pass, const FramePlan& plan, const Lighting& light,
                              RenderStats& stats) {
  const Camera& cam = *pass.camera;
  const bool mirrored = RenderSettings::current().floorReflection && !cam.targetTexture;
  // Runs before this camera's target is bound, since it binds its own framebuffer and sets its own
  // viewport. Cameras that draw into a texture get no floor reflection.
  if (mirrored) RenderFloorReflection(pass, plan, light, msaaSamples_ > 1 ? msaaFramebuffer_ : 0);
  if (cam.targetTexture)
    glBindFramebuffer(GL_FRAMEBUFFER, resources_->Target(cam.targetTexture).framebuffer);
  else
    glBindFramebuffer(GL_FRAMEBUFFER, msaaSamples_ > 1 ? msaaFramebuffer_ : 0);
  GLint x = static_cast<GLint>(pass.viewport.x), y = static_cast<GLint>(pass.viewport.y);
  GLsizei w = static_cast<GLsizei>(pass.viewport.width), h = static_cast<GLsizei>(pass.viewport.height);
  glViewport(x, y, w, h);
  // glClear ignores the viewport but obeys the scissor box. With two cameras side by side, the one
  // at x = 640 with width 640 thus clears its own half and leaves the other's picture alone.
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, w, h);
  glDepthMask(GL_TRUE);
  switch (cam.clearFlags) {
    case CameraClearFlags::Skybox:
      // The sky is drawn after the opaque scene, where nothing stands in front of it: its
      // clouds then cost only the pixels that show them.
      glClear(GL_DEPTH_BUFFER_BIT);
      // Counts the sky's draw here, though DrawSky runs further down, after the opaque batches.
      ++stats.otherDrawCalls;
      break;
    case CameraClearFlags::SolidColor:
      glClearColor(cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b, cam.backgroundColor.a);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    // Keeps the colours already there, so this camera's objects appear in front of whatever an
    // earlier camera drew.
    case CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
    case CameraClearFlags::Nothing: break;
  }

  SetSceneUniforms(pass, plan, light);
  // The unit numbers must match the sampler values in SetSceneUniforms: 1 shadow map, 2
  // environment, 3 floor reflection. Unit 0 is made active last because DrawBatches binds each
  // material's texture to the active unit.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, plan.shadow.enabled ? shadowMap_ : 0);
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_CUBE_MAP, environment_->texture());
  glActiveTexture(GL_TEXTURE3);
  glBindTexture(GL_TEXTURE_2D, mirrored ? reflectionColor_ : 0);
  glActiveTexture(GL_TEXTURE0);

  glDisable(GL_BLEND);
  DrawBatches(pass.opaque, false, plan.shadow);
  if (cam.clearFlags == CameraClearFlags::Skybox) DrawSky(pass, light);
  glEnable(GL_BLEND);
  // Blended surfaces still test against the opaque depth but do not write their own, so one pane
  // does not hide another drawn later. They follow the sky so that it shows through them. Depth
  // writes must come back on afterwards, or the next depth clear would do nothing.
  glDepthMask(GL_FALSE);
  DrawBatches(pass.transparent, true, plan.shadow);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
}

void GlRenderer::SetSceneUniforms(const CameraPass& pass, const FramePlan& plan, const Lighting& light,
                                  const Matrix4x4* mirror) {
  const RenderSettings& rs = RenderSettings::current();
  // Uniform values belong to a program, and DrawBatches may switch between these two within one
  // pass, so both need the camera's values.
  for (GlProgram* program : {&scene_, &sceneDissolve_}) {
    GlProgram& p = *program;
    p.Use();
    const Matrix4x4 world = mirror ? *mirror : Matrix4x4::identity();
    p.Set("uViewProjection", pass.projection * pass.view * world);
    // The vertex shader hands on world positions before mirroring, so the eye is mirrored instead,
    // which gives the same angles and distances. With the floor at 0, an eye at height 3 is placed
    // at -3.
    p.Set("uEye", world.MultiplyPoint3x4(pass.position));
    // Only the mirrored pass clips (the clip plane is on then); elsewhere nothing is below this.
    p.Set("uClipHeight", mirror ? rs.floorHeight + 0.002f : -1e30f);
    p.Set("uReflectionMap", 3);
    p.Set("uViewport", Color{pass.viewport.x, pass.viewport.y, pass.viewport.width, pass.viewport.height});
    p.Set("uSunDirection", light.towardsSun);
    p.Set("uSunColor", light.sun);
    p.Set("uAmbient", rs.ambientLight);
    // The shader's fog codes: 0 none, 1 linear, 2 exponential for the other modes.
    p.Set("uFog", rs.fog ? (rs.fogMode == FogMode::Linear ? 1 : 2) : 0);
    p.Set("uFogColor", rs.fogColor);
    p.Set("uFogParams", Vector3{rs.fogStartDistance, rs.fogEndDistance, rs.fogDensity});
    p.Set("uLightViewProjection", plan.shadow.lightViewProjection);
    p.Set("uShadowStrength", light.shadowStrength);
    // The step between neighbouring shadow texels for soft filtering, 1/2048 for a 2048 map; the
    // test avoids dividing by zero when there is no map.
    p.Set("uShadowTexel", plan.shadow.resolution > 0 ? 1.0f / plan.shadow.resolution : 0.0f);
    p.Set("uTexture", 0);
    p.Set("uShadowMap", 1);
    p.Set("uEnvironment", 2);
    p.Set("uEnvironmentLevels", environment_->levels());
  }
}

void GlRenderer::DrawBatches(const std::vector<DrawBatch>& batches, bool blended, const ShadowPass& shadow) {
  // Null makes the first batch select its program. After that, programs change only when a batch
  // needs the other one, and Set relies on the right one being in use.
  const GlProgram* current = nullptr;
  for (const DrawBatch& b : batches) {
    const Material& mat = *b.material;
    GlProgram& scene = mat.HasFloat("_DissolveAmount") ? sceneDissolve_ : scene_;
    if (&scene != current) {
      scene.Use();
      current = &scene;
    }
    if (blended) {
      // Additive keeps the background in full and adds the surface's colour scaled by alpha; the
      // other mode fades the background by the same alpha.
      if (mat.blend == BlendMode::Additive)
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      else
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    if (mat.doubleSided)
      glDisable(GL_CULL_FACE);
    else
      glEnable(GL_CULL_FACE);
    scene.Set("uColor", mat.color);
    scene.Set("uEmission", mat.emission);
    // A material without _Glow gets 1, which leaves its emission unchanged.
    scene.Set("uGlow", mat.GetFloat("_Glow", 1.0f));
    scene.Set("uSmoothness", mat.smoothness);
    scene.Set("uMetallic", mat.metallic);
    scene.Set("uReflection", RenderSettings::current().floorReflection ? mat.GetFloat("_Reflection") : 0.0f);
    scene.Set("uHasTexture", mat.mainTexture ? 1 : 0);
    scene.Set("uDissolveAmount", mat.GetFloat("_DissolveAmount"));
    scene.Set("uWaves", mat.GetFloat("_Waves"));
    scene.Set("uWaveTime", mat.GetFloat("_WaveTime"));
    // Matches the shader's codes: 2 averages nine lookups, 1 takes a single one, and 0 skips the
    // map for batches that receive no shadows.
    scene.Set("uShadows", shadow.enabled && b.receiveShadows ? (shadow.soft ? 2 : 1) : 0);
    glBindTexture(GL_TEXTURE_2D, resources_->Texture(mat.mainTexture));
    const GpuMesh& m = resources_->Mesh(b.mesh);
    glBindVertexArray(m.vao);
    resources_->UploadInstances(b.models.front().data(), static_cast<int>(b.models.size()));
    glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(b.models.size()));
  }
  // The last batch may have been double-sided and left culling off.
  glEnable(GL_CULL_FACE);
}

void GlRenderer::DrawSky(const CameraPass& pass, const Lighting& light) {
  const RenderSettings& rs = RenderSettings::current();
  // At the far plane (depth 1): it passes the depth test only where nothing was drawn.
  glDisable(GL_CULL_FACE);
  // The sky need not write depth: its value equals the cleared one, and the blended surfaces drawn
  // next still test against the scene.
  glDepthMask(GL_FALSE);
  sky_.Use();
  sky_.Set("uInverseViewProjection", (pass.projection * pass.view).inverse());
  sky_.Set("uEye", pass.position);
  SetSkyUniforms(sky_, rs, light.towardsSun, light.sun);
  glBindVertexArray(skyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
}

void GlRenderer::RenderFloorReflection(const CameraPass& pass, const FramePlan& plan, const Lighting& light,
                                       GLuint screen) {
  // Half the view's size each way, a quarter of the pixels: 1280 by 720 gives 640 by 360. The
  // minimum of 1 keeps the texture valid for a tiny viewport.
  const int w = std::max(1, static_cast<int>(pass.viewport.width) / 2);
  const int h = std::max(1, static_cast<int>(pass.viewport.height) / 2);
  if (!reflectionFramebuffer_ || w != reflectionWidth_ || h != reflectionHeight_) {
    if (!reflectionFramebuffer_) glGenFramebuffers(1, &reflectionFramebuffer_);
    if (reflectionColor_) glDeleteTextures(1, &reflectionColor_);
    if (reflectionDepth_) glDeleteRenderbuffers(1, &reflectionDepth_);
    glGenTextures(1, &reflectionColor_);
    glBindTexture(GL_TEXTURE_2D, reflectionColor_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenRenderbuffers(1, &reflectionDepth_);
    glBindRenderbuffer(GL_RENDERBUFFER, reflectionDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, reflectionFramebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, reflectionColor_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, reflectionDepth_);
    reflectionWidth_ = w;
    reflectionHeight_ = h;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, reflectionFramebuffer_);
  glViewport(0, 0, w, h);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  // The floor shader adds this picture to its own colour, so black, where nothing was drawn, adds
  // nothing.
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Mirrored in y = height: the image turns its faces, and nothing under the floor is drawn.
  const float y = RenderSettings::current().floorHeight;
  // Maps y to 2 * height - y: with the floor at 1, a point at 3 lands at -1, as far below the
  // floor as it was above.
  const Matrix4x4 mirror = Matrix4x4::TRS({0, 2 * y, 0}, Quaternion::identity(), {1, -1, 1});
  SetSceneUniforms(pass, plan, light, &mirror);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, plan.shadow.enabled ? shadowMap_ : 0);
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_CUBE_MAP, environment_->texture());
  glActiveTexture(GL_TEXTURE3);
  // Detaches the reflection texture from its sampling unit while it is being drawn into; reading
  // and writing one texture in the same draw is undefined.
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_CLIP_DISTANCE0);
  // A mirror reverses the winding, so front faces now run counter-clockwise. Flipping this instead
  // of the culled side leaves DrawBatches free to switch culling for double-sided materials.
  glFrontFace(GL_CCW);
  glDisable(GL_BLEND);
  DrawBatches(pass.opaque, false, plan.shadow);
  glFrontFace(GL_CW);
  glDisable(GL_CLIP_DISTANCE0);
  glBindFramebuffer(GL_FRAMEBUFFER, screen);
}

GLuint GlRenderer::ScreenTarget(int samples) {
  GLint most = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &most);
  // Clamped before the comparison below, so asking for 8 samples on a device that offers 4 matches
  // the stored 4 and does not rebuild the buffers each frame.
  samples = std::min(samples, static_cast<int>(most));
  if (samples <= 1) {
    // Resets msaaSamples_ to 0 too, which is how RenderCamera knows to draw straight into the
    // window.
    ReleaseMultisample();
    return 0;
  }
  const int w = screenWidth(), h = screenHeight();
  if (msaaFramebuffer_ && samples == msaaSamples_ && w == msaaWidth_ && h == msaaHeight_) return msaaFramebuffer_;
  ReleaseMultisample();
  glGenFramebuffers(1, &msaaFramebuffer_);
  glGenRenderbuffers(1, &msaaColor_);
  glGenRenderbuffers(1, &msaaDepth_);
  glBindRenderbuffer(GL_RENDERBUFFER, msaaColor_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
  glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, msaaFramebuffer_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    Log::Warning("Anti-aliasing is not available here; drawing without it");
    ReleaseMultisample();
    return 0;
  }
  // Recorded once the framebuffer has proved complete; after a failure the count stays 0 and the
  // cameras fall back to the window.
  msaaSamples_ = samples;
  msaaWidth_ = w;
  msaaHeight_ = h;
  return msaaFramebuffer_;
}

void GlRenderer::ReleaseMultisample() {
  if (msaaFramebuffer_) glDeleteFramebuffers(1, &msaaFramebuffer_);
  if (msaaColor_) glDeleteRenderbuffers(1, &msaaColor_);
  if (msaaDepth_) glDeleteRenderbuffers(1, &msaaDepth_);
  // Zero marks the buffers as absent, so a second call deletes nothing and ScreenTarget has to
  // build new ones.
  msaaFramebuffer_ = msaaColor_ = msaaDepth_ = 0;
  msaaSamples_ = msaaWidth_ = msaaHeight_ = 0;
}

Image GlRenderer::ReadScreen() {
  Image img;
  img.width = screenWidth();
  img.height = screenHeight();
  if (img.empty()) return {};
  std::vector<std::uint8_t> raw(static_cast<std::size_t>(img.width) * img.height * 4);
  // Reads the window's back buffer, where samples are already resolved and the interface drawn.
  // Call it after rendering and before Present, since a swap leaves the back buffer's content
  // undefined.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  // GL rows run bottom-up; files top-down.
  img.rgba.resize(raw.size());
  std::size_t row = static_cast<std::size_t>(img.width) * 4;
  // Output row 0 comes from the last row read, height - 1, and so on down.
  for (int y = 0; y < img.height; ++y) std::memcpy(&img.rgba[y * row], &raw[(img.height - 1 - y) * row], row);
  // Blending leaves arbitrary alpha in the window, so every fourth byte (3, 7, 11 and on) is set
  // opaque to keep the saved picture from looking see-through.
  for (std::size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  return img;
}

}  // namespace kestrova
