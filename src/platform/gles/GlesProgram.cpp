/*
 * Turns a vertex and a fragment source into a linked program; each failure deletes the objects
 * made so far, returns 0 and puts the driver's log into the caller's string, which success leaves
 * untouched.
 */
#include "platform/gles/GlesProgram.h"

namespace plat {

namespace {
GLuint Compile(GLenum type, const char* source, std::string& error) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = GL_FALSE;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (ok) return s;
  char log[1024] = {};
  glGetShaderInfoLog(s, sizeof log, nullptr, log);
  error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
  glDeleteShader(s);
  return 0;
}
}  // namespace

GLuint LinkProgram(const char* vertex, const char* fragment, const char* name, std::string& error) {
  std::string why;
  const GLuint v = Compile(GL_VERTEX_SHADER, vertex, why);
  // Skipped when the vertex shader failed, so its log is the one reported.
  const GLuint f = v ? Compile(GL_FRAGMENT_SHADER, fragment, why) : 0;
  if (!v || !f) {
    if (v) glDeleteShader(v);
    error = std::string("the ") + name + " program does not compile: " + why;
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // An attached shader is only marked here; GL frees it together with the program.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = GL_FALSE;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (ok) return p;
  char log[1024] = {};
  glGetProgramInfoLog(p, sizeof log, nullptr, log);
  error = std::string("the ") + name + " program does not link: " + log;
  glDeleteProgram(p);
  return 0;
}

GLuint LinkProgram(const std::string& vertex, const std::string& fragment, const char* name, std::string& error) {
  return LinkProgram(vertex.c_str(), fragment.c_str(), name, error);
}

}  // namespace plat
