/*
 * Builds the built-in meshes from plain corner and index lists. Sphere, Capsule and Ring describe
 * a profile that Lathe sweeps about y, while other shapes list their corners themselves. Most then
 * pass through Build, where MakeFlat splits shared corners so that each triangle owns three
 * vertices and one face normal. Box and Plane afterwards set normals and texture coordinates,
 * which must match the split vertex list, not the corners first written. Shared builds a shape on
 * the first request for its name and hands out that same instance from then on.
 */
#include "engine/render/Primitives.h"

#include <cmath>
#include <map>
#include <string>

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;

MeshHandle Build(const char* name, std::vector<vec3> v, std::vector<int> t) {
  auto m = std::make_shared<Mesh>(name);
  m->SetVertices(std::move(v));
  m->SetTriangles(std::move(t));
  Primitives::MakeFlat(*m);
  return m;
}

// A surface of revolution about y from a profile of (radius, y) points, top
// to bottom; rings of zero radius become poles.
MeshHandle Lathe(const char* name, const std::vector<vec2>& profile, int segments) {
  std::vector<vec3> v;
  std::vector<int> t;
  const int rows = static_cast<int>(profile.size());
  // Each row has segments + 1 columns: the last repeats the first after a full turn, so the index
  // arithmetic below needs no wrap-around. With 16 segments a row is 17 vertices.
  for (int r = 0; r < rows; ++r)
    for (int s = 0; s <= segments; ++s) {
      const float a = 2 * kPi * s / segments;
      v.push_back({profile[r].x * std::sin(a), profile[r].y, profile[r].x * std::cos(a)});
    }
  const int stride = segments + 1;
  for (int r = 0; r + 1 < rows; ++r)
    for (int s = 0; s < segments; ++s) {
      // a and b are neighbours on one row, c and d lie under them on the next. While the profile
      // descends, the order a, c, b makes the cross product in MakeFlat point away from the axis.
      const int a = r * stride + s, b = a + 1, c = a + stride, d = c + 1;
      // At a pole the whole row falls on one point, so the triangle with two corners there has no
      // area and is left out. The tolerance is needed because sin(kPi) in float is not exactly
      // zero.
      if (profile[r].x > 1e-6f) t.insert(t.end(), {a, c, b});
      if (profile[r + 1].x > 1e-6f) t.insert(t.end(), {b, c, d});
    }
  return Build(name, std::move(v), std::move(t));
}

// A flat disc at height y facing up (+1) or down (-1).
void Disc(std::vector<vec3>& v, std::vector<int>& t, float radius, float y, int segments, float facing) {
  // Indices start from the vertices already in v, so several discs can share one list.
  const int center = static_cast<int>(v.size());
  v.push_back({0, y, 0});
  for (int s = 0; s <= segments; ++s) {
    const float a = 2 * kPi * s / segments;
    v.push_back({radius * std::sin(a), y, radius * std::cos(a)});
  }
  for (int s = 0; s < segments; ++s) {
    const int a = center + 1 + s, b = a + 1;
    // Seen from above, the rim runs so that center, a, b gives a normal along +y; swapping a and b
    // turns it to -y.
    if (facing > 0) t.insert(t.end(), {center, a, b});
    else t.insert(t.end(), {center, b, a});
  }
}

}  // namespace

void Primitives::MakeFlat(Mesh& mesh) {
  const auto& src = mesh.vertices();
  const auto& srcUv = mesh.uvs();
  // The result is gathered in new lists because src and srcUv refer to the mesh's own data, which
  // must stay unchanged until the last triangle is read.
  std::vector<vec3> v, n;
  std::vector<vec2> uv;
  std::vector<std::vector<int>> subs(mesh.subMeshCount());
  for (int s = 0; s < mesh.subMeshCount(); ++s) {
    const auto& tri = mesh.triangles(s);
    // Leftover indices that do not fill a triangle are dropped. Writing i + 2 on the left also
    // keeps an empty list from wrapping below zero, as size() - 2 would.
    for (size_t i = 0; i + 2 < tri.size(); i += 3) {
      const vec3 a = src[tri[i]], b = src[tri[i + 1]], c = src[tri[i + 2]];
      vec3 fn = glm::cross(b - a, c - a);
      const float len = glm::length(fn);
      // A triangle without area has no direction, and dividing by its zero length would give NaN;
      // it keeps its place with a stand-by normal of -z.
      fn = len > 1e-12f ? fn / len : vec3(0, 0, -1);
      for (int k = 0; k < 3; ++k) {
        subs[s].push_back(static_cast<int>(v.size()));
        v.push_back(src[tri[i + k]]);
        n.push_back(fn);
        if (!srcUv.empty()) uv.push_back(srcUv[tri[i + k]]);
      }
    }
  }
  mesh.SetVertices(std::move(v));
  mesh.SetNormals(std::move(n));
  if (!uv.empty()) mesh.SetUVs(std::move(uv));
  // The sub-mesh count goes in before the lists that are stored by sub-mesh number, so materials
  // keep their triangles.
  mesh.SetSubMeshCount(static_cast<int>(subs.size()));
  for (size_t s = 0; s < subs.size(); ++s) mesh.SetTriangles(std::move(subs[s]), static_cast<int>(s));
}

