#pragma once
// The environment map the scene's glossy surfaces reflect: the sky (or the showroom's hall)
// drawn into a small cube map with mip levels for rough surfaces. It is drawn again only when
// the look it shows changes, never every frame.

#include "platform/backends/sdl_gl/gl_program.h"
#include "platform/rendering/render_settings.h"

namespace kestrova {

// The sky's colours, sun and clouds on a program that includes the sky's colour function.
void SetSkyUniforms(GlProgram& program, const RenderSettings& look, Vector3 towardsSun, Color sun);

class GlEnvironment {
 public:
  static constexpr int kSize = 64;  // texels a side of each face

  GlEnvironment();
  ~GlEnvironment();
  GlEnvironment(const GlEnvironment&) = delete;
  GlEnvironment& operator=(const GlEnvironment&) = delete;

  // Redraws the faces when the settings or the sun differ from the last drawing. Leaves the
  // draw framebuffer unbound.
  void Update(const RenderSettings& look, Vector3 towardsSun, Color sun, GLuint emptyVao);
  GLuint texture() const { return cube_; }
  float levels() const;

 private:
  struct Key {
    Color top, horizon, ground, sun;
    float clouds = -1;
    Vector3 towardsSun;
    EnvironmentKind kind = EnvironmentKind::Sky;
    bool operator==(const Key&) const = default;
  };
  GlProgram program_;
  GLuint cube_ = 0, framebuffer_ = 0;
  Key drawn_;
  bool valid_ = false;
};

}  // namespace kestrova
