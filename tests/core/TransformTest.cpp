// World poses read in one walk, and the marks mirrors put on transforms.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/Random.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {

// Compares raw bytes, which is stricter than ==: 0.f and -0.f count as different, and a NaN equals
// one with the same bits. It suits the plain float vectors and quaternions passed here; padding
// bytes in a type would be compared too.
template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(Transforms, AWorldPoseInOneWalkIsTheOneReadPieceByPiece) {
  testing_support::TestWorld tw;
  Random random(11);
  auto r = [&] { return random.Range(-2.f, 2.f); };
  // Chains longer than the walk holds at once, too.
  for (int depth : {0, 1, 2, 5, 31, 32, 33, 40}) {
    SCOPED_TRACE(depth);
    SceneObject* leaf = &tw->CreateObject("Root");
    // Builds depth + 1 transforms in a line: depth 0 poses the root alone, depth 2 gives root,
    // child and grandchild.
    for (int i = 0; i <= depth; ++i) {
      Transform& t = leaf->transform();
      t.SetLocalPosition({r(), r(), r()});
      t.SetLocalRotation(glm::angleAxis(r(), glm::normalize(vec3(r(), r(), r()) + vec3(0.01f))));
      t.SetLocalScale({0.9f + 0.1f * r(), 1.f, 1.1f + 0.05f * r()});
      // The last transform gets its local pose but no child, so leaf stays on the deepest one.
      if (i == depth) break;
      SceneObject& child = tw->CreateObject("Child");
      child.transform().SetParent(&t, false);
      leaf = &child;
    }
    vec3 p, s;
    quat q;
    leaf->transform().WorldPose(p, q, s);
    // Bits must match, not just nearly match, so both ways of reading have to do the same
    // arithmetic in the same order.
    EXPECT_TRUE(SameBits(p, leaf->transform().position()));
    EXPECT_TRUE(SameBits(q, leaf->transform().rotation()));
    EXPECT_TRUE(SameBits(s, leaf->transform().lossyScale()));
  }
}

TEST(Transforms, WritesCountOnlyOnTransformsMarkedThisGeneration) {
  testing_support::TestWorld tw;
  Transform& a = tw->CreateObject("A").transform();
  Transform& b = tw->CreateObject("B").transform();
  struct Step {
    const char* what;
    void (*act)(Transform& a, Transform& b);
    uint64_t counted;
    bool aIsAncestor;
  };
  // The rows share a and b and run in order, so marks carry over: a, marked in the second row,
  // still counts in the fifth, until the new generation clears it.
  const Step steps[] = {
      {"unmarked", [](Transform& a, Transform& b) { a.SetLocalPosition(vec3(1.f)), b.Rotate({0, 10, 0}); }, 0, false},
      {"a marked as a body's own", [](Transform& a, Transform&) { a.MarkMirrored(false), a.Translate(vec3(1.f)); }, 1, false},
      {"b written", [](Transform&, Transform& b) { b.SetLocalScale(vec3(2.f)); }, 0, false},
      {"a as an ancestor too", [](Transform& a, Transform&) { a.MarkMirrored(true), a.MarkMirrored(false); }, 0, true},
      {"a moved and turned", [](Transform& a, Transform&) { a.SetPositionAndRotation(vec3(3.f), quat(1, 0, 0, 0)); }, 2,
       true},
      {"a new generation", [](Transform& a, Transform&) { Transform::NewMirrorGeneration(), a.Translate(vec3(1.f)); }, 0,
       false},
      {"b reparented under a, marked", [](Transform& a, Transform& b) { b.MarkMirrored(false), b.SetParent(&a); }, 3,
       false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // The counter is static and keeps growing, so each row checks only its own increase.
    const uint64_t before = Transform::mirroredWrites();
    s.act(a, b);
    EXPECT_EQ(Transform::mirroredWrites() - before, s.counted);
    EXPECT_EQ(a.mirroredAsAncestor(), s.aIsAncestor);
  }
}

}  // namespace
