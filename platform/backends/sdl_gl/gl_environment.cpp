/*
 * Draws the sky or the showroom hall into the six faces of a small half-float cube map, then
 * rebuilds its mip levels so that rougher surfaces can read blurrier reflections. Update keeps a
 * copy of the inputs it last drew and returns at once while they stay equal. SetSkyUniforms also
 * feeds the sky seen behind the scene, which keeps reflections and background in agreement.
 */
#include "platform/backends/sdl_gl/gl_environment.h"

#include <cmath>

#include "platform/backends/sdl_gl/gl_shaders.h"

namespace kestrova {

// The program must already be in use, since glUniform calls write to the current program.
void SetSkyUniforms(GlProgram& program, const RenderSettings& look, Vector3 towardsSun, Color sun) {
  program.Set("uTop", look.skyTopColor);
  program.Set("uHorizon", look.skyHorizonColor);
  program.Set("uGround", look.skyGroundColor);
  program.Set("uSunDirection", towardsSun);
  program.Set("uSunColor", sun);
  program.Set("uClouds", look.skyClouds);
}

GlEnvironment::GlEnvironment() : program_("environment", shaders::kSkyVertex, shaders::kEnvironmentFragment) {
  glGenTextures(1, &cube_);
  glBindTexture(GL_TEXTURE_CUBE_MAP, cube_);
  for (int face = 0; face < 6; ++face)
    glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA16F, kSize, kSize, 0, GL_RGBA, GL_HALF_FLOAT,
                 nullptr);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  for (GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
    glTexParameteri(GL_TEXTURE_CUBE_MAP, wrap, GL_CLAMP_TO_EDGE);
  // Gives the smaller levels their storage now, so the mipmapped filter finds a complete texture
  // even before the first drawing.
  glGenerateMipmap(GL_TEXTURE_CUBE_MAP);
  glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
  glGenFramebuffers(1, &framebuffer_);
  // Filtering across the faces' edges, so blurred reflections show no seams.
  glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
}

GlEnvironment::~GlEnvironment() {
  glDeleteFramebuffers(1, &framebuffer_);
  glDeleteTextures(1, &cube_);
}

// The index of the 1x1 level: log2(64) = 6, which the scene shader multiplies by roughness.
float GlEnvironment::levels() const { return std::log2(static_cast<float>(kSize)); }

void GlEnvironment::Update(const RenderSettings& look, Vector3 towardsSun, Color sun, GLuint emptyVao) {
  const Key key{look.skyTopColor, look.skyHorizonColor, look.skyGroundColor, sun,
                look.skyClouds,   towardsSun,           look.environment};
  // valid_ forces the first drawing, whatever the key holds.
  if (valid_ && key == drawn_) return;
  drawn_ = key;
  valid_ = true;
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, kSize, kSize);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  program_.Use();
  program_.Set("uSize", static_cast<float>(kSize));
  program_.Set("uShowroom", look.environment == EnvironmentKind::Showroom ? 1 : 0);
  SetSkyUniforms(program_, look, towardsSun, sun);
  glBindVertexArray(emptyVao);
  for (int face = 0; face < 6; ++face) {
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, cube_, 0);
    program_.Set("uFace", face);
    glDrawArrays(GL_TRIANGLES, 0, 3);
  }
  glBindTexture(GL_TEXTURE_CUBE_MAP, cube_);
  glGenerateMipmap(GL_TEXTURE_CUBE_MAP);
  glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Culling and the viewport stay as set above; GlRenderer::Render sets both again after this
  // call.
  glEnable(GL_DEPTH_TEST);
}

}  // namespace kestrova
