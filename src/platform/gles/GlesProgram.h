#pragma once
#include <GLES3/gl3.h>

#include <string>

namespace plat {

// Compiles and links a GLSL ES 3.00 program; 0 and a message naming the program and the
// driver's log on failure.
GLuint LinkProgram(const char* vertex, const char* fragment, const char* name, std::string& error);
GLuint LinkProgram(const std::string& vertex, const std::string& fragment, const char* name, std::string& error);

}  // namespace plat
