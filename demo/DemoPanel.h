#pragma once
// The demo's interaction: a key plays a particle burst, and the panel's
// button (bound in the scene to NextLabel) steps a screen label and a 3D
// label through their texts.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextMesh.h"
#include "engine/widgets/Text.h"

namespace engine {

class DemoPanel : public Component {
 public:
  std::string burstKey = " ";  // one character: the key that plays the burst
  Ref<ParticleSystem> burst;
  Ref<Text> label;
  Ref<TextMesh> label3d;
  std::vector<std::string> texts{"Hello", "Thanks!"};

  void Fields(FieldVisitor& v) override {
    v("burstKey", burstKey);
    v("burst", burst);
    v("label", label);
    v("label3d", label3d);
    v("texts", texts);
  }

  void NextLabel();
  int clicks() const { return clicks_; }
  void Start() override;
  void Update() override;

 private:
  class Input* input_ = nullptr;
  int clicks_ = 0;
};

}  // namespace engine
