/*
 * Lists the renderer's GLSL programs by name and tries out a build of any one of them, reporting
 * failure as text instead of an exception.
 */
#include "engine/render/ShaderSources.h"

#include <stdexcept>

#include "engine/render/gl/GlProgram.h"
#include "engine/render/gl/Shaders.h"

namespace engine {

std::span<const ShaderSource> ShaderSources() {
  // Static storage keeps the returned span valid after the call.
  static const ShaderSource kAll[] = {{"lit", shaders::kLitVertex, shaders::kLitFragment},
                                      {"unlit", shaders::kUnlitVertex, shaders::kUnlitFragment},
                                      {"depth", shaders::kDepthVertex, shaders::kDepthFragment},
                                      {"sprite", shaders::kSpriteVertex, shaders::kSpriteFragment}};
  return kAll;
}

// An empty result means success; otherwise it is the message of the runtime_error thrown by Build.
// Other exception types pass through to the caller. The program is local, so nothing built here is
// kept.
std::string BuildShader(const ShaderSource& source, bool gles) {
  try {
    GlProgram program;
    program.Build(source.name, source.vertexBody, source.fragmentBody, gles);
    return "";
  } catch (const std::runtime_error& e) {
    return e.what();
  }
}

}  // namespace engine
