// The aim arrow's mesh and its pivot on the player's ball.
#include <gtest/gtest.h>

#include "engine/render/MeshFilter.h"
#include "game/player/ArrowGenerator.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using namespace Zandrel;

namespace {

// A world with a ball, an arrow and, if asked for, a pivot as the arrow's parent. The raw pointers
// refer to objects that belong to tw, so they are good only while the scene lives.
struct ArrowScene {
  explicit ArrowScene(bool withPivot = true) {
    ball = &tw->CreateObject("Ball");
    ball->transform().SetPosition({-3, 2, 0});
    pivot = withPivot ? &tw->CreateObject("Pivot") : nullptr;
    // The pivot's z differs from the ball's 0, so a test can tell whether following the ball
    // overwrites it.
    if (pivot) pivot->transform().SetPosition({0, 0, -0.5f});
    SceneObject& o = tw->CreateObject("Arrow", pivot ? &pivot->transform() : nullptr);
    o.transform().SetLocalPosition({0.f, 0.f, 0.f});
    filter = &o.AddComponent<MeshFilter>();
    arrow = &o.AddComponent<ArrowGenerator>();
    arrow->stemWidth = 0.2f;
    arrow->tipLength = 0.6f;
    arrow->tipWidth = 0.8f;
    arrow->playerBall = ball;  // no match here: the arrow's own ball
    tw.Step();                 // first frame: the mesh is made
  }
  testing_support::TestWorld tw;
  SceneObject* ball = nullptr;
  SceneObject* pivot = nullptr;
  MeshFilter* filter = nullptr;
  ArrowGenerator* arrow = nullptr;
};

// Vertices 0 to 3 are the stem, 4 and 5 the base of the tip, 6 its point. Widths are halved about
// the x axis: 0.2 gives 0.1 and 0.8 gives 0.4. At stem length 0 the stem's two triangles go flat
// but stay in the lists.
TEST(ArrowMesh, SevenVerticesAndNineIndicesWhateverTheStem) {
  for (float stem : {0.f, 5.f}) {
    SCOPED_TRACE(stem);
    ArrowScene s;
    s.arrow->stemLength = stem;
    s.tw.Step();
    const std::vector<vec3> expected = {{0, -0.1f, 0},   {0, 0.1f, 0},    {stem, -0.1f, 0},       {stem, 0.1f, 0},
                                        {stem, 0.4f, 0}, {stem, -0.4f, 0}, {stem + 0.6f, 0, 0}};
    EXPECT_EQ(s.arrow->verticesList, expected);
    EXPECT_EQ(s.arrow->trianglesList, (std::vector<int>{0, 1, 3, 0, 3, 2, 4, 6, 5}));
    ASSERT_TRUE(s.filter->mesh);
    // Both hold the same mesh object, so a rebuild by the arrow reaches the filter.
    EXPECT_EQ(s.filter->mesh, s.arrow->mesh);
    EXPECT_EQ(s.filter->mesh->vertices(), expected);
    EXPECT_EQ(s.filter->mesh->triangles(), s.arrow->trianglesList);
  }
}

TEST(ArrowMesh, SizesChangedWhileRunningShowOnTheNextFrame) {
  ArrowScene s;
  s.arrow->stemLength = 2;
  s.arrow->stemWidth = 0.5f;
  s.arrow->tipWidth = 1.2f;
  s.tw.Step();
  // Half of 0.5 is 0.25, and half of 1.2 is 0.6 at the stem's end, x 2.
  EXPECT_EQ(s.arrow->mesh->vertices()[1], vec3(0, 0.25f, 0));
  EXPECT_EQ(s.arrow->mesh->vertices()[4], vec3(2, 0.6f, 0));
}

TEST(ArrowPivot, FollowsTheBallWithTheOffsetsAndKeepsItsZ) {
  ArrowScene s;
  s.arrow->xOffset = 0.25f;
  s.arrow->yOffset = -0.5f;
  s.pivot->transform().SetRotation(AngleAxis(30, {0, 0, 1}));
  s.ball->transform().SetPosition({4, 6, 3});
  s.tw.Step();
  // 4 + 0.25 and 6 - 0.5: the offsets run along world axes despite the 30 degree turn, and the
  // ball's z of 3 is ignored.
  EXPECT_EQ(s.pivot->transform().position(), vec3(4.25f, 5.5f, -0.5f));
  EXPECT_NEAR(s.pivot->transform().eulerAngles().z, 30, 1e-3);  // turning is the player's
  EXPECT_TRUE(s.tw.log().Lines().empty());
}

TEST(ArrowPivot, AnArrowWithoutAParentLogsNullEveryFrameAndStaysPut) {
  ArrowScene s(false);
  // The constructor has already run a frame, whose line would make the count 4.
  s.tw.log().Clear();
  s.tw.Step(3);
  EXPECT_EQ(s.tw.log().Count("null"), 3);
  EXPECT_EQ(s.arrow->transform().position(), vec3(0.f));
  EXPECT_EQ(s.arrow->verticesList.size(), 7u);  // still built
}

}  // namespace
