#pragma once
// Pins chosen axes of the position the camera rig's body stage computed.
#include "engine/camera/CameraExtension.h"
#include "engine/core/Fields.h"

namespace Zandrel {

class LockCamera : public engine::CameraExtension {
 public:
  bool lockX = false;
  float m_XPosition = 10;
  bool lockY = false;
  float m_YPosition = 10;
  bool lockZ = false;
  float m_ZPosition = 10;

  void PostPipelineStageCallback(engine::VirtualCamera& vcam, engine::CameraStage stage,
                                 engine::CameraState& state, float deltaTime) override;
  void Fields(engine::FieldVisitor& v) override;
  unsigned stages() const override { return StageBit(engine::CameraStage::Body); }
};

}  // namespace Zandrel
