#pragma once
// A fingerprint of the match's state at the end of a run: the four actors'
// positions and velocities, both scores, the coins, the level and the
// state. Two runs that print the same hash ended in the same place.
#include <cstdint>
#include <string>

namespace engine {
class World;
}

namespace Zandrel {

class StateHash {
 public:
  static uint64_t Of(const engine::World& world);
  static std::string Hex(uint64_t hash);
};

}  // namespace Zandrel
