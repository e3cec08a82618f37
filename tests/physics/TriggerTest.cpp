// Trigger volumes: entry and exit decided by the real shapes, and what a
// collider that leaves the world while inside reports.
#include "tests/physics/PhysicsTestScene.h"

namespace physics_test {
namespace {

class TriggerReports : public PhysicsScene {
 protected:
  // The slab is 1 unit high, so at y 0 it spans -0.5 to 0.5. Recording the goal as well as the
  // ball lets a test see both sides of a pass.
  SceneObject& Volume(const std::string& name, vec3 position) {
    SceneObject& goal = Box(name, position, {2, 1, 2});
    goal.GetComponent<BoxCollider>()->SetTrigger(true);
    Record(goal);
    return goal;
  }
};

TEST_F(TriggerReports, BallFallingThroughEntersOnceThenLeavesOnce) {
  Volume("Goal", {0, 0, 0});
  SceneObject& ball = Ball("Ball", {0, 2, 0});
  Record(ball);
  // A ball in free fall from y 2 is clear of the slab after about 0.75 s; 60 steps of 0.02 s give
  // 1.2 s.
  Steps(60);
  std::vector<std::string> seen;
  for (const Report& r : reports) seen.push_back(r.kind + " " + r.self + "<-" + r.other);
  EXPECT_EQ(seen, (std::vector<std::string>{"enter Goal<-Ball", "enter Ball<-Goal", "exit Goal<-Ball",
                                             "exit Ball<-Goal"}));
  const auto enters = Of("enter");
  const auto exits = Of("exit");
  ASSERT_EQ(enters.size(), 2u);
  ASSERT_EQ(exits.size(), 2u);
  EXPECT_LT(enters[0].step, exits[0].step);
  EXPECT_LT(enters[0].otherVelocityInside.y, 0.f);  // the goal reads the falling ball
  // Inside for as long as the 0.25 radius ball overlaps the 1 unit slab.
  const float inside = (exits[0].step - enters[0].step) * 0.02f;
  // The ball touches at centre height 0.75 and leaves at -0.75. Falling 1.25 takes about 0.50 s
  // and 2.75 about 0.75 s, so it is inside for some 0.24 s, or 12 steps.
  EXPECT_GT(inside, 0.15f);
  EXPECT_LT(inside, 0.35f);
}

TEST_F(TriggerReports, OverlapIsDecidedByShapesNotBoundingBoxes) {
  // A round volume; the balls fall past it, inside its bounding box or not.
  SceneObject& zone = tw->CreateObject("Zone");
  auto& sphere = zone.AddComponent<SphereCollider>();
  sphere.SetRadius(1);
  sphere.SetTrigger(true);
  Record(zone);
  struct Case { float offset; bool enters; };
  // Radii 1 and 0.1 touch below a distance of 1.1. An offset of 0.5 on both x and z passes at 0.71
  // and 0.6 at 0.85, but 0.85 passes at 1.20, although it is still within the box's half width of
  // 1.
  const Case cases[] = {{0.5f, true}, {0.85f, false}, {0.6f, true}};
  for (const Case& c : cases) {
    reports.clear();
    SceneObject& ball = Ball("Ball", {c.offset, 2, c.offset}, 0.1f);
    Steps(60);
    EXPECT_EQ(!Of("enter").empty(), c.enters) << "offset " << c.offset;
    tw->DestroyImmediate(ball);
  }
}

TEST_F(TriggerReports, ColliderLeavingTheWorldInsideTheVolume) {
  struct Case {
    const char* action;
    bool goalGetsExit;
    bool ballGetsExit;
  };
  const Case cases[] = {
      {"disable collider", true, true},
      {"deactivate object", true, false},
      {"destroy object", false, false},
      {"volume turns solid", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    reports.clear();
    SceneObject& goal = Volume("Goal", {0, 0, 0});
    SceneObject& ball = Ball("Ball", {0, 0, 0});
    // Kinematic keeps gravity from pulling the ball out, so only the action under test can end the
    // overlap.
    ball.GetComponent<Rigidbody>()->SetKinematic(true);  // parked inside
    Record(ball);
    Steps(3);
    // Without both entries first, the cases that expect no exit would pass for nothing.
    ASSERT_EQ(Of("enter").size(), 2u);
    reports.clear();

    // As a std::string, the == below compares text, not pointers.
    const std::string a = c.action;
    if (a == "disable collider") ball.GetComponent<Collider>()->SetEnabled(false);
    if (a == "deactivate object") ball.SetActive(false);
    if (a == "destroy object") tw->Destroy(ball);
    if (a == "volume turns solid") goal.GetComponent<Collider>()->SetTrigger(false);
    EXPECT_TRUE(reports.empty()) << "reports come after the next step, not at once";
    Steps(1);
    int goalExits = 0, ballExits = 0;
    for (const Report& r : Of("exit")) (r.self == "Goal" ? goalExits : ballExits)++;
    EXPECT_EQ(goalExits, c.goalGetsExit ? 1 : 0);
    EXPECT_EQ(ballExits, c.ballGetsExit ? 1 : 0);
    if (a == "disable collider") {
      EXPECT_FALSE(Of("exit").at(0).otherEnabled);  // the goal can tell it was not a passage
      // The ball is still inside, so switching its collider back on counts as a new entry for both
      // sides.
      ball.GetComponent<Collider>()->SetEnabled(true);
      Steps(1);
      EXPECT_EQ(Of("enter").size(), 2u);
    }
    Steps(2);
    EXPECT_EQ(Of("exit").size(), size_t(goalExits + ballExits)) << "no second exit";
    tw->DestroyImmediate(goal);
    // The destroyed ball's reference must not be used again.
    if (a != "destroy object") tw->DestroyImmediate(ball);
  }
}

}  // namespace
}  // namespace physics_test
