#pragma once
// The GL form of the renderer: a shadow map from the directional light, lit
// meshes (opaque, then transparent back to front), trails, particles, 3D
// labels, and the screen-space widgets last. Needs a current GL 3.3 core or
// GLES 3.0 context; resources are made on the first frame.
#include <memory>

#include "engine/render/Renderer.h"

namespace engine {

struct GlRendererState;

class GlRenderer final : public Renderer {
 public:
  GlRenderer();
  ~GlRenderer() override;

  bool headless() const override { return false; }
  void Render(World& world) override;
  bool SaveScreenshot(const std::filesystem::path& file) override;

  // Draw calls issued in the last frame (meshes, batches, widgets).
  long lastDrawCalls() const;

 private:
  std::unique_ptr<GlRendererState> s_;
};

}  // namespace engine
