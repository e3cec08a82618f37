#pragma once
// The shared random generator. One stream for the whole game, so that a seed
// reproduces a run. Whole-number ranges exclude the upper end; real ranges
// include both ends.
#include <cstdint>

namespace engine {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed);
  uint64_t SeedValue() const { return seed_; }

  int Range(int minInclusive, int maxExclusive);      // min when max <= min
  float Range(float minInclusive, float maxInclusive);
  float Value();  // [0, 1]
  uint64_t NextU64();

 private:
  uint64_t seed_ = 1;
  uint64_t s_[4] = {};
};

}  // namespace engine
