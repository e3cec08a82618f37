/*
 * Builds small meshes by hand and looks up the built-in shapes by name to pin down what Mesh and
 * Primitives guarantee. The hand-made meshes set vertices before triangles, because indices are
 * checked against the vertices already there. The shape cases run one shared check of size and
 * outward normals over a table of expected bounds.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "engine/render/Primitives.h"

namespace {

using namespace engine;

// The winding decides the side: the edges from the first corner are (0, 1, 0) and (1, 1, 0), and
// their cross product is (0, 0, -1).
TEST(Mesh, NormalsAreComputedFromTheTriangles) {
  Mesh m("tri");
  m.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}});
  ASSERT_TRUE(m.SetTriangles({0, 1, 2}));
  EXPECT_FALSE(m.hasNormals());
  m.RecalculateNormals();
  ASSERT_TRUE(m.hasNormals());
  // Clockwise as seen from -z: the normal faces that side.
  for (auto& n : m.normals()) EXPECT_EQ(n, vec3(0, 0, -1));
}

TEST(Mesh, BadIndicesAreRefusedAndKeepTheOldTriangles) {
  LogCapture log;
  Mesh m("arrow");
  m.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  ASSERT_TRUE(m.SetTriangles({0, 1, 2}));
  const uint64_t v = m.version();
  // With three vertices the valid indices are 0 to 2, so 3 and -1 are out of range, and two
  // indices make no whole triangle. Each refusal logs one error and leaves the version unchanged.
  EXPECT_FALSE(m.SetTriangles({0, 1, 3}));
  EXPECT_FALSE(m.SetTriangles({0, 1}));
  EXPECT_FALSE(m.SetTriangles({0, 1, -1}));
  EXPECT_EQ(m.triangles(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(m.version(), v);
  EXPECT_EQ(log.CountAt(LogLevel::Error), 3);
  // Fewer vertices than the triangles need: the triangles go, not the vertices.
  m.SetVertices({{0, 0, 0}, {1, 0, 0}});
  EXPECT_TRUE(m.triangles().empty());
  EXPECT_EQ(m.vertices().size(), 2u);
}

TEST(Mesh, SubMeshesKeepTheirOwnTriangles) {
  Mesh m;
  m.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
  ASSERT_TRUE(m.SetTriangles({0, 1, 2}, 0));
  ASSERT_TRUE(m.SetTriangles({1, 3, 2}, 1));
  EXPECT_EQ(m.subMeshCount(), 2);
  // The index count adds up both sub-meshes, 3 + 3.
  EXPECT_EQ(m.indexCount(), 6u);
  EXPECT_EQ(m.triangles(1), (std::vector<int>{1, 3, 2}));
}

struct Shape {
  const char* name;
  vec3 min, max;
};

class PrimitiveShapes : public ::testing::TestWithParam<Shape> {};

// Each built-in shape has its size, unit normals, and faces whose normals
// point away from the centre (the shapes are convex).
TEST_P(PrimitiveShapes, SizeAndOutwardNormals) {
  const Shape& s = GetParam();
  MeshHandle m = Primitives::Shared(s.name);
  ASSERT_NE(m, nullptr);
  const Bounds b = m->bounds();
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(b.min[i], s.min[i], 1e-4f) << s.name;
    EXPECT_NEAR(b.max[i], s.max[i], 1e-4f) << s.name;
  }
  ASSERT_TRUE(m->hasNormals());
  const auto& tri = m->triangles();
  ASSERT_GT(tri.size(), 0u);
  int inward = 0;
  for (size_t t = 0; t < tri.size(); t += 3) {
    const vec3 c = (m->vertices()[tri[t]] + m->vertices()[tri[t + 1]] + m->vertices()[tri[t + 2]]) / 3.f;
    const vec3 n = m->normals()[tri[t]];
    EXPECT_NEAR(glm::length(n), 1, 1e-4f);
    // The first corner's normal stands for the whole face. The shapes are convex, so a negative
    // dot product with the direction from the centre to the face's middle means it points inward;
    // the small tolerance absorbs rounding.
    if (glm::dot(n, c - b.center()) < -1e-4f) ++inward;
  }
  EXPECT_EQ(inward, 0) << s.name;
}

INSTANTIATE_TEST_SUITE_P(
    Builtins, PrimitiveShapes,
    ::testing::Values(Shape{"Box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                      Shape{"Sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                      Shape{"Capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
                      Shape{"Cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
                      Shape{"Cone", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Primitives, UnknownNamesFindNothing) { EXPECT_EQ(Primitives::Shared("Torus"), nullptr); }

}  // namespace
