/*
 * Keeps one generator state of four words that all callers share, so each draw shifts what the
 * next caller gets. Seed spreads a single number over the four words, Next steps them, and the
 * range and float helpers shape what Next returns. Until Seed or SeedFromClock runs, draws start
 * from the fixed words in kStart.
 */
#include "platform/core/Random.h"

#include <algorithm>
#include <chrono>
#include <iterator>

#include "platform/core/WorldReset.h"

namespace plat {
namespace {
constexpr std::uint64_t kStart[4] = {0x9E3779B97F4A7C15ull, 0xBF58476D1CE4E5B9ull, 0x94D049BB133111EBull,
                                     0x2545F4914F6CDD1Dull};
std::uint64_t s[4] = {kStart[0], kStart[1], kStart[2], kStart[3]};
// Unseeded tests draw the same numbers whatever ran before them.
const ResetRegistration kReset{ResetStage::Settings, [] { std::copy(std::begin(kStart), std::end(kStart), s); }};

// k must stay within 1 to 63, because a shift by 64 is undefined.
std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Uniform in [0, bound) without modulo bias.
std::uint64_t Below(std::uint64_t bound) {
  // The largest multiple of bound that fits; draws from there up are thrown away. For bound 10 the
  // top six values are redrawn, so each remainder is equally likely. bound must not be 0.
  std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
  std::uint64_t r;
  do r = Random::Next(); while (r >= limit);
  return r % bound;
}
}  // namespace

void Random::Seed(std::uint64_t seed) {
  // SplitMix advances seed through its reference, so each word comes out different and they cannot
  // all be zero, a state Next could never leave.
  for (auto& v : s) v = SplitMix(seed);
}

void Random::SeedFromClock() {
  Seed(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
       static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
}

std::uint64_t Random::Next() {
  const std::uint64_t result = Rotl(s[1] * 5, 7) * 9;
  const std::uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotl(s[3], 45);
  return result;
}

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // Widened first, since INT_MAX minus a negative minimum would overflow int.
  auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
  return static_cast<int>(minInclusive + static_cast<std::int64_t>(Below(span)));
}

int Random::RangeInclusive(int minInclusive, int maxInclusive) {
  if (maxInclusive < minInclusive) return minInclusive;
  auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxInclusive) - minInclusive) + 1;
  return static_cast<int>(minInclusive + static_cast<std::int64_t>(Below(span)));
}

// Keeps the top 24 bits, which a float holds exactly. Dividing by 2^24 - 1 lets the result reach
// 1.
float Random::Value01() { return static_cast<float>(static_cast<double>(Next() >> 40) / static_cast<double>((1ull << 24) - 1)); }

float Random::Range(float minInclusive, float maxInclusive) {
  return minInclusive + (maxInclusive - minInclusive) * Value01();
}

}  // namespace plat
