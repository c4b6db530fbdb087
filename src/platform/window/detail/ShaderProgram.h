#pragma once
// One linked OpenGL program from a vertex and a fragment shader's source, for the front end's
// renderers. A shader that does not compile or a program that does not link is logged with
// what it is for ("scene", "effects") and the driver's message, and gives 0.

#include "platform/window/detail/Gl.h"

namespace window::detail {

GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, const char* what);

}  // namespace window::detail
