#pragma once
// Shader programs written once in the common subset of GLSL 3.30 and GLSL ES 3.00: only the
// first line differs, and the ES one also sets the float precision.
#include <cstddef>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace tv {

// Throws std::runtime_error with the compiler's log when a stage or the link fails.
unsigned buildShaderProgram(bool gles, const char* vertexBody, const char* fragmentBody,
                            const std::string& name);
std::string shaderHeader(bool gles);

// GL takes a vertex attribute's offset into the bound buffer as a pointer.
inline const void* bufferOffset(std::size_t bytes) {
  return reinterpret_cast<const void*>(bytes);  // NOLINT(performance-no-int-to-ptr): GL's API
}

// Wraps calls into the GL driver: Mesa's software rasteriser keeps a few blocks from its first
// draw for the life of the process, which a leak checker would otherwise blame on the game.
struct DriverCall {
  DriverCall() {}
  ~DriverCall() {}  // user-provided: a scope guard, not an unused value
#if defined(__SANITIZE_ADDRESS__)
  __lsan::ScopedDisabler off;
#endif
};

}  // namespace tv
