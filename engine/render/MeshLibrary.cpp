/*
 * Maps meshes to names and back for scene fields. Find tries the built-in shapes first, then the
 * meshes that NameOf has registered under a runtime:N name. The registry holds weak pointers, so
 * such a name works only while something else keeps the mesh alive, and numbering starts again at
 * 1 in each run.
 */
#include "engine/render/MeshLibrary.h"

#include <map>

#include "engine/render/Primitives.h"

namespace engine {
namespace {
struct Registry {
  std::map<std::string, std::weak_ptr<Mesh>, std::less<>> runtime;
  std::map<const Mesh*, std::string> names;
  long next = 1;
};
Registry& Reg() {
  static Registry r;
  return r;
}
}  // namespace

MeshHandle MeshLibrary::Find(std::string_view name) {
  if (auto m = Primitives::Shared(name)) return m;
  auto& reg = Reg();
  if (auto it = reg.runtime.find(name); it != reg.runtime.end())
    if (auto m = it->second.lock()) return m;
  throw ContentError("no mesh named '" + std::string(name) + "'");
}

std::string MeshLibrary::NameOf(const MeshHandle& mesh) {
  // Compares by identity, so a separate mesh with the same geometry as Box is not named "Box". A
  // shared shape left out of this list would get a runtime:N name, which another run cannot
  // resolve.
  for (const char* builtin : {"Box", "TwoToneBox", "Sphere", "Capsule", "Cylinder", "Cone", "Plane", "Quad", "Ring", "HoopNet"})
    if (Primitives::Shared(builtin) == mesh) return builtin;
  auto& reg = Reg();
  if (auto it = reg.names.find(mesh.get()); it != reg.names.end()) {
    auto r = reg.runtime.find(it->second);
    // Guards against a new mesh at the address of a freed one: the old weak pointer has expired
    // and does not match, so a fresh name is given below.
    if (r != reg.runtime.end() && r->second.lock() == mesh) return it->second;
  }
  if (reg.next % 256 == 0) {
    for (auto it = reg.runtime.begin(); it != reg.runtime.end();) {
      if (it->second.expired()) {
        // Goes by name, so the entry of a newer mesh at the same address survives.
        std::erase_if(reg.names, [&](auto& p) { return p.second == it->first; });
        it = reg.runtime.erase(it);
      } else {
        ++it;
      }
    }
  }
  const std::string name = "runtime:" + std::to_string(reg.next++);
  reg.runtime[name] = mesh;
  reg.names[mesh.get()] = name;
  return name;
}

void FieldTraits<MeshHandle>::Read(const Json& j, MeshHandle& m, FieldContext&) {
  if (j.is_null()) {
    m = nullptr;
    return;
  }
  if (!j.is_string()) FieldFail("expected a mesh name, got " + j.dump());
  try {
    m = MeshLibrary::Find(j.get<std::string>());
  } catch (const ContentError& e) {
    FieldFail(e.what());
  }
}

Json FieldTraits<MeshHandle>::Write(const MeshHandle& m, FieldContext&) {
  if (!m) return nullptr;
  return MeshLibrary::NameOf(m);
}

}  // namespace engine
