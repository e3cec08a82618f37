/*
 * Each late update first expires a trail's old points, then drops a new one once the object has
 * moved far enough from the last.
 */
#include "engine/render/TrailRenderer.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {

double TrailRenderer::now() const { return world().time().time; }

void TrailRenderer::OnEnable() { points_.clear(); }

void TrailRenderer::LateUpdate() {
  const double t = now();
  while (!points_.empty() && t - points_.front().time >= time) points_.pop_front();
  // Expiry has already run, so a trail that stops emitting still shrinks away.
  if (!emitting) return;
  const vec3 p = transform().position();
  if (points_.empty() || glm::distance(points_.back().position, p) >= minVertexDistance) points_.push_back({p, t});
}

}  // namespace engine
