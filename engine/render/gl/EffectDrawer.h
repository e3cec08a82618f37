#pragma once
// Trails, particles and 3D labels, drawn through the sprite batch with the
// camera's matrix.
#include "engine/render/gl/GlFrame.h"

namespace engine {

class TrailRenderer;
class ParticleSystem;
class TextMesh;

class EffectDrawer {
 public:
  // The world's effects; with overUi, only the particles meant to show over
  // the interface (drawn after it), else everything else.
  void Draw(GlFrame& f, bool overUi = false);

 private:
  void DrawTrail(GlFrame& f, const TrailRenderer& t);
  void DrawParticles(GlFrame& f, ParticleSystem& p);
  void DrawLabel(GlFrame& f, const TextMesh& t);
  std::vector<vec3> points_;
};

}  // namespace engine
