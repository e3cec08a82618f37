/*
 * Keeps one vertex array with its buffers per mesh, keyed by the mesh's address. Get finds or
 * creates the entry, stamps it with the frame and uploads when the version differs; Sweep later
 * drops entries by that stamp or by the mesh's death. Everything here, the destructor included,
 * needs the GL context current.
 */
#include "engine/render/gl/GlMeshCache.h"

namespace engine {

GlMeshCache::~GlMeshCache() {
  for (auto& [k, m] : meshes_) Free(m);
}

void GlMeshCache::Free(GlMesh& gl) {
  if (gl.vao) glDeleteVertexArrays(1, &gl.vao);
  if (gl.vbo) glDeleteBuffers(1, &gl.vbo);
  if (gl.ibo) glDeleteBuffers(1, &gl.ibo);
  gl = {};
}

// The returned pointer survives later calls for other meshes, because map nodes do not move; it
// ends when its entry is erased.
const GlMesh* GlMeshCache::Get(const MeshHandle& mesh, long frame) {
  if (!mesh || mesh->vertices().empty() || mesh->indexCount() == 0) return nullptr;
  auto it = meshes_.find(mesh.get());
  if (it != meshes_.end() && it->second.source.lock() != mesh) {
    // Another mesh now lives at a freed one's address.
    Free(it->second);
    meshes_.erase(it);
    it = meshes_.end();
  }
  if (it == meshes_.end()) it = meshes_.emplace(mesh.get(), GlMesh{}).first;
  GlMesh& gl = it->second;
  gl.lastUsed = frame;
  if (gl.version != mesh->version()) {
    gl.source = mesh;
    Upload(*mesh, gl);
  }
  return &gl;
}

void GlMeshCache::Upload(const Mesh& mesh, GlMesh& gl) {
  if (!gl.vao) {
    glGenVertexArrays(1, &gl.vao);
    glGenBuffers(1, &gl.vbo);
    glGenBuffers(1, &gl.ibo);
  }
  const auto& v = mesh.vertices();
  std::vector<vec3> computed;
  const std::vector<vec3>* normals = &mesh.normals();
  if (!mesh.hasNormals()) {
    // The mesh is const, so missing normals are worked out on a copy.
    Mesh copy = mesh;
    copy.RecalculateNormals();
    computed = copy.normals();
    normals = &computed;
  }
  const auto& uv = mesh.uvs();
  std::vector<float> data;
  data.reserve(v.size() * 8);
  for (size_t i = 0; i < v.size(); ++i) {
    const vec3& n = (*normals)[i];
    const vec2 t = i < uv.size() ? uv[i] : vec2(0.f);
    data.insert(data.end(), {v[i].x, v[i].y, v[i].z, n.x, n.y, n.z, t.x, t.y});
  }
  // All sub-meshes share one index buffer: sizes 36 and 6 become the ranges (0, 36) and (36, 6).
  std::vector<GLuint> indices;
  gl.subMeshes.clear();
  for (int s = 0; s < mesh.subMeshCount(); ++s) {
    const auto& tri = mesh.triangles(s);
    gl.subMeshes.emplace_back(static_cast<GLsizei>(indices.size()), static_cast<GLsizei>(tri.size()));
    indices.insert(indices.end(), tri.begin(), tri.end());
  }
  // The vertex array records the index buffer and the attribute layout, so it is bound first and
  // unbound last.
  glBindVertexArray(gl.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gl.vbo);
  glBufferData(GL_ARRAY_BUFFER, data.size() * sizeof(float), data.data(), GL_DYNAMIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * sizeof(GLuint), indices.data(), GL_DYNAMIC_DRAW);
  // 32 bytes a vertex: position at 0, normal at 12, texture coordinates at 24.
  const GLsizei stride = 8 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
  glBindVertexArray(0);
  gl.version = mesh.version();
}

void GlMeshCache::Sweep(long frame) {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    // With a sweep every 300 frames, an unused copy goes 601 to 900 frames after its last use.
    if (it->second.source.expired() || frame - it->second.lastUsed > 600) {
      Free(it->second);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
