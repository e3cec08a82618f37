// Physics components in scene files: their fields, and bad values as load
// errors naming the file, the object and the field.
#include <fstream>

#include "engine/core/Paths.h"
#include "engine/physics/PhysicsComponents.h"
#include "tests/physics/PhysicsTestScene.h"
#include "tests/support/TempDir.h"

namespace physics_test {
namespace {

// Each test gets a content folder of its own. The component types are registered before a load,
// since the scene text names them by type. The content path is set through a static call and would
// outlive the fixture, so TearDown points it back at the normal folder for whatever runs next.
struct SceneFiles : ::testing::Test {
  testing_support::TempDir content;
  void SetUp() override {
    RegisterPhysicsComponents();
    Paths::SetContentDir(content.path());
    std::filesystem::create_directories(content.path() / "scenes");
  }
  void TearDown() override { Paths::SetContentDir(ZANDREL_CONTENT_DIR); }
  // Opening the stream truncates s.json, so a later call replaces the earlier scene. The stream is
  // a temporary: it is flushed and closed at the end of the statement, and a load right after sees
  // the whole text.
  void Write(const std::string& text) { std::ofstream(content.path() / "scenes" / "s.json") << text; }
};

TEST_F(SceneFiles, FieldsReadFromTheScene) {
  // The floor box is 1 high and centred at y -0.5, so its top is at y 0. Ball and Player stand
  // over it at x 0, which makes the rays below tell the three apart by layer and height.
  Write(R"({"objects": [
    {"name": "Floor", "layer": 8, "transform": {"position": [0, -0.5, 0]},
     "components": [{"type": "BoxCollider", "size": [10, 1, 4],
                     "material": {"bounciness": 0.2, "friction": 0.9, "bounceCombine": "Maximum"}}]},
    {"name": "Ball", "transform": {"position": [0, 3, 0]},
     "components": [{"type": "Rigidbody", "mass": 2, "useGravity": false, "velocity": [1, 0, 0],
                     "constraints": ["FreezePositionZ", "FreezeRotation"]},
                    {"type": "SphereCollider", "radius": 0.3, "isTrigger": false}]},
    {"name": "Player", "components": [{"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "direction": 1,
                                       "center": [0, 0.9, 0]}]}]})");
  testing_support::TestWorld tw(0.02);
  auto& physics = tw->AddService(std::make_unique<PhysicsWorld>());
  tw->LoadSceneNow("s");
  Rigidbody* rb = tw->FindByName("Ball")->GetComponent<Rigidbody>();
  EXPECT_EQ(rb->mass(), 2);
  EXPECT_FALSE(rb->useGravity());
  // The list of constraint names becomes one value with a bit set for each name.
  EXPECT_EQ(rb->constraints(), kFreezePositionZ | kFreezeRotation);
  EXPECT_EQ(rb->velocity(), vec3(1, 0, 0));
  auto* box = tw->FindByName("Floor")->GetComponent<BoxCollider>();
  EXPECT_EQ(box->material().bounceCombine, PhysicsCombine::Maximum);
  EXPECT_FLOAT_EQ(box->material().friction, 0.9f);
  // Bodies are in the world as soon as the scene is: the ground probe of the first frame sees them.
  RaycastHit hit;
  // No step has run since the load. The mask for layer 8 passes over the ball and the capsule,
  // which are both in the ray's way.
  ASSERT_TRUE(physics.Raycast({0, 10, 0}, {0, -1, 0}, hit, 20, LayerMask::Layer(8)));
  EXPECT_EQ(hit.collider, box);
  // Without a mask the ball comes first: centre 3 plus radius 0.3 gives 3.3.
  ASSERT_TRUE(physics.Raycast({0, 10, 0}, {0, -1, 0}, hit, 20));
  EXPECT_NEAR(hit.point.y, 3.3f, 1e-4f);
  // Height 1.8 about a centre at 0.9 spans y 0 to 1.8, so this ray meets the straight side at x
  // -0.3. With the centre ignored, the capsule would end at y 0.9 and the ray would graze its tip
  // near x 0.
  ASSERT_TRUE(physics.Raycast({-5, 0.9f, 0}, {1, 0, 0}, hit, 20));
  EXPECT_NEAR(hit.point.x, -0.3f, 1e-3f);  // the capsule, lifted by its centre
}

