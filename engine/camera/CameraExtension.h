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
  virtual void PostPipelineStageCallback(VirtualCamera& vcam, CameraStage stage, CameraState& state,
                                         float deltaTime) = 0;
};

}  // namespace engine
