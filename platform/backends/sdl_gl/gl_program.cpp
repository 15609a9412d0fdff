/*
 * Builds a GLSL program from two source strings and owns its GL handle. The handle is stored only
 * after a successful link, so zero means invalid; moves pass it on, and uniform locations are
 * cached per program. A GL context must be current for all but the cache hits.
 */
#include "platform/backends/sdl_gl/gl_program.h"

#include <vector>

#include "platform/log.h"

namespace kestrova {

namespace {
// Returns 0 on failure, a name GL never gives to a shader.
GLuint Compile(const char* name, GLenum type, const std::string& source) {
  GLuint s = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(static_cast<std::size_t>(len) + 1);
    glGetShaderInfoLog(s, len, nullptr, log.data());
    Log::Error(std::string("Shader ") + name + (type == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
               " did not compile: " + log.data());
    glDeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

GlProgram::GlProgram(const char* name, const std::string& vertex, const std::string& fragment) {
  GLuint vs = Compile(name, GL_VERTEX_SHADER, vertex);
  GLuint fs = Compile(name, GL_FRAGMENT_SHADER, fragment);
  // Both stages are compiled before this check, so errors in either are logged in one run.
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // Only marks the shaders for deletion; they go when the program they are attached to does.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    Log::Error(std::string("Shader ") + name + " did not link: " + log);
    glDeleteProgram(p);
    return;
  }
  id_ = p;
}

GlProgram::~GlProgram() {
  if (id_) glDeleteProgram(id_);
}

GlProgram& GlProgram::operator=(GlProgram&& o) noexcept {
  if (this != &o) {
    if (id_) glDeleteProgram(id_);
    id_ = o.id_;
    locations_ = std::move(o.locations_);
    // Leaves the source empty, so that its destructor does not delete the program now owned here.
    o.id_ = 0;
  }
  return *this;
}

GLint GlProgram::Location(const char* uniform) {
  auto it = locations_.find(uniform);
  if (it != locations_.end()) return it->second;
  GLint loc = glGetUniformLocation(id_, uniform);
  // A uniform the program lacks is cached too, as -1, which the glUniform calls ignore.
  locations_.emplace(uniform, loc);
  return loc;
}

}  // namespace kestrova
