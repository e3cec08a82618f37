#pragma once
// Meshes by name for scene fields: the built-in shapes ("Box", "Sphere",
// "Capsule", "Cylinder", "Cone", "Plane", "Quad", "Ring", "HoopNet") and meshes made while
// running ("runtime:N", so that copies of an object keep sharing its mesh).
#include <string>
#include <string_view>

#include "engine/core/Fields.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshLibrary {
 public:
  // Throws ContentError when the name finds nothing.
  static MeshHandle Find(std::string_view name);
  static std::string NameOf(const MeshHandle& mesh);
};

template <>
struct FieldTraits<MeshHandle> {
  static void Read(const Json& j, MeshHandle& m, FieldContext&);
  static Json Write(const MeshHandle& m, FieldContext&);
  // Read back by its name, a mesh is the same one.
  static void Copy(const MeshHandle& from, MeshHandle& to, FieldContext&) { to = from; }
};

}  // namespace engine
