// Cost of one save of 500 changed keys (half ints, half short texts) to a real file.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/prefs/PreferenceStore.h"

namespace {

// A save that reports failure marks the run with an error, and the directory with its database is
// removed after the last pass.
void BM_Save500ChangedKeys(benchmark::State& state) {
  char tmpl[] = "/tmp/bench-save-XXXXXX";
  // mkdtemp writes the chosen name over the X characters, so the template has to be a writable
  // local array.
  if (!mkdtemp(tmpl)) {
    state.SkipWithError("cannot make a temp directory");
    return;
  }
  std::filesystem::path dir = tmpl;
  plat::PreferenceStore store;
  store.Open((dir / "save.db").string());
  std::vector<std::string> keys;
  for (int i = 0; i < 500; ++i) keys.push_back("SaveNeedleLevelName_" + std::to_string(i % 3) + "_" + std::to_string(i));
  int generation = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The generation is part of each value, so no key keeps its last saved value: keys[1] is 1001
    // in the first round and 2001 in the second.
    ++generation;
    for (int i = 0; i < 500; ++i) {
      if (i % 2) store.SetInt(keys[i], generation * 1000 + i);
      else store.SetString(keys[i], std::to_string(generation) + "00000" + std::to_string(i));
    }
    // Timing resumes for Save alone; filling the store stays out of the measurement.
    state.ResumeTiming();
    if (!store.Save()) state.SkipWithError("save failed");
  }
  state.SetItemsProcessed(state.iterations() * 500);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Save500ChangedKeys)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
