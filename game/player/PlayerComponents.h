#pragma once

namespace Zandrel {

// The player's throw, the aim arrow, both balls' contacts and the camera.
void RegisterPlayerComponents();

}  // namespace Zandrel
