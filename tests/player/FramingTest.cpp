// The duel's framing in the game scene: on every court, with the default
// portrait window, both characters wherever they stand on the floor and the
// goal stay on screen and below the score bar, wherever the followed ball is.
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "game/match/LevelManager.h"
#include "tests/player/GameSceneFixture.h"

using namespace engine;
using namespace Zandrel;
using player_testing::GameScene;

namespace {

constexpr float kTopBar = 230;  // pixels of the score bar over the court

TEST(Framing, BothCharactersAndTheGoalShowOnEveryCourt) {
  GameScene g;
  Camera* camera = Camera::main(g.world());
  ASSERT_EQ(camera->pixelWidth(), 540);
  ASSERT_EQ(camera->pixelHeight(), 960);
  LevelManager* levels = LevelManager::Instance();
  const int courts = static_cast<int>(levels->levels.size());
  ASSERT_GE(courts, 10);
  for (int court = 1; court <= courts; ++court) {
    levels->level = court;
    levels->LoadLevel();
    g.Step(2);
    const vec3 goal = levels->goal->transform().position();
    // Inside the side walls, where a character of radius 0.35 can stand.
    const float left = -8 + 0.35f, right = 8 - 0.35f;
    for (const float ballX : {left, 0.f, right}) {
      g.ball->transform().SetPosition({ballX, 0.4f, 0});
      g.Step(2);  // the camera follows in the frame's late update
      std::vector<std::pair<const char*, vec3>> points = {
          {"goal left", goal + vec3(-1.1f, -0.8f, 0)}, {"goal right", goal + vec3(1.1f, -0.8f, 0)},
          {"goal top", goal + vec3(0, 1.9f, 1.0f)},
      };
      for (const float x : {left, right}) {
        points.push_back({"feet", vec3(x, 0, 0)});
        points.push_back({"head", vec3(x, 2.0f, 0)});
      }
      for (const auto& [what, p] : points) {
        const vec3 s = camera->WorldToScreenPoint(p);
        EXPECT_TRUE(s.x >= 0 && s.x <= 540 && s.y >= 0 && s.y <= 960 - kTopBar)
            << "court " << court << ", ball at " << ballX << ": " << what << " (" << p.x << ", " << p.y
            << ") shows at (" << s.x << ", " << s.y << ")";
      }
    }
  }
}

}  // namespace
