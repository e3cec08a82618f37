#pragma once
// The built-in shapes, flat-shaded (each face has its own vertices so the
// facets read as low-poly). Sizes match the usual unit primitives: a box of
// side 1, a sphere of diameter 1, a capsule and a cylinder 2 tall and 1 wide
// along y, a cone 1 tall and 1 wide, a plane 10 by 10 facing +y, and a quad
// 1 by 1 in the xy plane facing -z (toward a camera looking along +z); a
// torus ring and a hoop net for goals.
#include <string_view>

#include "engine/render/Mesh.h"

namespace engine {

class Primitives {
 public:
  static MeshHandle Box();
  // A box whose top and bottom are sub-mesh 0 and its four sides sub-mesh 1,
  // so a body can wear a shirt as its second material.
  static MeshHandle TwoToneBox();
  static MeshHandle Sphere(int segments = 16, int rings = 10);
  static MeshHandle Capsule(int segments = 16, int capRings = 4);
  static MeshHandle Cylinder(int segments = 16);
  static MeshHandle Cone(int segments = 16);
  static MeshHandle Plane();
  static MeshHandle Quad();
  // A torus lying in the xz plane, 1 across through the middle of its tube.
  static MeshHandle Ring(float tube = 0.06f, int segments = 32, int sides = 8);
  // A basket net hanging from a ring 1 across at y = 0 down to y = -1,
  // narrowing, woven of thin crossing strands.
  static MeshHandle HoopNet(int strands = 16, int rows = 6);

  // One shared instance per built-in name ("Box", "Sphere", ...); null for
  // any other name.
  static MeshHandle Shared(std::string_view name);

  // Gives every triangle its own three vertices with the face's normal.
  static void MakeFlat(Mesh& mesh);
};

}  // namespace engine
