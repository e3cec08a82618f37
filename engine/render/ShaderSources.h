#pragma once
// The renderer's shaders, for code outside it that must draw exactly what it
// draws (the bare GL program the renderer is measured against) or check the
// shaders on another GL API. Bodies are everything after the #version and
// precision lines.
#include <span>
#include <string>

namespace engine {

struct ShaderSource {
  const char* name;
  const char* vertexBody;
  const char* fragmentBody;
};

// "lit", "unlit", "depth" and "sprite".
std::span<const ShaderSource> ShaderSources();

// Builds `source` in the current GL context as the renderer does, for GLES
// 3.0 or desktop GL 3.3; "" when it links, else the compiler's log.
std::string BuildShader(const ShaderSource& source, bool gles);

}  // namespace engine
