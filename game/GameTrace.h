#pragma once
// --trace: one line per game event on standard output, stamped with the
// world's clocks (never the wall clock), so two runs can be compared.
#include <string>

namespace engine {
class World;
}

namespace Zandrel {

class GameTrace {
 public:
  static void SetEnabled(bool on);
  static bool Enabled();
  static void Event(const engine::World& world, const std::string& text);

  // The fastest contact a ball has made this run (kept whether or not the
  // trace prints), for the playtest's summary.
  static void NoteContactSpeed(float speed);
  static float FastestContact();
};

}  // namespace Zandrel
