/*
 * Gathers triangles in memory and sends them to GL in as few draws as the texture changes allow.
 * SetTexture picks the picture for what is added next, Quad and Triangle append vertices, and
 * Flush uploads and draws them in the order they were added. Whoever adds the last shapes must
 * call Flush, or they stay queued.
 */
#include "engine/render/gl/SpriteBatch.h"

#include <cstddef>

namespace engine {

SpriteBatch::SpriteBatch() {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  // The buffer must be bound before the pointer calls below, since each one records the current
  // array buffer in the vertex array.
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const GLsizei stride = sizeof(SpriteVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(SpriteVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(SpriteVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(SpriteVertex, color)));
  glBindVertexArray(0);
}

SpriteBatch::~SpriteBatch() {
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
}

void SpriteBatch::SetTexture(GLuint texture) {
  if (texture == texture_) return;
  // Queued vertices belong to the old texture, so they are drawn before it is replaced.
  Flush();
  texture_ = texture;
}

void SpriteBatch::Quad(const vec3 c[4], vec2 uv0, vec2 uv1, const vec4& color) {
  const vec2 uvs[4] = {{uv0.x, uv0.y}, {uv1.x, uv0.y}, {uv1.x, uv1.y}, {uv0.x, uv1.y}};
  const vec4 colors[4] = {color, color, color, color};
  Quad(c, uvs, colors);
}

void SpriteBatch::Quad(const vec3 c[4], const vec2 uvs[4], const vec4 colors[4]) {
  const SpriteVertex v[4] = {{c[0], uvs[0], colors[0]}, {c[1], uvs[1], colors[1]},
                             {c[2], uvs[2], colors[2]}, {c[3], uvs[3], colors[3]}};
  // Two triangles share the diagonal from corner 0 to corner 2, so a quad costs six vertices and
  // keeps the winding of its corners.
  vertices_.insert(vertices_.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
}

void SpriteBatch::Triangle(const SpriteVertex& a, const SpriteVertex& b, const SpriteVertex& c) {
  vertices_.insert(vertices_.end(), {a, b, c});
}

void SpriteBatch::Flush() {
  // An empty batch issues no draw and leaves the count alone.
  if (vertices_.empty()) return;
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Fresh storage on each flush lets the driver keep the previous data for draws still in
  // progress.
  glBufferData(GL_ARRAY_BUFFER, vertices_.size() * sizeof(SpriteVertex), vertices_.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
  glBindVertexArray(0);
  vertices_.clear();
  ++drawCalls_;
}

}  // namespace engine
