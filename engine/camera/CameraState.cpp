/*
 * Gives each pipeline stage a printable name; a value outside the enum yields "?", never null.
 */
#include "engine/camera/CameraState.h"

namespace engine {

const char* CameraStageName(CameraStage stage) {
  switch (stage) {
    case CameraStage::Body: return "Body";
    case CameraStage::Aim: return "Aim";
    case CameraStage::Noise: return "Noise";
    case CameraStage::Finalize: return "Finalize";
  }
  return "?";
}

}  // namespace engine
