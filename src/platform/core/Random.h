#pragma once
#include <cstdint>

namespace plat {

// The one shared random generator (xoshiro256**), seeded from the clock unless seeded explicitly.
// Our own mapping to ranges keeps runs with the same seed identical on every standard library.
class Random {
 public:
  static void Seed(std::uint64_t seed);
  static void SeedFromClock();
  static std::uint64_t Next();
  static int Range(int minInclusive, int maxExclusive);     // min when the range is empty
  static int RangeInclusive(int minInclusive, int maxInclusive);
  static float Range(float minInclusive, float maxInclusive);
  static float Value01();  // 0..1 inclusive
};

}  // namespace plat
