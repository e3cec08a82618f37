/*
 * Checks the engine's value-level helpers: rotation order, parent and child poses, the random
 * generator, file-name ordering and the assertion macro. Vectors are compared per axis through
 * ExpectVec, whose tolerance absorbs rounding, while the seeded random sequences are compared
 * exactly. The transform case builds a world of its own, and the other cases work on plain values
 * and keep no state between them.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {

void ExpectVec(const vec3& a, const vec3& b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Euler, AppliesZThenXThenY) {
  // z 90 turns x into y; then x 90 turns y into z; then y 90 turns z into x.
  ExpectVec(Euler(90, 90, 90) * vec3(1, 0, 0), vec3(1, 0, 0));
  ExpectVec(Euler(0, 0, 90) * vec3(1, 0, 0), vec3(0, 1, 0));
  ExpectVec(Euler(90, 0, 90) * vec3(1, 0, 0), vec3(0, 0, 1));
  const vec3 angles[] = {{10, 20, 30}, {350, 45, 5}, {80, 300, 170}, {0, 0, 0}};
  // Angles are compared without wrapping, so 350 has to come back as 350 and not as -10. The
  // looser tolerance allows for the trip through a quaternion.
  for (const vec3& a : angles) ExpectVec(EulerAngles(Euler(a)), a, 1e-2f);
}

TEST(TransformTest, ReparentingKeepsOrResetsTheWorldPose) {
  testing_support::TestWorld tw;
  auto& parent = tw->CreateObject("p");
  parent.transform().SetPosition({10, 0, 0});
  parent.transform().SetRotation(Euler(0, 0, 90));
  auto& child = tw->CreateObject("c");
  child.transform().SetPosition({1, 2, 3});
  child.transform().SetParent(&parent.transform(), true);
  ExpectVec(child.transform().position(), {1, 2, 3});
  // World offset (1,2,3) - (10,0,0) = (-9,2,3); undoing the parent's 90 degree turn maps (x,y) to
  // (y,-x), giving (2,9,3).
  ExpectVec(child.transform().localPosition(), {2, 9, 3});
  auto& other = tw->CreateObject("o");
  other.transform().SetLocalPosition({1, 0, 0});
  other.transform().SetParent(&parent.transform(), false);
  ExpectVec(other.transform().position(), {10, 1, 0});
  ExpectVec(parent.transform().InverseTransformPoint(other.transform().position()), {1, 0, 0});
}

TEST(RandomTest, RangesAndSeeding) {
  Random r(7);
  std::set<int> ints;
  // The bounds start crossed so that the first draws replace them.
  float lo = 1, hi = 0;
  for (int i = 0; i < 20000; ++i) {
    const int v = r.Range(2, 5);
    ASSERT_GE(v, 2);
    ASSERT_LT(v, 5);
    ints.insert(v);
    const float f = r.Range(-1.f, 1.f);
    ASSERT_GE(f, -1.f);
    ASSERT_LE(f, 1.f);
    lo = std::min(lo, r.Value());
    hi = std::max(hi, r.Value());
  }
  EXPECT_EQ(ints, (std::set<int>{2, 3, 4}));
  EXPECT_LT(lo, 0.001f);
  EXPECT_GT(hi, 0.999f);
  EXPECT_EQ(r.Range(3, 3), 3);
  Random a(42), b(42), c(43);
  for (int i = 0; i < 100; ++i) {
    const float x = a.Value();
    EXPECT_EQ(x, b.Value());
    // One draw is enough to tell seeds 42 and 43 apart.
    if (i == 0) EXPECT_NE(x, c.Value());
  }
}

TEST(ResourcesTest, NaturalOrder) {
  std::vector<std::string> names = {"Level10.json", "Level2.json", "level1.json", "Level02b.json", "Level3.json"};
  std::sort(names.begin(), names.end(), Resources::NaturalLess);
  EXPECT_EQ(names, (std::vector<std::string>{"level1.json", "Level2.json", "Level02b.json", "Level3.json",
                                             "Level10.json"}));
}

}  // namespace

#include "engine/core/Assert.h"

// Programming errors stop sanitizer and debug builds at the broken line.
TEST(Assert, AFalseConditionAbortsNamingItWhereChecksAreOn) {
  if (!ZANDREL_ASSERTS_ON) GTEST_SKIP() << "release build: assertions are compiled out";
  ZANDREL_ASSERT(1 + 1 == 2, "arithmetic");
  EXPECT_DEATH(ZANDREL_ASSERT(1 + 1 == 3, "the sum is off"), "assertion failed: 1 \\+ 1 == 3: the sum is off");
}
