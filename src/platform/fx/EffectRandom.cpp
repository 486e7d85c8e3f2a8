/*
 * Draws the effects' random numbers by stepping 64-bit SplitMix states. The module state hands out
 * one seed per NextStreamSeed call; a stream then steps only its own state, so streams don't
 * disturb each other.
 */
#include "platform/fx/EffectRandom.h"

#include <cmath>
#include "platform/core/WorldReset.h"

namespace plat {
namespace {
constexpr std::uint64_t kDefaultSeed = 0x5EED0F0E17EC7ull;
std::uint64_t g_module = kDefaultSeed;

std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace

void EffectRandom::Seed(std::uint64_t seed) { g_module = seed; }
std::uint64_t EffectRandom::NextStreamSeed() { return SplitMix(g_module); }

std::uint64_t EffectRandom::Next() { return SplitMix(state_); }

// The top 24 bits match a float's precision, and dividing by 2^24 - 1 makes both 0 and 1
// reachable.
float EffectRandom::Value01() { return static_cast<float>(static_cast<double>(Next() >> 40) / static_cast<double>((1ull << 24) - 1)); }

float EffectRandom::Range(float lo, float hi) { return lo + (hi - lo) * Value01(); }

glm::vec3 EffectRandom::UnitVector() {
  // Equal slices of z cover equal areas of a sphere, so uniform z and phi give a uniform
  // direction.
  const float z = Range(-1.0f, 1.0f);
  const float phi = Range(0.0f, 6.28318530718f);
  const float r = std::sqrt(std::fmax(0.0f, 1.0f - z * z));
  return {r * std::cos(phi), r * std::sin(phi), z};
}

namespace {
const ResetRegistration kReset{ResetStage::Settings, [] { EffectRandom::Seed(kDefaultSeed); }};
}  // namespace


}  // namespace plat
