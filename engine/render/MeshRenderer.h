#pragma once
// Draws the object's MeshFilter mesh: sub-mesh i with materials[i] (sub-meshes
// past the end of the list use the last material). Disabling it hides the
// mesh. SkinnedMeshRenderer is the same with its own mesh (no skinning).
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/MeshLibrary.h"

namespace engine {

class MeshRenderer : public Component {
 public:
  std::vector<MaterialHandle> materials;
  bool castShadows = true;

  void Fields(FieldVisitor& v) override {
    v("materials", materials);
    v("castShadows", castShadows);
  }

  // The first material (the one a single-material object shows).
  MaterialHandle material() const { return materials.empty() ? nullptr : materials.front(); }
  void SetMaterial(MaterialHandle m);

  // The mesh this renderer draws; null when there is none.
  virtual MeshHandle DrawnMesh() const;
  MaterialHandle MaterialFor(int subMesh) const;
};

class SkinnedMeshRenderer : public MeshRenderer {
 public:
  MeshHandle sharedMesh;

  void Fields(FieldVisitor& v) override {
    MeshRenderer::Fields(v);
    v("sharedMesh", sharedMesh);
  }
  MeshHandle DrawnMesh() const override { return sharedMesh; }
};

}  // namespace engine
