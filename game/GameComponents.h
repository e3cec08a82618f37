#pragma once

namespace Zandrel {

// Every game component type, by the name scene files use, and the
// operations their buttons may call.
void RegisterGameComponents();

}  // namespace Zandrel
