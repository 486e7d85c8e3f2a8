// Money notation speed: every amount on screen goes through ACNum each refresh.
#include <benchmark/benchmark.h>

#include <vector>

#include "frame/tables/RefDataMgr.h"
#include "frame/tables/RefUnits.h"
#include "frame/util/ToolMgr.h"
#include "platform/core/WorldReset.h"
#include "platform/log/Log.h"

namespace {
// Google Benchmark calls each function several times, but the filled cacheMap makes later calls
// return at once, so the reset and the load run once.
void LoadUnits() {
  if (!RefUnits::cacheMap.empty()) return;
  plat::ResetWorldForTests();
  plat::Log::SetConsole(false);
  RefDataMgr::LoadGeneric<int, RefUnits>(RefUnits::cacheMap);
}

// A spread from small change to late-game amounts, with and without decimals.
const std::vector<double>& Amounts() {
  static const std::vector<double> a = {0,      7,       999.5,     1234,      12000,     123456,
                                        999960, 1234567, 5.5e9,     3.25e12,   7.77e15,   1.2345e21,
                                        9.9e30, 4.2e45,  1.005e100, 6.02e200,  1.8e300,   -2500};
  return a;
}

void BM_ACNum_Spread(benchmark::State& state) {
  LoadUnits();
  ToolMgr& tool = ToolMgr::Instance();
  const auto& amounts = Amounts();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tool.ACNum(amounts[i], false, 3));
    // Wraps after the last of the 18 amounts, so one iteration formats one value and the reported
    // time is a mean over the spread.
    if (++i == amounts.size()) i = 0;
  }
}
BENCHMARK(BM_ACNum_Spread);

void BM_ACNum_Fixed(benchmark::State& state) {
  LoadUnits();
  ToolMgr& tool = ToolMgr::Instance();
  // The argument times 1.2345 gives an amount with several digits: 500 becomes 617.25 and
  // 500000000 becomes 617250000. It is worked out before the loop, so only ACNum is timed.
  const double x = static_cast<double>(state.range(0)) * 1.2345;
  for (auto _ : state) benchmark::DoNotOptimize(tool.ACNum(x, false, 3));
}
BENCHMARK(BM_ACNum_Fixed)->Arg(500)->Arg(500000)->Arg(500000000);
}  // namespace

BENCHMARK_MAIN();
