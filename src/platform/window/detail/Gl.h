#pragma once
// The OpenGL 3.3 core functions the front end calls, from the system's libGL (Mesa, glvnd).

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
