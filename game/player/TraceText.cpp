/*
 * Formats vectors and touch phases as short text for trace output.
 */
#include "game/player/TraceText.h"

#include <cstdio>

namespace Zandrel {

std::string TraceVec(const engine::vec3& v) {
  // snprintf cuts longer text to 63 characters plus the terminator; (1, -0.5, 2) gives "(1.00,
  // -0.50, 2.00)".
  char text[64];
  std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
  return text;
}

const char* TouchPhaseName(engine::TouchPhase phase) {
  switch (phase) {
    case engine::TouchPhase::Began: return "began";
    case engine::TouchPhase::Moved: return "moved";
    case engine::TouchPhase::Stationary: return "stationary";
    case engine::TouchPhase::Ended: return "ended";
    case engine::TouchPhase::Canceled: return "cancelled";
  }
  // Reached only by a value outside the cases above.
  return "?";
}

}  // namespace Zandrel
