/*
 * Finds the mesh and materials to draw with, giving null where the object has none.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/render/MeshFilter.h"

namespace engine {

void MeshRenderer::SetMaterial(MaterialHandle m) {
  if (materials.empty()) materials.push_back(std::move(m));
  else materials.front() = std::move(m);
}

MeshHandle MeshRenderer::DrawnMesh() const {
  auto* f = GetComponent<MeshFilter>();
  return f ? f->mesh : nullptr;
}

MaterialHandle MeshRenderer::MaterialFor(int subMesh) const {
  if (materials.empty()) return nullptr;
  // With 2 materials, sub-mesh 5 uses index 1.
  return materials[std::min<size_t>(subMesh, materials.size() - 1)];
}

}  // namespace engine
