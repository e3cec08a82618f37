/*
 * Writes materials and scenes into a temporary content folder, loads them into a test world and
 * checks the render components that come out. The good scenes cover material sharing, copying,
 * folder order and the accepted spellings of bursts and gradients. The bad ones must each end in a
 * ContentError that tells where the mistake is and leaves no object behind. The content folder is
 * a process-wide setting, so the fixture switches it before each test and puts it back afterwards.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/ContentError.h"
#include "engine/core/Paths.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderer.h"
#include "engine/render/TrailRenderer.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"

namespace {

using namespace engine;

// A content folder of its own: materials and a scene naming them.
class RenderScene : public ::testing::Test {
 protected:
  // The old folder is saved before it is replaced, and the component types are registered before a
  // scene names them. Ball10 is there for the ordering test: plain text order would put it ahead
  // of Ball2.
  void SetUp() override {
    RegisterRenderComponents();
    saved_ = Paths::ContentDir();
    Paths::SetContentDir(content_.path());
    Write("materials/Court.asset", R"({"type": "Material", "color": "#336699"})");
    Write("BallMaterials/Ball1.asset", R"({"type": "Material", "color": [1, 0, 0]})");
    Write("BallMaterials/Ball2.asset", R"({"type": "Material", "color": [0, 1, 0], "unlit": true})");
    Write("BallMaterials/Ball10.asset", R"({"type": "Material", "color": [0, 0, 1]})");
  }
  void TearDown() override { Paths::SetContentDir(saved_); }
  // Creates the parent folders first, since an ofstream does not make them and would fail without
  // a word.
  void Write(const std::string& rel, const std::string& text) {
    const auto f = content_.path() / rel;
    std::filesystem::create_directories(f.parent_path());
    std::ofstream(f) << text;
  }
  // Takes the scene's objects as comma-separated JSON without the outer brackets, and overwrites
  // the same scene file on each call.
  void Load(const std::string& objects) {
    Write("scenes/test.json", "{\"objects\": [" + objects + "]}");
    tw_.world().LoadSceneNow("test");
  }

  // Members are destroyed in reverse order, so the world goes before the folder its content came
  // from.
  testing_support::TempDir content_;
  std::filesystem::path saved_;
  testing_support::TestWorld tw_;
};

TEST_F(RenderScene, MaterialsByNameAreSharedAndCopiesKeepTheirMeshAndMaterials) {
  Load(R"({"name": "Ball", "components": [
            {"type": "MeshFilter", "mesh": "Sphere"},
            {"type": "SkinnedMeshRenderer", "sharedMesh": "Sphere",
             "materials": ["BallMaterials/Ball2", "Court", "#ff000080"]}]},
          {"name": "Floor", "components": [{"type": "MeshRenderer", "materials": ["Court"]}]})");
  auto* ball = tw_->FindByName("Ball")->GetComponent<SkinnedMeshRenderer>();
  auto* floor = tw_->FindByName("Floor")->GetComponent<MeshRenderer>();
  ASSERT_EQ(ball->materials.size(), 3u);
  EXPECT_TRUE(ball->materials[0]->unlit);
  EXPECT_EQ(ball->materials[1], floor->materials[0]) << "one material per file";
  // A colour string can stand in for a material name. The last two hex digits are alpha: 0x80 is
  // 128, about half, which makes the material transparent.
  EXPECT_EQ(ball->materials[2]->color, Color(1, 0, 0, 128 / 255.f));
  EXPECT_TRUE(ball->materials[2]->transparent());
  EXPECT_EQ(ball->DrawnMesh(), Primitives::Shared("Sphere"));
  // Index 7 is past the three materials, so it falls back to slot 2.
  EXPECT_EQ(ball->MaterialFor(7), ball->materials[2]) << "extra sub-meshes use the last material";

  // A run-time mesh and material survive a copy as the same objects.
  auto mesh = std::make_shared<Mesh>("arrow");
  // Neither this mesh nor the material below has a content file, so the copy can't find them by
  // file name. The handles are compared, so an equal-looking duplicate would fail.
  tw_->FindByName("Ball")->GetComponent<MeshFilter>()->mesh = mesh;
  auto made = std::make_shared<Material>(Color(0.1f, 0.2f, 0.3f, 1));
  ball->materials[0] = made;
  SceneObject& copy = tw_->Instantiate(*tw_->FindByName("Ball"));
  EXPECT_EQ(copy.GetComponent<MeshFilter>()->mesh, mesh);
  EXPECT_EQ(copy.GetComponent<SkinnedMeshRenderer>()->materials[0], made);
  EXPECT_EQ(copy.GetComponent<SkinnedMeshRenderer>()->materials[1], floor->materials[0]);
}

TEST_F(RenderScene, ResourceFoldersLoadMaterialsInNaturalOrder) {
  const auto mats = Resources::LoadAssets<Material>("BallMaterials");
  ASSERT_EQ(mats.size(), 3u);
  EXPECT_EQ(mats[0]->name(), "Ball1");
  EXPECT_EQ(mats[1]->name(), "Ball2");
  EXPECT_EQ(mats[2]->name(), "Ball10");
  // A colour given as three numbers gets alpha 1.
  EXPECT_EQ(mats[2]->color, Color(0, 0, 1, 1));
}

TEST_F(RenderScene, EffectFieldsReadFromTheScene) {
  Load(R"({"name": "Confetti", "components": [{"type": "ParticleSystem", "bursts": [[0, 30], {"time": 0.5, "count": 5}],
            "startColors": ["#ff0000", "#00ff00"], "colorOverLifetime": ["#ffffff", "#ffffff00"]}]},
          {"name": "Ball", "components": [{"type": "TrailRenderer", "time": 0.3,
            "colorGradient": [{"time": 0, "color": "#ffff00"}, {"time": 1, "color": "#ff000000"}]}]})");
  auto* ps = tw_->FindByName("Confetti")->GetComponent<ParticleSystem>();
  // A burst may be a pair of time and count or an object with those names; both forms can be mixed
  // in one list.
  EXPECT_EQ(ps->bursts, (std::vector<ParticleBurst>{{0, 30}, {0.5f, 5}}));
  EXPECT_EQ(ps->colorOverLifetime.Evaluate(1), Color(1, 1, 1, 0));
  auto* trail = tw_->FindByName("Ball")->GetComponent<TrailRenderer>();
  // Halfway between opaque yellow (1, 1, 0, 1) and clear red (1, 0, 0, 0), green and alpha are
  // both 0.5.
  EXPECT_EQ(trail->colorGradient.Evaluate(0.5f), Color(1, 0.5f, 0, 0.5f));
}

struct BadField {
  const char* what;
  const char* component;
  const char* message;  // part of the error
};

// RenderScene already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in Test a second time.
class RenderSceneErrors : public RenderScene, public ::testing::WithParamInterface<BadField> {};

// Bad content is a load error naming the file, the object and the field.
TEST_P(RenderSceneErrors, NameTheObjectAndField) {
  const BadField& b = GetParam();
  try {
    Load(std::string(R"({"name": "Thing", "components": [)") + b.component + "]}");
    // FAIL records the failure and returns from the test, so the check after the catch runs only
    // when the load threw.
    FAIL() << b.what << ": loaded";
  } catch (const ContentError& e) {
    const std::string m = e.what();
    EXPECT_NE(m.find("test.json"), std::string::npos) << m;
    EXPECT_NE(m.find("/Thing"), std::string::npos) << m;
    EXPECT_NE(m.find(b.message), std::string::npos) << m;
  }
  EXPECT_EQ(tw_->FindByName("Thing"), nullptr) << "nothing half-built is left";
}

// In order: a material with no file, a mesh name that is no built-in shape, a negative burst
// count, a number where a gradient belongs, and a run-time id that no living material has.
INSTANTIATE_TEST_SUITE_P(
    Fields, RenderSceneErrors,
    ::testing::Values(BadField{"missing material", R"({"type": "MeshRenderer", "materials": ["Nope"]})", "materials"},
                      BadField{"unknown mesh", R"({"type": "MeshFilter", "mesh": "Torus"})", "mesh"},
                      BadField{"bad burst", R"({"type": "ParticleSystem", "bursts": [[0, -3]]})", "bursts"},
                      BadField{"bad gradient", R"({"type": "TrailRenderer", "colorGradient": 3})", "colorGradient"},
                      BadField{"dead run-time material", R"({"type": "MeshRenderer", "materials": ["runtime:999999"]})",
                               "materials"}));

}  // namespace
