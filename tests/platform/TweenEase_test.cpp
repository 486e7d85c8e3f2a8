/*
 * Checks every easing curve against the properties all of them share, then families and single
 * curves against known values. The parameterized suite walks the Ease enum by number from 0 to
 * kEaseCount - 1, so a new curve is covered once the count grows. The family tests rest on the
 * enum's order, so a value put in out of order shifts the curves after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/tween/Ease.h"

using namespace plat;

namespace {
Ease E(int i) { return static_cast<Ease>(i); }

// Families in enum order after Linear: In, Out, InOut.
constexpr int kFamilies = (kEaseCount - 1) / 3;
// For f = 1 the three helpers give enum values 4, 5 and 6.
Ease In(int f) { return E(1 + 3 * f); }
Ease Out(int f) { return E(2 + 3 * f); }
Ease InOut(int f) { return E(3 + 3 * f); }
}  // namespace

class EveryEase : public ::testing::TestWithParam<int> {};

TEST_P(EveryEase, StartsAtZeroAndEndsAtOneExactly) {
  const Ease e = E(GetParam());
  EXPECT_EQ(EaseValue(e, 0.0f), 0.0f) << EaseName(e);
  EXPECT_EQ(EaseValue(e, 1.0f), 1.0f) << EaseName(e);
  // Progress outside 0..1 never reaches a curve formula.
  EXPECT_EQ(EaseValue(e, -0.5f), 0.0f) << EaseName(e);
  EXPECT_EQ(EaseValue(e, 1.5f), 1.0f) << EaseName(e);
  // NaN compares false with everything, so a check written as t < 0 or t > 1 would let it through
  // to a curve.
  EXPECT_EQ(EaseValue(e, std::nanf("")), 0.0f) << EaseName(e);
  EXPECT_NE(std::string(EaseName(e)), "?");
}

TEST_P(EveryEase, IsContinuousNearBothEnds) {
  const Ease e = E(GetParam());
  // Expo and elastic formulas are 2^-10 off at the ends and are cut to 0/1 there; circ is steep.
  const float tol = 2e-3f;
  EXPECT_NEAR(EaseValue(e, 1e-6f), 0.0f, tol) << EaseName(e);
  // Circ needs the most room: in-circ here is still sqrt(2e-6), about 0.0014, short of 1.
  EXPECT_NEAR(EaseValue(e, 1.0f - 1e-6f), 1.0f, tol) << EaseName(e);
}

// The names become test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(All, EveryEase, ::testing::Range(0, kEaseCount),
                         [](const auto& info) { return std::string(EaseName(E(info.param))); });

TEST(EaseFamilies, OutMirrorsInAndInOutIsPointSymmetric) {
  for (int f = 0; f < kFamilies; ++f) {
    for (float t = 0.05f; t < 1.0f; t += 0.05f) {
      // For quad at t = 0.25, out gives 0.4375 and in at 0.75 gives 0.5625, which add up to 1.
      EXPECT_NEAR(EaseValue(Out(f), t), 1.0f - EaseValue(In(f), 1.0f - t), 1e-4f) << EaseName(Out(f)) << " t=" << t;
      EXPECT_NEAR(EaseValue(InOut(f), t) + EaseValue(InOut(f), 1.0f - t), 1.0f, 1e-4f) << EaseName(InOut(f)) << " t=" << t;
    }
    EXPECT_NEAR(EaseValue(InOut(f), 0.5f), 0.5f, 1e-5f) << EaseName(InOut(f));
  }
}

TEST(EaseFamilies, KnownValuesAndOvershoots) {
  EXPECT_FLOAT_EQ(EaseValue(Ease::Linear, 0.3f), 0.3f);
  EXPECT_FLOAT_EQ(EaseValue(Ease::OutQuad, 0.5f), 0.75f);
  EXPECT_FLOAT_EQ(EaseValue(Ease::InCubic, 0.5f), 0.125f);
  EXPECT_FLOAT_EQ(EaseValue(Ease::InQuart, 0.5f), 0.0625f);
  EXPECT_FLOAT_EQ(EaseValue(Ease::InQuint, 0.5f), 0.03125f);
  EXPECT_NEAR(EaseValue(Ease::OutSine, 0.5f), std::sqrt(0.5f), 1e-6f);
  EXPECT_NEAR(EaseValue(Ease::OutBounce, 1.0f / 2.75f), 1.0f, 1e-5f);  // first bounce touches the end
  float maxBack = 0, minBack = 0, maxElastic = 0;
  // Sampling every 0.01 can miss the true peak slightly, hence the loose bounds below.
  for (float t = 0.01f; t < 1.0f; t += 0.01f) {
    maxBack = std::max(maxBack, EaseValue(Ease::OutBack, t));
    minBack = std::min(minBack, EaseValue(Ease::InBack, t));
    maxElastic = std::max(maxElastic, EaseValue(Ease::OutElastic, t));
  }
  EXPECT_NEAR(maxBack, 1.1f, 0.01f);  // the classic 10 % overshoot
  EXPECT_NEAR(minBack, -0.1f, 0.01f);
  EXPECT_GT(maxElastic, 1.0f);
}

TEST(EaseFamilies, PowerSineExpoCircCurvesAreMonotonic) {
  // Back, elastic and bounce curves are left out because they turn back on their way.
  const Ease monotone[] = {Ease::Linear, Ease::InSine, Ease::OutSine, Ease::InOutSine, Ease::InQuad, Ease::OutQuad,
                           Ease::InOutQuad, Ease::InCubic, Ease::OutCubic, Ease::InOutCubic, Ease::InQuart,
                           Ease::OutQuart, Ease::InOutQuart, Ease::InQuint, Ease::OutQuint, Ease::InOutQuint,
                           Ease::InExpo, Ease::OutExpo, Ease::InOutExpo, Ease::InCirc, Ease::OutCirc, Ease::InOutCirc};
  for (Ease e : monotone) {
    // Starting from 0 makes the first sample catch a dip below zero too.
    float prev = 0;
    for (int i = 1; i <= 100; ++i) {
      const float v = EaseValue(e, i / 100.0f);
      EXPECT_GE(v, prev) << EaseName(e) << " at " << i;
      prev = v;
    }
  }
}
