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
};

}  // namespace Zandrel
