/*
 * Stores run-time geometry and keeps its triangle indices within the vertex list. Vertices go in
 * first, since SetTriangles checks indices against those present, and SetVertices empties a
 * sub-mesh that no longer fits. RecalculateNormals relies on this and indexes without checks. Each
 * change raises version_, while a refused SetTriangles leaves it alone.
 */
#include "engine/render/Mesh.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

void Mesh::Clear() {
  vertices_.clear();
  normals_.clear();
  uvs_.clear();
  // One empty sub-mesh remains, so subMeshCount() does not drop to 0.
  subMeshes_.assign(1, {});
  ++version_;
}

void Mesh::SetVertices(std::vector<vec3> vertices) {
  vertices_ = std::move(vertices);
  // With an equal count the old normals and uvs stay, so after moving vertices call
  // RecalculateNormals to refresh the shading.
  if (normals_.size() != vertices_.size()) normals_.clear();
  if (uvs_.size() != vertices_.size()) uvs_.clear();
  // Indices that now point past the end would read garbage on the GPU.
  for (auto& sub : subMeshes_)
    if (std::any_of(sub.begin(), sub.end(), [&](int i) { return i >= static_cast<int>(vertices_.size()); }))
      sub.clear();
  ++version_;
}

void Mesh::SetNormals(std::vector<vec3> normals) {
  normals_ = std::move(normals);
  ++version_;
}

void Mesh::SetUVs(std::vector<vec2> uvs) {
  uvs_ = std::move(uvs);
  ++version_;
}

bool Mesh::SetTriangles(std::vector<int> indices, int subMesh) {
  if (subMesh < 0) {
    Log::Error("Mesh " + name_ + ": sub-mesh index " + std::to_string(subMesh) + " is negative");
    return false;
  }
  if (indices.size() % 3 != 0) {
    Log::Error("Mesh " + name_ + ": the index count " + std::to_string(indices.size()) +
               " is not a multiple of 3");
    return false;
  }
  const int n = static_cast<int>(vertices_.size());
  // The whole list is checked before anything is stored, so a refusal changes nothing. With 4
  // vertices, 0 to 3 pass and 4 is refused.
  for (int i : indices)
    if (i < 0 || i >= n) {
      Log::Error("Mesh " + name_ + ": index " + std::to_string(i) + " is outside the " + std::to_string(n) +
                 " vertices");
      return false;
    }
  // Setting sub-mesh 3 on a mesh that has one also creates 1 and 2, both empty.
  if (subMesh >= subMeshCount()) subMeshes_.resize(subMesh + 1);
  subMeshes_[subMesh] = std::move(indices);
  ++version_;
  return true;
}

void Mesh::SetSubMeshCount(int count) {
  subMeshes_.resize(std::max(1, count));
  ++version_;
}

const std::vector<int>& Mesh::triangles(int subMesh) const {
  // Static, so the reference returned for a sub-mesh out of range stays valid.
  static const std::vector<int> none;
  return subMesh >= 0 && subMesh < subMeshCount() ? subMeshes_[subMesh] : none;
}

size_t Mesh::indexCount() const {
  size_t n = 0;
  for (auto& s : subMeshes_) n += s.size();
  return n;
}

void Mesh::RecalculateNormals() {
  std::vector<vec3> acc(vertices_.size(), vec3(0.f));
  for (auto& sub : subMeshes_)
    for (size_t t = 0; t + 2 < sub.size(); t += 3) {
      const vec3& a = vertices_[sub[t]];
      const vec3& b = vertices_[sub[t + 1]];
      const vec3& c = vertices_[sub[t + 2]];
      // Area-weighted: the cross product's length is twice the area.
      const vec3 n = glm::cross(b - a, c - a);
      acc[sub[t]] += n;
      acc[sub[t + 1]] += n;
      acc[sub[t + 2]] += n;
    }
  for (auto& n : acc) {
    const float len = glm::length(n);
    // A vertex in no triangle, or only in ones without area, has no direction to normalise and
    // gets -z instead of NaN.
    n = len > 1e-12f ? n / len : vec3(0, 0, -1);
  }
  normals_ = std::move(acc);
  ++version_;
}

Bounds Mesh::bounds() const {
  if (vertices_.empty()) return {};
  // Starts at a real vertex; a zero box would wrongly pull the origin into the bounds.
  Bounds b{vertices_[0], vertices_[0]};
  for (auto& v : vertices_) {
    b.min = glm::min(b.min, v);
    b.max = glm::max(b.max, v);
  }
  return b;
}

}  // namespace engine
