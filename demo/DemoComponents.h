#pragma once
// Small behaviours for the demo scene: they exercise the engine core (a
// saved counter, a timed sequence, a tween) before the game scene exists.
// DemoBouncer and DemoPanel (demo/DemoPanel.h) are the scene's others.
#include "engine/core/Component.h"

namespace engine {
class TextMesh;
}

namespace Zandrel {

// Counts the runs of the program in the preference store and shows the count.
class DemoRunCounter : public engine::Component {
 public:
  std::string key = "demoRuns";
  engine::Ref<engine::TextMesh> label;
  void Start() override;
  void Fields(engine::FieldVisitor& v) override;
};

// A timed sequence that logs a line every `interval` seconds of game time.
class DemoTicker : public engine::Component {
 public:
  float interval = 1;
  int ticks = 3;
  void Start() override;
  void Fields(engine::FieldVisitor& v) override;

 private:
  engine::Routine Tick();
};

// Breathes its object's scale back and forth forever.
class DemoPulse : public engine::Component {
 public:
  float amount = 1.25f;
  float duration = 0.8f;
  void Start() override;
  void Fields(engine::FieldVisitor& v) override;
};

// Registers every demo behaviour (and the button operation NextLabel).
void RegisterDemoComponents();

}  // namespace Zandrel
