/*
 * Carries the target size, the camera and the drawing tools from pass to pass; its pointers are
 * borrowed, not owned.
 */
#pragma once
// What the drawing passes of one frame share.
#include "engine/core/Math.h"
#include "engine/render/gl/GlProgram.h"
#include "engine/render/gl/GlTextureCache.h"
#include "engine/render/gl/SpriteBatch.h"
#include "engine/render/gl/TextRaster.h"

namespace engine {

class World;

struct GlFrame {
  World* world = nullptr;
  long frame = 0;
  int width = 0, height = 0;
  // Keeps these defaults when the world has no main camera.
  glm::mat4 viewProjection{1.f};
  vec3 cameraPosition{0.f};
  vec3 cameraRight{1, 0, 0}, cameraUp{0, 1, 0}, cameraForward{0, 0, 1};
  GlProgram* sprite = nullptr;
  SpriteBatch* batch = nullptr;
  GlTextureCache* textures = nullptr;
  TextRaster* text = nullptr;
  long drawCalls = 0;
};

}  // namespace engine
