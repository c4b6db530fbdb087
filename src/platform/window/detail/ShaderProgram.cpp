/*
 * Builds an OpenGL program in two stages, compiling each shader and then linking them, and gives 0
 * with a logged error when a stage fails. A context must be current, and the caller owns the
 * program it gets.
 */
#include "platform/window/detail/ShaderProgram.h"

#include "platform/engine/Log.h"

namespace window::detail {
namespace {

GLuint Compile(GLenum kind, const char* source, const char* what) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    engine::Log::Error("Window: the {0} shader did not compile: {1}", what, log);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, const char* what) {
  const GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, what);
  // The fragment shader is tried only after the vertex shader compiled, so a failure leaves at
  // most vs to delete.
  const GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, fragmentSource, what) : 0;
  if (!fs) {
    if (vs) glDeleteShader(vs);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Attached shaders are only marked here; OpenGL frees them together with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    engine::Log::Error("Window: the {0} shader did not link", what);
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

}  // namespace window::detail
