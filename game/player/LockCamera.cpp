/*
 * Replaces the locked axes of the raw camera position with fixed values at the Body stage and
 * ignores other stages; an unlocked axis keeps what the rig computed.
 */
#include "game/player/LockCamera.h"

using namespace engine;

namespace Zandrel {

void LockCamera::Fields(FieldVisitor& v) {
  v("lockX", lockX);
  v("m_XPosition", m_XPosition);
  v("lockY", lockY);
  v("m_YPosition", m_YPosition);
  v("lockZ", lockZ);
  v("m_ZPosition", m_ZPosition);
}

void LockCamera::PostPipelineStageCallback(VirtualCamera&, CameraStage stage, CameraState& state, float) {
  if (stage != CameraStage::Body) return;
  vec3 p = state.rawPosition;
  if (lockX) p.x = m_XPosition;
  if (lockY) p.y = m_YPosition;
  if (lockZ) p.z = m_ZPosition;
  state.rawPosition = p;
}

}  // namespace Zandrel
