#pragma once
// Switches a ragdoll between two drive strengths, upper and lower body
// apart. Key A activates, key S deactivates (S wins when both come in one
// frame); scene events may call the operations too.
#include <vector>

#include "engine/core/Component.h"

namespace engine {
class ConfigurableJoint;
class Input;
}  // namespace engine

namespace Zandrel {

class RagdollController : public engine::Component {
 public:
  bool isActive = false;
  std::vector<engine::Ref<engine::ConfigurableJoint>> upperBody;
  std::vector<engine::Ref<engine::ConfigurableJoint>> lowerBody;
  float upperBodyActivePos = 0;
  float lowerBodyActivePos = 0;
  float upperBodyDeactivePos = 0;
  float lowerBodyDeactivePos = 0;

  void ActivateRagdoll();
  void DeactivateRagdoll();

  void Start() override;
  void Update() override;
  void Fields(engine::FieldVisitor& v) override;

 private:
  engine::Input* input_ = nullptr;
};

}  // namespace Zandrel
