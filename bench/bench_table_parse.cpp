// Table parse speed: a generated 1,000-row scene table, as text and into row objects.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "frame/tables/D2TableMgr.h"
#include "frame/tables/RefScene.h"
#include "platform/log/Log.h"

namespace {
const std::string& TableText() {
  // Built on the first call and kept. Both benchmarks fetch it before their loops, so generating
  // the text is not timed.
  static const std::string text = [] {
    std::string t = "Generated scenes\nIndex\tWordId\tSceneName\tSceneType\tNeeleMaxCount\tUnlockMoney\n";
    for (int i = 1; i <= 1000; ++i)
      t += std::to_string(i) + "\t" + std::to_string(i) + "\tScene_" + std::to_string(i) + "\t" +
           (i % 2 ? "Back" : "Face") + "\t12\t" + std::to_string(i * 2500) + ".5\r\n";
    return t;
  }();
  return text;
}

void BM_LoadTableByText_1000Rows(benchmark::State& state) {
  const std::string& text = TableText();
  for (auto _ : state) {
    D2Table t = D2TableMgr::LoadTableByText("scene", text, 2, 3);
    benchmark::DoNotOptimize(t.size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LoadTableByText_1000Rows)->Unit(benchmark::kMicrosecond);

void BM_LoadByTable_RefScene_1000Rows(benchmark::State& state) {
  plat::Log::SetConsole(false);
  const std::string& text = TableText();
  for (auto _ : state) {
    // A new map for each pass, so no rows are left from the one before; its destruction is timed
    // too.
    std::map<int, RefScene> map;
    // The text is parsed again here, so subtract the other benchmark's time to estimate the cost
    // of the row objects alone.
    D2TableMgr::LoadByTable(map, D2TableMgr::LoadTableByText("scene", text, 2, 3));
    benchmark::DoNotOptimize(map.size());
  }
}
BENCHMARK(BM_LoadByTable_RefScene_1000Rows)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
