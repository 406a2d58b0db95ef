#pragma once
// The random draws of the world's missions: one generator for the game,
// seedable so that a test can repeat a run.
#include <cstdint>

namespace openride::world {

struct WorldRandom {
  /// Uniform in [min, max], both ends included.
  static float range(float min, float max);
  /// Uniform in [min, max): max itself is never drawn; min when the range is empty.
  static int range(int min, int max);
  static void seed(std::uint32_t value);
};

}  // namespace openride::world
