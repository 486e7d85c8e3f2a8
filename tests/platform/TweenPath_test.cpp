/*
 * Checks a Catmull-Rom path through its two ways of asking for a point: by parameter, where each
 * whole number is one of the given points, and by distance along the curve, from 0 to length().
 * Asking by distance is what gives an even pace, and one test measures that against the parameter
 * form. Distances outside the path clamp to its ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <glm/geometric.hpp>

#include "platform/tween/CatmullRomPath.h"

using namespace plat;

namespace {
void ExpectNear(const glm::vec3& a, const glm::vec3& b, float tol = 1e-5f) {
  EXPECT_NEAR(glm::distance(a, b), 0.0f, tol) << "(" << a.x << "," << a.y << "," << a.z << ") vs (" << b.x << ","
                                              << b.y << "," << b.z << ")";
}

// The last gap is about 0.24 long against 1.1 to 1.2 for the others, which gives the pace test
// something to even out.
const std::vector<glm::vec3> kSpiral = {{0, 0, 0}, {1, 0.5f, 0}, {1.5f, 0, 1}, {0.5f, -0.5f, 1.5f}, {0, 0, 0.5f}, {0.2f, 0.1f, 0.4f}};
}  // namespace

TEST(CatmullRomPath, PassesThroughEveryPointExactly) {
  CatmullRomPath path(kSpiral);
  // A tolerance of 0 allows no rounding error at the given points.
  for (std::size_t i = 0; i < kSpiral.size(); ++i) ExpectNear(path.PointAtParameter(static_cast<float>(i)), kSpiral[i], 0);
  ExpectNear(path.PointAtDistance(0), kSpiral.front(), 0);
  ExpectNear(path.PointAtDistance(path.length()), kSpiral.back(), 0);
  ExpectNear(path.PointAtDistance(path.length() * 2), kSpiral.back(), 0);
  ExpectNear(path.PointAtDistance(-1), kSpiral.front(), 0);
}

TEST(CatmullRomPath, EvenlySpacedCollinearPointsGiveAStraightEvenLine) {
  CatmullRomPath path({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  EXPECT_NEAR(path.length(), 3.0f, 1e-5f);
  ExpectNear(path.PointAtDistance(1.5f), {1.5f, 0, 0}, 1e-4f);
  ExpectNear(path.PointAtDistance(0.25f), {0.25f, 0, 0}, 1e-4f);
}

TEST(CatmullRomPath, EqualDistancesAreNearlyEqualStepsAlongACurvyPath) {
  CatmullRomPath path(kSpiral);
  const int n = 200;
  // Gives the longest step divided by the shortest; 1 would be a perfectly even pace.
  auto spread = [&](auto point) {
    std::vector<float> steps;
    for (int i = 1; i <= n; ++i) steps.push_back(glm::distance(point(i - 1), point(i)));
    const auto [lo, hi] = std::minmax_element(steps.begin(), steps.end());
    return *hi / *lo;
  };
  const float byDistance = spread([&](int i) { return path.PointAtDistance(path.length() * i / n); });
  const float segments = static_cast<float>(kSpiral.size() - 1);
  // Each of the 5 segments gets 40 of the 200 steps whatever its length, so steps in the short
  // last one are much smaller.
  const float byParameter = spread([&](int i) { return path.PointAtParameter(segments * i / n); });
  // Ten chords per segment even out segments of very different lengths, up to the speed
  // change inside one chord.
  EXPECT_GT(byParameter, 3.0f);
  EXPECT_LT(byDistance, 1.35f);
}

TEST(CatmullRomPath, DegenerateInputs) {
  CatmullRomPath none;
  EXPECT_EQ(none.length(), 0.0f);
  ExpectNear(none.PointAtDistance(1), {0, 0, 0}, 0);
  CatmullRomPath one({{1, 2, 3}});
  EXPECT_EQ(one.length(), 0.0f);
  ExpectNear(one.PointAtDistance(1), {1, 2, 3}, 0);
  // Repeated points make zero-length chords that must not divide by zero.
  CatmullRomPath repeated({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}});
  EXPECT_GT(repeated.length(), 0.0f);
  const glm::vec3 mid = repeated.PointAtDistance(repeated.length() / 2);
  // A division of zero by zero would show up here as NaN, which isfinite rejects.
  EXPECT_TRUE(std::isfinite(mid.x) && std::isfinite(mid.y) && std::isfinite(mid.z));
  ExpectNear(repeated.PointAtDistance(repeated.length()), {1, 0, 0}, 0);
}
