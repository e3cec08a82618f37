/*
 * Prints game events with the world's time when switched on, and keeps the highest contact speed
 * noted. Both states are process-wide, so they carry over from one world to the next.
 */
#include "game/GameTrace.h"

#include <cstdio>

#include "engine/core/World.h"

namespace Zandrel {

namespace {
bool gEnabled = false;
}

void GameTrace::SetEnabled(bool on) { gEnabled = on; }
bool GameTrace::Enabled() { return gEnabled; }

void GameTrace::Event(const engine::World& world, const std::string& text) {
  if (!gEnabled) return;
  std::printf("trace %8.3f %s\n", world.time().realtimeSinceStartup, text.c_str());
  // Flushed line by line, so the trace reaches the last event even if the program dies.
  std::fflush(stdout);
}

}  // namespace Zandrel

namespace Zandrel {
namespace {
float gFastest = 0;
}
void GameTrace::NoteContactSpeed(float speed) {
  if (speed > gFastest) gFastest = speed;
}
float GameTrace::FastestContact() { return gFastest; }
}  // namespace Zandrel
