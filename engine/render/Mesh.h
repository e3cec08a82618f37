#pragma once
// Geometry built at run time: vertices, optional normals and uvs, and one
// triangle list per sub-mesh. Missing normals are computed when the mesh is
// drawn; version() tells the GPU side when to upload again.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct Bounds {
  vec3 min{0.f}, max{0.f};
  vec3 center() const { return (min + max) * 0.5f; }
  vec3 extents() const { return (max - min) * 0.5f; }
};

class Mesh {
 public:
  Mesh() = default;
  explicit Mesh(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }

  void Clear();
  // Replacing the vertices drops normals and uvs of another length.
  void SetVertices(std::vector<vec3> vertices);
  void SetNormals(std::vector<vec3> normals);
  void SetUVs(std::vector<vec2> uvs);
  // Indices must name existing vertices and come in threes; otherwise the
  // call is refused with an error in the log and the sub-mesh stays as it was.
  bool SetTriangles(std::vector<int> indices, int subMesh = 0);
  void SetSubMeshCount(int count);
  // Averages the face normals around each shared vertex.
  void RecalculateNormals();

  const std::vector<vec3>& vertices() const { return vertices_; }
  const std::vector<vec3>& normals() const { return normals_; }
  const std::vector<vec2>& uvs() const { return uvs_; }
  int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
  const std::vector<int>& triangles(int subMesh = 0) const;
  size_t indexCount() const;
  bool hasNormals() const { return !vertices_.empty() && normals_.size() == vertices_.size(); }
  Bounds bounds() const;

  uint64_t version() const { return version_; }

 private:
  std::string name_;
  std::vector<vec3> vertices_;
  std::vector<vec3> normals_;
  std::vector<vec2> uvs_;
  std::vector<std::vector<int>> subMeshes_{1};
  uint64_t version_ = 1;
};

using MeshHandle = std::shared_ptr<Mesh>;

}  // namespace engine
