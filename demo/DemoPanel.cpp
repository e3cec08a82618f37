/*
 * Polls one key each frame to restart a particle burst, and on each NextLabel call raises a click
 * count that picks the text for both labels.
 */
#include "demo/DemoPanel.h"

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "demo/DemoBouncer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextMesh.h"
#include "engine/widgets/Text.h"

namespace engine {

void DemoPanel::Start() { input_ = world().GetService<Input>(); }

void DemoPanel::Update() {
  if (!input_ || burstKey.empty()) return;
  const char c = burstKey[0];
  const int key = c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
  if (input_->GetKeyDown(key) && burst) {
    burst->Stop();
    burst->Play();
  }
}

void DemoPanel::NextLabel() {
  ++clicks_;
  if (texts.empty()) return;
  // The count is raised first, so with two texts the first click shows texts[1].
  const std::string& t = texts[size_t(clicks_) % texts.size()];
  if (auto* l = label.get()) l->SetText(t + " (" + std::to_string(clicks_) + ")");
  if (auto* l = label3d.get()) l->text = t;
}

}  // namespace engine
