// The player's slide at touch-down, on small courts built around it: it
// ends on a floor on its own side of the divider, the body and the held
// ball clear of every wall, also when it starts wedged against a ledge.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/character/GroundProbe.h"
#include "tests/player/GameSceneFixture.h"

using namespace engine;
using namespace Zandrel;
using player_testing::GameScene;

namespace {

struct Box {
  vec3 center, scale;
};

TEST(Slide, EndsOnAFloorOnItsOwnSideClearOfWalls) {
  const Box divider{{0, 0.5f, 0}, {0.5f, 1, 3}};  // court 7's
  const Box tallDivider{{0, 1, 0}, {0.5f, 2, 3}};  // court 5's
  const Box platform2{{6, 3.8f, 0}, {2, 0.4f, 3}};
  struct Case {
    const char* what;
    vec3 feet, ball;
    std::vector<Box> boxes;
    float maxFeetX;  // its own side ends there
    float minFeetX = -100;  // it got at least this close to the ball
  };
  const Case cases[] = {
      // Court 12's Platform1, its underside 1.6 up: the capsule overlaps its edge.
      {"starting wedged by a ledge's edge", {-5.19f, 0, 0}, {-2.5f, 0.35f, 0}, {{{-6.5f, 1.8f, 0}, {2, 0.4f, 3}}},
       100, -2.6f},
      {"a ball across the divider", {-3, 0, 0}, {2, 0.35f, 0}, {divider}, -0.25f - 0.35f, -2.f},
      {"a ball on a platform across the divider", {-3, 0, 0}, {6, 4.35f, 0}, {divider, platform2}, -0.6f, -2.f},
      {"a ball on top of the divider", {-3, 0, 0}, {0.1f, 2.35f, 0}, {tallDivider}, -0.25f - 0.35f, -2.f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    GameScene g;
    for (const Box& b : k.boxes) {
      auto& wall = g.world().CreateObject("Wall");
      wall.SetLayer(8);
      wall.transform().SetPosition(b.center);
      wall.transform().SetLocalScale(b.scale);
      wall.AddComponent<BoxCollider>();
    }
    g.player->transform().SetPosition(k.feet);
    g.ball->transform().SetPosition(k.ball);
    g.ballRb->SetVelocity(vec3(0.f));
    g.Step();
    g.Down(g.BallPos());
    g.StepRealSeconds(0.3);  // the slide is over; still holding
    ASSERT_TRUE(g.player->isBallInHand);
    const vec3 feet = g.player->transform().position();
    const vec3 held = g.BallPos();
    const PhysicsWorld& physics = *g.world().GetService<PhysicsWorld>();
    const LayerMask ground = LayerMask::Layer(8);
    float floor = 0;
    ASSERT_TRUE(GroundProbe::FloorBelow(physics, feet + vec3(0, 0.3f, 0), ground, 60.f, floor));
    EXPECT_NEAR(feet.y, floor, 0.05f) << "feet at " << feet.x << ", " << feet.y;
    EXPECT_LE(feet.x, k.maxFeetX) << "across the divider, at " << feet.x << ", " << feet.y;
    EXPECT_GE(feet.x, k.minFeetX) << "short of its ball";
    Collider* found[4] = {};
    EXPECT_EQ(physics.OverlapCapsule(feet + vec3(0, 0.45f, 0), feet + vec3(0, 1.45f, 0), 0.33f, found, 4, ground), 0)
        << "the body in a wall at " << feet.x;
    EXPECT_EQ(physics.OverlapCapsule(held, held, 0.34f, found, 4, ground), 0)
        << "the held ball in a wall at " << held.x << ", " << held.y;
  }
}

}  // namespace
