/*
 * Runs the whole app without a window on the demo scene and plays it through scripted input. One
 * step is taken after the scene loads, then the objects are looked up by name and the input events
 * are queued. The loop steps the app until 20 seconds on the world's clock, checking the ball's
 * bounds in each frame and gathering extremes and samples. What can only be judged over the whole
 * run is checked after the loop.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/platform/App.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextMesh.h"
#include "engine/render/TrailRenderer.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"
#include "game/Bootstrap.h"

namespace {

using namespace engine;

// The demo scene, headless for 20 simulated seconds: the ball keeps
// bouncing inside the court with its trail, the space key rains confetti,
// and a tap on the panel's button changes both labels.
TEST(WidgetsDemo, BallBouncesKeyBurstsAndTheButtonChangesTheLabels) {
  LogCapture log;
  App app({.headless = true});
  Zandrel::Bootstrap(app.world());
  auto script = std::make_unique<ScriptedInputSource>();
  // Taken before the move below, which empties script; events are still queued through it
  // afterwards.
  ScriptedInputSource& input = *script;
  app.input().SetSource(std::move(script));
  app.world().LoadSceneNow("widgets-demo");
  app.Step();

  World& w = app.world();
  Transform& ball = w.FindByName("Ball")->transform();
  auto* confetti = w.FindByName("Confetti")->GetComponent<ParticleSystem>();
  auto* label = w.FindByName("Label")->GetComponent<Text>();
  auto* banner = w.FindByName("Banner")->GetComponent<TextMesh>();
  auto* button = w.FindByName("Button")->GetComponent<Button>();
  ASSERT_TRUE(confetti && label && banner && button);
  input.Key(5.0, Keys::Space);
  // The centre is read now, so the button has to be in the same place when the tap arrives at 6.0.
  input.Tap(6.0, button->ScreenRect().center());

  // Both start beyond any possible height, so the first sample replaces them.
  float lowest = 1e9f, highestLate = -1e9f;
  int bounces = 0;
  bool wasFalling = false;
  int beforeKey = -1, afterKey = -1;
  size_t trailPoints = 0;
  while (w.time().realtimeSinceStartup < 20) {
    const float before = ball.position().y;
    app.Step();
    const vec3 p = ball.position();
    ASSERT_GT(p.x, -3.9f);
    ASSERT_LT(p.x, 3.9f);
    ASSERT_GT(p.y, 0.2f);
    ASSERT_LT(p.y, 3.0f) << "the ball must stay under the walls' top";
    lowest = std::min(lowest, p.y);
    if (w.time().realtimeSinceStartup > 17) highestLate = std::max(highestLate, p.y);
    const bool falling = p.y < before;
    // A bounce is a falling frame followed by one that is not: heights 0.5, 0.3, 0.4 count one.
    if (wasFalling && !falling) ++bounces;
    wasFalling = falling;
    const double t = w.time().realtimeSinceStartup;
    // Sampled once, in the first frame from 4.95 on and so ahead of the key at 5.0; -1 means not
    // sampled yet.
    if (beforeKey < 0 && t >= 4.95) beforeKey = confetti->particleCount();
    if (afterKey < 0 && t >= 5.2) afterKey = confetti->particleCount();
    trailPoints = std::max(trailPoints, ball.gameObject().GetComponent<TrailRenderer>()->points().size());
  }
  EXPECT_GE(bounces, 10);
  EXPECT_LT(lowest, 0.3f);
  EXPECT_GT(highestLate, 1.5f) << "still bouncing at the end";
  EXPECT_GT(trailPoints, 3u);
  EXPECT_EQ(beforeKey, 0) << "the opening confetti is over by then";
  EXPECT_GT(afterKey, 50);
  EXPECT_EQ(label->text(), "Nice throw! (1)");
  EXPECT_EQ(banner->text, "Nice throw!");
  EXPECT_EQ(log.CountAt(LogLevel::Error), 0);
}

}  // namespace
