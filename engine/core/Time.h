#pragma once
// The world's clocks. Scaled time drives the game and physics; real time is
// the frame's wall (or simulated) time, unaffected by the time scale.

namespace engine {

struct Time {
  double timeScale = 1.0;
  double fixedDeltaTime = 0.02;

  double deltaTime = 0;          // scaled, this frame
  double unscaledDeltaTime = 0;  // real, this frame
  double time = 0;               // scaled clock
  double realtimeSinceStartup = 0;
  double fixedTime = 0;          // scaled time simulated by fixed steps
  long frameCount = 0;
  bool inFixedStep = false;
  int fixedStepsLeft = 0;        // in this frame, counting the step under way

  // The game's one way of changing speed: the fixed step follows the scale.
  void SetTimeScale(double scale) {
    timeScale = scale;
    fixedDeltaTime = scale * 0.02;
  }
};

}  // namespace engine
