/*
 * Turns two GLSL bodies into a linked GL program by putting the version header before each,
 * compiling both and linking them. A failure at any step deletes the GL objects made so far, then
 * throws with the driver's log.
 */
#include "platform/gl/shader.h"

#include <epoxy/gl.h>

#include <stdexcept>

namespace tv {

// GLSL wants #version ahead of any other code, so the bodies passed in must not carry their own.
std::string shaderHeader(bool gles) {
  return gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
              : "#version 330 core\n";
}

namespace {

unsigned compile(GLenum stage, const std::string& source, const std::string& name) {
  const GLuint s = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    // The log is copied out first, because it goes away with the shader.
    glDeleteShader(s);
    throw std::runtime_error("shader " + name +
                             (stage == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                             " does not compile: " + log);
  }
  return s;
}

}  // namespace

unsigned buildShaderProgram(bool gles, const char* vertexBody, const char* fragmentBody,
                            const std::string& name) {
  const std::string header = shaderHeader(gles);
  const GLuint vs = compile(GL_VERTEX_SHADER, header + vertexBody, name);
  GLuint fs = 0;
  try {
    fs = compile(GL_FRAGMENT_SHADER, header + fragmentBody, name);
  } catch (...) {
    glDeleteShader(vs);
    throw;
  }
  const GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // A shader still attached is only marked here; GL frees it together with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    glDeleteProgram(p);
    throw std::runtime_error("shader " + name + " does not link: " + log);
  }
  return p;
}

}  // namespace tv
