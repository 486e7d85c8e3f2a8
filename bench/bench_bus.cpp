/*
 * Measures sending one empty message on the bus to three handlers bound to separate objects.
 */
#include <benchmark/benchmark.h>

#include "frame/bus/Send.h"
#include "platform/core/WorldReset.h"

namespace {
struct Target {
  long hits = 0;
  void On(const Payload&) { ++hits; }
};

void BM_SendToThreeHandlers(benchmark::State& state) {
  plat::ResetWorldForTests();
  Target a, b, c;
  Send::RegisterMsg(SendType::MoneyChange, BroadcastCallBack::Bind<&Target::On>(&a));
  Send::RegisterMsg(SendType::MoneyChange, BroadcastCallBack::Bind<&Target::On>(&b));
  Send::RegisterMsg(SendType::MoneyChange, BroadcastCallBack::Bind<&Target::On>(&c));
  const Payload empty;
  for (auto _ : state) Send::SendMsg(SendType::MoneyChange, empty);
  benchmark::DoNotOptimize(a.hits + b.hits + c.hits);
  // Resets while a, b and c are still alive, because the registered handlers point at them.
  plat::ResetWorldForTests();
}
BENCHMARK(BM_SendToThreeHandlers);
}  // namespace

BENCHMARK_MAIN();
