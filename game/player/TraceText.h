#pragma once
// Short texts for --trace lines: vectors with two decimals, touch phases.
#include <string>

#include "engine/core/Math.h"
#include "engine/input/Input.h"

namespace Zandrel {

std::string TraceVec(const engine::vec3& v);
const char* TouchPhaseName(engine::TouchPhase phase);

}  // namespace Zandrel