TEST_F(SceneFiles, BadValuesAreLoadErrorsNamingObjectAndField) {
  struct Case {
    const char* component;
    const char* expected;
  };
  // The expected text is a part of the message, so some rows leave off its end. Masses of 1e-40
  // and 1e-9 fail differently: the first is too small for a normal float and is refused as a
  // number, the second is read and then fails the minimum. The last row holds two components,
  // which works because the text is pasted into a JSON array.
  const Case cases[] = {
      {R"({"type": "Rigidbody", "mass": -1})", "/Court/Ball: Rigidbody.mass: must be at least 0.000001, got -1"},
      {R"({"type": "Rigidbody", "mass": 0})", "/Court/Ball: Rigidbody.mass: must be at least 0.000001"},
      {R"({"type": "SphereCollider", "radius": -0.5})", "/Court/Ball: SphereCollider.radius: must be zero or more"},
      {R"({"type": "CapsuleCollider", "height": -2})", "/Court/Ball: CapsuleCollider.height: must be zero or more"},
      {R"({"type": "CapsuleCollider", "radius": -1})", "/Court/Ball: CapsuleCollider.radius: must be zero or more"},
      {R"({"type": "CapsuleCollider", "direction": 3})", "/Court/Ball: CapsuleCollider.direction"},
      {R"({"type": "BoxCollider", "size": [1, 0, 1]})", "/Court/Ball: BoxCollider.size: every side must be more than zero"},
      {R"({"type": "BoxCollider", "size": [-1, 1, 1]})", "/Court/Ball: BoxCollider.size"},
      {R"({"type": "SphereCollider", "material": {"bounciness": 2}})", "SphereCollider.material: bounciness: expected 0 to 1"},
      {R"({"type": "ConfigurableJoint", "angularXDrive": {"positionSpring": -5}})",
       "ConfigurableJoint.angularXDrive: positionSpring: must be a number, zero or more"},
      {R"({"type": "Rigidbody", "constraints": ["FreezeEverything"]})", "Rigidbody.constraints: unknown constraint"},
      {R"({"type": "Rigidbody", "mass": 1e-40})", "/Court/Ball: Rigidbody.mass: expected a number from -1e6 to 1e6"},
      {R"({"type": "Rigidbody", "mass": 1e-9})", "/Court/Ball: Rigidbody.mass: must be at least 0.000001"},
      {R"({"type": "BoxCollider", "size": [1, 1e30, 1]})", "/Court/Ball: BoxCollider.size: expected a number from -1e6"},
      {R"({"type": "Rigidbody"}, {"type": "Rigidbody", "mass": 2})",
       "/Court/Ball: a second Rigidbody: an object holds at most one"},
  };
  for (const Case& c : cases) {
    Write(std::string(R"({"objects": [{"name": "Court", "children": [{"name": "Ball", "components": [)") +
          c.component + "]}]}]}");
    // A new world for each case, so the object count at the end speaks of this load alone.
    testing_support::TestWorld tw;
    tw->AddService(std::make_unique<PhysicsWorld>());
    try {
      tw->LoadSceneNow("s");
      // This failure is not fatal, so the remaining cases still run.
      ADD_FAILURE() << "loaded: " << c.component;
    } catch (const ContentError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("s.json"), std::string::npos) << what;
      EXPECT_NE(what.find(c.expected), std::string::npos) << what;
    }
    // Court, the parent, must be gone too, although the error is in its child.
    EXPECT_EQ(tw->ObjectCount(), 0u) << "nothing half-built is left";
  }
}

}  // namespace
}  // namespace physics_test
