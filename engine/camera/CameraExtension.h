#pragma once
// Base of components that adjust a virtual camera on the same object: after
// each stage of its pipeline the camera calls every enabled extension, in
// component order, with the state it is computing.
#include "engine/camera/CameraState.h"
#include "engine/core/Component.h"

namespace engine {

class VirtualCamera;

class CameraExtension : public Component {
 public:
  // The stages after which it may change the state, a bit (StageBit) each,
  // fixed for its type: the camera does not call it after the others.
  static constexpr unsigned StageBit(CameraStage stage) { return 1u << static_cast<unsigned>(stage); }
  static constexpr unsigned kEveryStage = 0xF;
  virtual unsigned stages() const { return kEveryStage; }
  virtual void PostPipelineStageCallback(VirtualCamera& vcam, CameraStage stage, CameraState& state,
                                         float deltaTime) = 0;
};

}  // namespace engine