MeshHandle Primitives::Box() {
  std::vector<vec3> v;
  std::vector<int> t;
  // Each face: a normal and two in-plane axes; corners wound so the normal
  // from the cross product points outward.
  const vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const vec3& n : normals) {
    // u must not be parallel to n or the cross product would vanish, so the y faces take x as
    // their first axis and the others take y.
    const vec3 u = std::abs(n.y) > 0.5f ? vec3(1, 0, 0) : vec3(0, 1, 0);
    const vec3 w = glm::cross(n, u);
    const int base = static_cast<int>(v.size());
    v.push_back(0.5f * (n - u - w));
    v.push_back(0.5f * (n + u - w));
    v.push_back(0.5f * (n + u + w));
    v.push_back(0.5f * (n - u + w));
    t.insert(t.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
  }
  auto m = Build("Box", v, t);
  // Outward normals regardless of how the corners were wound.
  std::vector<vec3> fixed = m->normals();
  const auto& verts = m->vertices();
  // The box is centred on the origin, so an outward normal has a positive dot product with its
  // triangle's centre. Vertices come in threes after MakeFlat, and all three are flipped together.
  for (size_t i = 0; i < fixed.size(); i += 3) {
    const vec3 c = (verts[i] + verts[i + 1] + verts[i + 2]) / 3.f;
    if (glm::dot(fixed[i], c) < 0)
      for (int k = 0; k < 3; ++k) fixed[i + k] = -fixed[i + k];
  }
  // Pictures lie on each face the way it is seen: u along x (along z on the
  // x faces), v along y (along z on the top and bottom).
  std::vector<vec2> uv;
  for (size_t i = 0; i < verts.size(); ++i) {
    // Adding 0.5 moves corners from -0.5..0.5 to the 0..1 range of a picture.
    const vec3 p = verts[i] + 0.5f, n = fixed[i];
    if (std::abs(n.x) > 0.5f) uv.push_back({p.z, p.y});
    else if (std::abs(n.y) > 0.5f) uv.push_back({p.x, p.z});
    else uv.push_back({p.x, p.y});
  }
  m->SetNormals(std::move(fixed));
  m->SetUVs(std::move(uv));
  return m;
}

MeshHandle Primitives::Sphere(int segments, int rings) {
  std::vector<vec2> profile;
  // Walks from the top pole to the bottom one in equal angles. With 10 rings, r = 1 is 18 degrees:
  // radius about 0.155, height about 0.476.
  for (int r = 0; r <= rings; ++r) {
    const float a = kPi * r / rings;
    profile.push_back({0.5f * std::sin(a), 0.5f * std::cos(a)});
  }
  return Lathe("Sphere", profile, segments);
}

MeshHandle Primitives::Capsule(int segments, int capRings) {
  std::vector<vec2> profile;
  for (int r = 0; r <= capRings; ++r) {
    const float a = 0.5f * kPi * r / capRings;
    profile.push_back({0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)});
  }
  // The lower cap starts with its own equator point at y = -0.5. Lathe joins it to the upper cap's
  // last point at y = 0.5, and that band is the straight side.
  for (int r = 0; r <= capRings; ++r) {
    const float a = 0.5f * kPi + 0.5f * kPi * r / capRings;
    profile.push_back({0.5f * std::sin(a), -0.5f + 0.5f * std::cos(a)});
  }
  return Lathe("Capsule", profile, segments);
}

MeshHandle Primitives::Cylinder(int segments) {
  std::vector<vec3> v;
  std::vector<int> t;
  Disc(v, t, 0.5f, 1.f, segments, 1);
  Disc(v, t, 0.5f, -1.f, segments, -1);
  // The side starts after both discs, at 36 for 16 segments. Its vertices alternate top and
  // bottom, so a step of 2 moves one column along.
  const int base = static_cast<int>(v.size());
  for (int s = 0; s <= segments; ++s) {
    const float a = 2 * kPi * s / segments;
    v.push_back({0.5f * std::sin(a), 1.f, 0.5f * std::cos(a)});
    v.push_back({0.5f * std::sin(a), -1.f, 0.5f * std::cos(a)});
  }
  for (int s = 0; s < segments; ++s) {
    const int a = base + 2 * s, b = a + 1, c = a + 2, d = a + 3;
    t.insert(t.end(), {a, b, c, c, b, d});
  }
  return Build("Cylinder", std::move(v), std::move(t));
}

MeshHandle Primitives::Cone(int segments) {
  std::vector<vec3> v;
  std::vector<int> t;
  Disc(v, t, 0.5f, -0.5f, segments, -1);
  const int apex = static_cast<int>(v.size());
  v.push_back({0, 0.5f, 0});
  for (int s = 0; s <= segments; ++s) {
    const float a = 2 * kPi * s / segments;
    v.push_back({0.5f * std::sin(a), -0.5f, 0.5f * std::cos(a)});
  }
  for (int s = 0; s < segments; ++s) t.insert(t.end(), {apex, apex + 1 + s, apex + 2 + s});
  return Build("Cone", std::move(v), std::move(t));
}

