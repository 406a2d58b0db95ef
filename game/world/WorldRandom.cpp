/*
 * Both range overloads draw from one Mersenne Twister, seeded from random_device at first use, so
 * seed() fixes every draw that follows it.
 */
#include "game/world/WorldRandom.h"

#include <random>

namespace openride::world {

namespace {
std::mt19937& generator() {
  static std::mt19937 g{std::random_device{}()};
  return g;
}
}  // namespace

float WorldRandom::range(float min, float max) {
  // Written as a negation so that a NaN bound also returns min.
  if (!(max > min)) return min;
  // nextafter keeps max itself among the draws.
  std::uniform_real_distribution<float> d(min, std::nextafter(max, max + 1.0f));
  float v = d(generator());
  return v > max ? max : v;
}

int WorldRandom::range(int min, int max) {
  // A range with a single value returns without a draw and leaves the generator's sequence where
  // it was.
  if (max - 1 <= min) return min;
  return std::uniform_int_distribution<int>(min, max - 1)(generator());
}

void WorldRandom::seed(std::uint32_t value) { generator().seed(value); }

}  // namespace openride::world
