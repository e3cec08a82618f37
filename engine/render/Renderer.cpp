/*
 * Holds what the renderer forms have in common: the screen size, the choice between GL and null
 * renderer, and the registration of the render types by name.
 */
#include "engine/render/Renderer.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/DataAsset.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextMesh.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/gl/GlRenderer.h"

namespace engine {

void Renderer::SetScreenSize(int width, int height) {
  // A size of zero or less becomes 1, so a ratio of width to height never divides by zero.
  width_ = std::max(1, width);
  height_ = std::max(1, height);
}

void ScreenSize(const World& world, int& width, int& height) {
  if (auto* r = world.GetService<Renderer>()) {
    width = r->screenWidth();
    height = r->screenHeight();
  } else {
    width = Renderer::kDefaultWidth;
    height = Renderer::kDefaultHeight;
  }
}

Renderer& InstallRendering(World& world, bool headless) {
  // Both forms are added under the base type Renderer, the type ScreenSize asks for, so callers
  // need not know which one runs.
  if (headless) return world.AddService<Renderer>(std::make_unique<NullRenderer>());
  return world.AddService<Renderer>(std::make_unique<GlRenderer>());
}

void RegisterRenderComponents() {
  auto& r = ComponentRegistry::Global();
  r.Add<MeshFilter>("MeshFilter");
  r.Add<MeshRenderer>("MeshRenderer");
  r.Add<SkinnedMeshRenderer>("SkinnedMeshRenderer");
  r.Add<Camera>("Camera");
  r.Add<Light>("Light");
  r.Add<ParticleSystem>("ParticleSystem");
  r.Add<TrailRenderer>("TrailRenderer");
  r.Add<TextMesh>("TextMesh");
  // Material is a data asset, not a component, so it goes into the other registry.
  DataAssetRegistry::Global().Add<Material>("Material");
}

}  // namespace engine
