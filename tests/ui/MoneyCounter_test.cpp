/*
 * Drives a money label's count frame by frame at 60 steps a second and checks the number shown
 * after each stretch. Snap sets the start, SetTarget gives the new sum, and Step moves the shown
 * value towards it. Coins in flight hold a rise back until one lands or the hold runs out.
 */
#include "ui/MoneyCounter.h"

#include <gtest/gtest.h>

namespace {
constexpr float kStep = 1.0f / 60.0f;

double Count(MoneyCounter& c, float seconds) {
  double shown = c.shown();
  for (float t = 0; t < seconds - 1e-6f; t += kStep) shown = c.Step(kStep);
  return shown;
}
}  // namespace

TEST(MoneyCounter, ARiseCountsUpOverAFewTenthsAndAFallShowsAtOnce) {
  MoneyCounter c;
  c.Snap(100);
  c.SetTarget(200);
  EXPECT_NEAR(c.Step(kStep), 100 + 100 * (kStep / MoneyCounter::kCountSeconds), 1e-3);
  // One step has already run, so this stops at half the count. The bounds of 130 and 170 around
  // 150 leave room for frame rounding.
  const double half = Count(c, MoneyCounter::kCountSeconds / 2 - kStep);
  EXPECT_GT(half, 130);
  EXPECT_LT(half, 170);
  EXPECT_EQ(Count(c, MoneyCounter::kCountSeconds / 2 + 2 * kStep), 200);
  EXPECT_TRUE(c.settled());

  // More while counting: it counts on from where it is, never back.
  c.SetTarget(300);
  const double mid = Count(c, 0.2f);
  c.SetTarget(400);
  EXPECT_GE(c.Step(kStep), mid);
  EXPECT_EQ(Count(c, MoneyCounter::kCountSeconds + kStep), 400);

  // A purchase: at once.
  c.SetTarget(50);
  EXPECT_EQ(c.shown(), 50);
  EXPECT_TRUE(c.settled());
}

TEST(MoneyCounter, CoinsInFlightHoldTheCountUntilTheFirstLandsAndTheLastIsKnown) {
  MoneyCounter c;
  c.Snap(0);
  c.CoinsLaunched(3);
  c.SetTarget(90);
  EXPECT_EQ(Count(c, 1.0f), 0) << "no coin has landed yet";
  EXPECT_EQ(c.held(), 90);
  EXPECT_FALSE(c.CoinLanded());
  // The first landing releases the whole 90, not a third of it.
  EXPECT_EQ(c.held(), 0);
  EXPECT_GT(c.Step(kStep), 0);
  EXPECT_FALSE(c.CoinLanded());
  EXPECT_TRUE(c.CoinLanded()) << "the last coin";
  EXPECT_FALSE(c.CoinLanded()) << "no coin left in the air";
  EXPECT_EQ(Count(c, MoneyCounter::kCountSeconds + kStep), 90);

  // Coins that never land (a screen change took them) hold it a few seconds at most.
  c.CoinsLaunched(15);
  c.SetTarget(190);
  EXPECT_EQ(Count(c, MoneyCounter::kMaxHoldSeconds - 0.1f), 90);
  EXPECT_EQ(Count(c, 0.2f + MoneyCounter::kCountSeconds + kStep), 190);
}
