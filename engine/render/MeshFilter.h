#pragma once
// Holds the mesh that the object's MeshRenderer draws.
#include "engine/core/Component.h"
#include "engine/render/MeshLibrary.h"

namespace engine {

class MeshFilter : public Component {
 public:
  MeshHandle mesh;
  void Fields(FieldVisitor& v) override { v("mesh", mesh); }
};

}  // namespace engine