MeshHandle Primitives::Plane() {
  auto m = Build("Plane", {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2});
  // Build has turned the 4 corners into 6 vertices, so the normals are sized from the mesh.
  m->SetNormals(std::vector<vec3>(m->vertices().size(), vec3(0, 1, 0)));
  std::vector<vec2> uv;
  for (auto& p : m->vertices()) uv.push_back({p.x / 10 + 0.5f, p.z / 10 + 0.5f});
  m->SetUVs(std::move(uv));
  return m;
}

MeshHandle Primitives::Quad() {
  // Skips Build: both triangles lie in one plane, so they can share four vertices and one normal.
  auto m = std::make_shared<Mesh>("Quad");
  m->SetVertices({{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}});
  m->SetNormals(std::vector<vec3>(4, vec3(0, 0, -1)));
  m->SetUVs({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  m->SetTriangles({0, 2, 1, 0, 3, 2});
  return m;
}

MeshHandle Primitives::TwoToneBox() {
  const MeshHandle box = Box();
  auto m = std::make_shared<Mesh>("TwoToneBox");
  m->SetVertices(box->vertices());
  m->SetNormals(box->normals());
  if (!box->uvs().empty()) m->SetUVs(box->uvs());
  std::vector<int> ends, sides;
  const auto& tri = box->triangles(0);
  for (size_t i = 0; i + 2 < tri.size(); i += 3) {
    // Only the index lists are divided; both sub-meshes use the same vertices. A triangle's first
    // normal decides for all of it, and abs sends top and bottom alike to ends.
    auto& to = std::abs(box->normals()[tri[i]].y) > 0.5f ? ends : sides;
    to.insert(to.end(), {tri[i], tri[i + 1], tri[i + 2]});
  }
  m->SetSubMeshCount(2);
  m->SetTriangles(std::move(ends), 0);
  m->SetTriangles(std::move(sides), 1);
  return m;
}

MeshHandle Primitives::Ring(float tube, int segments, int sides) {
  std::vector<vec2> profile;
  // The last point repeats the first to close the tube. By default the radius runs from 0.44 to
  // 0.56, so no row becomes a pole.
  for (int k = 0; k <= sides; ++k) {
    const float a = 2 * kPi * k / sides;
    profile.push_back({0.5f + tube * std::cos(a), tube * std::sin(a)});
  }
  return Lathe("Ring", profile, segments);
}

MeshHandle Primitives::HoopNet(int strands, int rows) {
  std::vector<vec3> v;
  std::vector<int> t;
  const float top = 0.5f, bottom = 0.34f, half = 0.012f;
  auto at = [&](float angle, float y) {
    // y runs from 0 down to -1, so -y is the fraction of the way down: at y = -0.5 the radius is
    // 0.42.
    const float r = top + (bottom - top) * -y;
    return vec3(r * std::sin(angle), y, r * std::cos(angle));
  };
  // A thin ribbon from a to b, its width along the ring's tangent at a.
  auto strand = [&](float a0, float y0, float a1, float y1) {
    const vec3 p = at(a0, y0), q = at(a1, y1);
    const vec3 side0 = vec3(std::cos(a0), 0, -std::sin(a0)) * half;
    const vec3 side1 = vec3(std::cos(a1), 0, -std::sin(a1)) * half;
    const int b = static_cast<int>(v.size());
    v.insert(v.end(), {p - side0, p + side0, q + side1, q - side1});
    t.insert(t.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
  };
  const float step = 2 * kPi / strands;
  for (int r = 0; r < rows; ++r) {
    const float y0 = -static_cast<float>(r) / rows, y1 = -static_cast<float>(r + 1) / rows;
    for (int s = 0; s < strands; ++s) {
      // Each row shifts half a mesh, so the two diagonals cross into diamonds.
      const float a = step * (s + 0.5f * r);
      // The two strands swap angles between y0 and y1. The next row begins half a step on, exactly
      // where these end, so the strands continue without gaps.
      strand(a, y0, a + step * 0.5f, y1);
      strand(a + step * 0.5f, y0, a, y1);
    }
  }
  return Build("HoopNet", std::move(v), std::move(t));
}

MeshHandle Primitives::Shared(std::string_view name) {
  // The transparent comparator lets a string_view be looked up without making a string. Entries
  // are kept for the life of the program, and a change made to a returned mesh shows for every
  // holder.
  static std::map<std::string, MeshHandle, std::less<>> cache;
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  MeshHandle m;
  if (name == "Box") m = Box();
  else if (name == "TwoToneBox") m = TwoToneBox();
  else if (name == "Sphere") m = Sphere();
  else if (name == "Capsule") m = Capsule();
  else if (name == "Cylinder") m = Cylinder();
  else if (name == "Cone") m = Cone();
  else if (name == "Plane") m = Plane();
  else if (name == "Quad") m = Quad();
  else if (name == "Ring") m = Ring();
  else if (name == "HoopNet") m = HoopNet();
  else return nullptr;
  cache.emplace(std::string(name), m);
  return m;
}

}  // namespace engine
