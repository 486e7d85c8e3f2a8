#pragma once
#include <cstdint>

#include <glm/vec3.hpp>

namespace plat {

// Randomness of the effects, apart from the game's generator: how many particles were drawn on
// screen never changes a game draw, so runs with the same seed stay identical with or without
// effects. Each effect gets its own stream, seeded in creation order from this module's seed.
class EffectRandom {
 public:
  // The module seed (fixed unless set); the streams of effects created afterwards follow it.
  static void Seed(std::uint64_t seed);
  static std::uint64_t NextStreamSeed();

  explicit EffectRandom(std::uint64_t seed = 0) : state_(seed) {}
  std::uint64_t Next();
  float Value01();                      // 0..1
  float Range(float lo, float hi);      // lo..hi
  glm::vec3 UnitVector();               // uniform on the sphere

 private:
  std::uint64_t state_;
};

}  // namespace plat
