#pragma once
// Streams coloured, textured triangles (particles, trails, labels, widgets)
// through one buffer, drawing whenever the picture changes and at Flush.
#include <epoxy/gl.h>

#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct SpriteVertex {
  vec3 position;
  vec2 uv;
  vec4 color;
};

class SpriteBatch {
 public:
  SpriteBatch();
  ~SpriteBatch();
  SpriteBatch(const SpriteBatch&) = delete;
  SpriteBatch& operator=(const SpriteBatch&) = delete;

  // The sprite program must be in use with its matrix set.
  void SetTexture(GLuint texture);
  // Corners counter-clockwise from the one with uv (u0, v0).
  void Quad(const vec3 corners[4], vec2 uv0, vec2 uv1, const vec4& color);
  void Quad(const vec3 corners[4], const vec2 uvs[4], const vec4 colors[4]);
  void Triangle(const SpriteVertex& a, const SpriteVertex& b, const SpriteVertex& c);
  void Flush();
  long drawCalls() const { return drawCalls_; }

 private:
  GLuint vao_ = 0, vbo_ = 0;
  GLuint texture_ = 0;
  std::vector<SpriteVertex> vertices_;
  long drawCalls_ = 0;
};

}  // namespace engine
