#include <benchmark/benchmark.h>

#include <vector>

#include "platform/core/Time.h"
#include "platform/core/WorldReset.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/Tween.h"
#include "platform/tween/Tweens.h"

using namespace plat;

// One frame of 1,000 live tweens: half moves of scene objects (a third of them children, so
// world placement goes through a parent), half generic floats. Long durations keep them live.
static void BM_TweenFrame1000(benchmark::State& state) {
  ResetWorldForTests();
  std::vector<float> values(500, 0.0f);
  SceneObject* parent = SceneObject::Create("parent");
  parent->transform().SetPosition({1, 2, 3});
  for (int i = 0; i < 500; ++i) {
    SceneObject* o = SceneObject::Create("o", i % 3 == 0 ? parent : nullptr);
    Tween::Move(o, {static_cast<float>(i), 1, 2}, 1e6f).SetEase(i % 2 ? Ease::OutQuad : Ease::Linear);
    float* v = &values[static_cast<std::size_t>(i)];
    Tween::Float([v] { return *v; }, [v](float x) { *v = x; }, 100, 1e6f);
  }
  for (auto _ : state) {
    Time::BeginFrame(1.0f / 60);
    Tweens::Update();
    benchmark::DoNotOptimize(values.data());
  }
  state.counters["live"] = static_cast<double>(Tweens::activeCount());
  ResetWorldForTests();
}
BENCHMARK(BM_TweenFrame1000)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Start-to-finish churn: 100 short tweens started and completed per frame, as coin bursts do.
static void BM_TweenChurn100(benchmark::State& state) {
  ResetWorldForTests();
  SceneObject* o = SceneObject::Create("coin");
  int done = 0;
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) Tween::Move(o, {1, 0, 0}, 0.001f).OnComplete([&done] { ++done; });
    Time::BeginFrame(1.0f / 60);
    Tweens::Update();
  }
  benchmark::DoNotOptimize(done);
  ResetWorldForTests();
}
BENCHMARK(BM_TweenChurn100)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
