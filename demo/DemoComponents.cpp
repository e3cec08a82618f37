/*
 * Gives a scene small components that, once started, count runs in saved preferences, log at
 * intervals or pulse in size, and registers them by name along with the bouncer and the panel.
 */
#include "demo/DemoComponents.h"

#include "demo/DemoBouncer.h"
#include "demo/DemoPanel.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/TextMesh.h"
#include "engine/tween/Tweens.h"
#include "engine/widgets/ButtonBindings.h"

using namespace engine;

namespace Zandrel {

void DemoRunCounter::Fields(FieldVisitor& v) {
  v("key", key);
  v("label", label);
}

void DemoRunCounter::Start() {
  auto* prefs = world().GetService<PrefStore>();
  if (!prefs) return;
  // A missing key reads as 0, so the first run stores 1.
  const int runs = prefs->GetInt(key, 0) + 1;
  prefs->SetInt(key, runs);
  Log::Info("Saved counter: " + std::to_string(runs));
  if (label) label->text = "Run " + std::to_string(runs);
}

void DemoTicker::Fields(FieldVisitor& v) {
  v("interval", interval);
  v("ticks", ticks);
}

void DemoTicker::Start() { StartRoutine(Tick()); }

// Waits before each message: interval 0.5 and ticks 3 log at about 0.5, 1.0 and 1.5 s after the
// start.
Routine DemoTicker::Tick() {
  for (int i = 1; i <= ticks; ++i) {
    co_await WaitSeconds{interval};
    // Four characters of the time: 3.500000 becomes 3.50.
    Log::Info("Tick " + std::to_string(i) + " at " + std::to_string(world().time().time).substr(0, 4) + " s");
  }
}

void DemoPulse::Fields(FieldVisitor& v) {
  v("amount", amount);
  v("duration", duration);
}

// The target is relative to the object's own starting scale.
void DemoPulse::Start() {
  if (auto* tweens = world().GetService<Tweens>())
    tweens->Scale(transform(), transform().localScale() * amount, duration)
        .SetEase(Ease::InOutSine)
        .SetLoops(-1, LoopType::Yoyo);
}

void RegisterDemoComponents() {
  auto& r = ComponentRegistry::Global();
  r.Add<DemoBouncer>("DemoBouncer");
  r.Add<DemoPanel>("DemoPanel");
  ButtonBindings::Register<DemoPanel>("NextLabel", &DemoPanel::NextLabel);
  r.Add<DemoRunCounter>("DemoRunCounter");
  r.Add<DemoTicker>("DemoTicker");
  r.Add<DemoPulse>("DemoPulse");
}

}  // namespace Zandrel
