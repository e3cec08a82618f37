#pragma once
// GPU copies of meshes, uploaded again when a mesh's version changes and
// dropped once the mesh is gone.
#include <epoxy/gl.h>

#include <map>
#include <memory>
#include <vector>

#include "engine/render/Mesh.h"

namespace engine {

struct GlMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  uint64_t version = 0;
  std::vector<std::pair<GLsizei, GLsizei>> subMeshes;  // first index, count
  std::weak_ptr<Mesh> source;
  long lastUsed = 0;
};

class GlMeshCache {
 public:
  ~GlMeshCache();
  // Null for an empty mesh.
  const GlMesh* Get(const MeshHandle& mesh, long frame);
  // Frees the copies of meshes that died or went unused for a while.
  void Sweep(long frame);

 private:
  static void Upload(const Mesh& mesh, GlMesh& gl);
  static void Free(GlMesh& gl);
  std::map<const Mesh*, GlMesh> meshes_;
};

}  // namespace engine
