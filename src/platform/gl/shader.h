#pragma once
// Shader programs written once in the common subset of GLSL 3.30 and GLSL ES 3.00: only the
// first line differs, and the ES one also sets the float precision.
#include <string>

namespace tv {

// Throws std::runtime_error with the compiler's log when a stage or the link fails.
unsigned buildShaderProgram(bool gles, const char* vertexBody, const char* fragmentBody, const std::string& name);
std::string shaderHeader(bool gles);

}  // namespace tv
