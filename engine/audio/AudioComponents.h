#pragma once

namespace engine {

// Registers AudioSource by name for scene files, and the engine's two stock
// clips: "beep" (a short tone) and "tune" (a four-bar looping tune).
void RegisterAudioComponents();

}  // namespace engine
