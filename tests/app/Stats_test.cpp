#include "app/Stats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "support/HeapCounter.h"

namespace {
// The frame time of nearest rank `fraction`, from every sample kept.
double ExactRank(std::vector<double> ms, double fraction) {
  std::sort(ms.begin(), ms.end());
  const auto k = static_cast<std::size_t>(std::max(std::ceil(fraction * static_cast<double>(ms.size())), 1.0)) - 1;
  return ms[k];
}
}  // namespace

// A day-long window adds millions of frames: the figures come from a fixed store, and a run
// without --stats keeps nothing.
TEST(Stats, AddingFramesTakesNoMemoryWithOrWithoutStats) {
  for (const bool enabled : {false, true}) {
    Stats stats(enabled);
    heap_counter::Since since;
    for (int i = 0; i < 1'000'000; ++i) stats.AddFrame(0.001 * (i % 400), {i % 90, 1000 + i % 70000});
    EXPECT_EQ(since.allocations(), 0) << (enabled ? "with" : "without") << " --stats";
    EXPECT_EQ(stats.frames(), enabled ? 1'000'000 : 0);
  }
}

TEST(Stats, MedianAndNinetyNinthPercentileAreRightToATenthOfAMillisecond) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> smooth(2.0, 40.0);
  std::exponential_distribution<double> tail(0.05);
  const struct {
    const char* name;
    std::function<double(int)> ms;
  } cases[] = {
      {"uniform", [&](int) { return smooth(rng); }},
      {"steady with hitches", [&](int i) { return i % 97 == 0 ? 250.0 + i % 13 : 16.6 + (i % 5) * 0.01; }},
      {"long tail", [&](int) { return 5.0 + tail(rng); }},
      {"rare stalls past a second", [&](int i) { return i % 300 == 0 ? 1500.0 + i : 1.234; }},
      {"all alike", [&](int) { return 8.333; }},
  };
  for (const auto& c : cases) {
    Stats stats(true);
    std::vector<double> kept;
    for (int i = 0; i < 20000; ++i) {
      const double ms = c.ms(i);
      kept.push_back(ms);
      stats.AddFrame(ms / 1000.0, {});
    }
    for (const double f : {0.5, 0.99}) EXPECT_NEAR(stats.FrameMs(f), ExactRank(kept, f), 0.1) << c.name << " at " << f;
  }
  // Past a second the figure is the longest frame: coarse, but never hidden as a short one.
  Stats stalls(true);
  for (int i = 0; i < 1000; ++i) stalls.AddFrame(i % 3 == 0 ? 2.0 + i * 0.001 : 0.016, {});
  EXPECT_NEAR(stalls.FrameMs(0.99), 2999.0, 0.1);
  EXPECT_NEAR(stalls.FrameMs(0.5), 16.0, 0.1);
}

TEST(Stats, DrawCallsAreCountedExactlyAndTrianglesWithinAPercent) {
  Stats::CountHistogram calls, triangles;
  std::vector<double> t;
  for (int i = 0; i < 5000; ++i) {
    calls.Add(40 + i % 7);
    const std::int64_t n = 1000 + static_cast<std::int64_t>(i) * 977;
    triangles.Add(n);
    t.push_back(static_cast<double>(n));
  }
  EXPECT_EQ(calls.Rank(0.5), 43);
  EXPECT_EQ(calls.max(), 46);
  EXPECT_NEAR(static_cast<double>(triangles.Rank(0.5)), ExactRank(t, 0.5), ExactRank(t, 0.5) * 0.01);
  EXPECT_EQ(triangles.max(), 1000 + 4999 * 977);
}

// The report names the passes of the frame that drew the most, so a regression in the maximum
// points at the pass that made it; the first frame of that count is the one reported.
TEST(Stats, TheBusiestFrameIsReportedWithItsPasses) {
  Stats stats(true);
  auto frame = [](int shadow, int mesh, int particles, int ui) {
    plat::RenderStats s;
    s.shadowCalls = shadow;
    s.meshCalls = mesh;
    s.particleCalls = particles;
    s.uiCalls = ui;
    s.drawCalls = shadow + mesh + particles + ui;
    return s;
  };
  stats.AddFrame(0.01, frame(3, 3, 1, 2));
  stats.AddFrame(0.01, frame(4, 4, 0, 9));
  stats.AddFrame(0.01, frame(10, 5, 1, 1));  // as many calls, later
  stats.AddFrame(0.01, frame(1, 1, 0, 1));
  EXPECT_NE(stats.Report().find("max 17 (shadow 4, mesh 4, particles 0, UI 9)"), std::string::npos) << stats.Report();
}
