#pragma once
// A linked GLSL program with its uniform locations looked up once by name.

#include <string>
#include <unordered_map>

#include "platform/backends/sdl_gl/gl.h"
#include "platform/math.h"

namespace kestrova {

class GlProgram {
 public:
  GlProgram() = default;
  // Compiles and links; on failure logs the compiler's text and stays invalid.
  GlProgram(const char* name, const std::string& vertex, const std::string& fragment);
  ~GlProgram();
  GlProgram(GlProgram&& o) noexcept { *this = std::move(o); }
  GlProgram& operator=(GlProgram&& o) noexcept;
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  bool valid() const { return id_ != 0; }
  void Use() const { glUseProgram(id_); }
  GLint Location(const char* uniform);
  void Set(const char* u, int v) { glUniform1i(Location(u), v); }
  void Set(const char* u, float v) { glUniform1f(Location(u), v); }
  void Set(const char* u, Vector2 v) { glUniform2f(Location(u), v.x, v.y); }
  void Set(const char* u, Vector3 v) { glUniform3f(Location(u), v.x, v.y, v.z); }
  void Set(const char* u, Color c) { glUniform4f(Location(u), c.r, c.g, c.b, c.a); }
  void Set(const char* u, const Matrix4x4& m) { glUniformMatrix4fv(Location(u), 1, GL_FALSE, m.data()); }

 private:
  GLuint id_ = 0;
  std::unordered_map<std::string, GLint> locations_;
};

}  // namespace kestrova
