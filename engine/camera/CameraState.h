#pragma once
// What a virtual camera's pipeline computes in one frame, stage by stage.
// The body stage sets the raw position, the aim stage the raw orientation;
// noise and extensions add corrections on top, so a later stage can still
// see where the body put the camera.
#include "engine/core/Math.h"

namespace engine {

enum class CameraStage { Body, Aim, Noise, Finalize };

const char* CameraStageName(CameraStage stage);

struct CameraState {
  vec3 rawPosition{0.f};
  quat rawOrientation{1.f, 0.f, 0.f, 0.f};
  vec3 positionCorrection{0.f};
  quat orientationCorrection{1.f, 0.f, 0.f, 0.f};
  vec3 referenceUp{0.f, 1.f, 0.f};
  bool hasLookAt = false;
  vec3 referenceLookAt{0.f};  // the aim target's position, when there is one

  vec3 FinalPosition() const { return rawPosition + positionCorrection; }
  quat FinalOrientation() const { return glm::normalize(rawOrientation * orientationCorrection); }
};

}  // namespace engine
