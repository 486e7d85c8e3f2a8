/*
 * Measures what one tick of the game's managers costs during a running treatment. A shared set-up
 * resets the world, loads the tables, installs the wiring, starts the managers and fills the
 * needle slots; the benchmarks then call the same tick function, either once per iteration or for
 * a whole hour of frames. The managers are singletons, so the set-up has to come before the first
 * tick.
 */
#include <benchmark/benchmark.h>

#include "app/Wiring.h"
#include "frame/boot/Launch.h"
#include "frame/tables/RefDataMgr.h"
#include "frame/tables/RefScene.h"
#include "frame/tables/RefUnits.h"
#include "platform/core/Time.h"
#include "platform/core/WorldReset.h"
#include "platform/log/Log.h"
#include "simulation/AdMgr.h"
#include "simulation/BattleMgr.h"
#include "simulation/NeedleMgr.h"

namespace {
// A treatment in progress in scene 1: every slot holds an earning needle of level 3.
void StartTreatmentWithTwelveNeedles() {
  plat::ResetWorldForTests();
  plat::Log::SetLevel(plat::LogLevel::Off);
  RefDataMgr::Instance().LoadGeneric<int, RefScene>(RefScene::cacheMap);
  RefDataMgr::Instance().LoadGeneric<int, RefUnits>(RefUnits::cacheMap);
  InstallWiring();
  Launch::Logic().initManagers();
  auto& battle = BattleMgr::Instance();
  battle.ChangeBattleState(BattleState::Idle);
  battle.SwitchGoBed();
  battle.SwitchTreat();
  auto& needles = NeedleMgr::Instance();
  for (int i = 0; i < 12; ++i) needles.DesignateAddNeedle(3);
  // Has to follow the adds, because the loop reaches only needles already in the dictionary.
  for (auto& [slot, needle] : needles.currentNeedleInfoDic) needle->isGetMoney = true;
}

// What the boot component does each frame in Main.
void Tick() {
  plat::Time::BeginFrame(1.0f / 60);
  const float speed = Launch::Logic().isDoubleSpeed() ? 3.0f : 1.0f;
  Launch::Logic().tickManagers(speed);
}

void BM_SimulationFrameTick(benchmark::State& state) {
  StartTreatmentWithTwelveNeedles();
  AdMgr::Instance().StartDoubleSpeed();
  for (auto _ : state) {
    Tick();
    // Starts double speed again once it has ended, so a long run keeps ticking at factor 3.
    if (!AdMgr::Instance().IsDoubleSpeed()) AdMgr::Instance().StartDoubleSpeed();
  }
  benchmark::DoNotOptimize(NeedleMgr::Instance().currentNeedleSpeed);
}
BENCHMARK(BM_SimulationFrameTick);

void BM_OneHourOfGameTime(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    StartTreatmentWithTwelveNeedles();
    state.ResumeTiming();
    // 216,000 frames of 1/60 s make 3,600 s before any speed factor.
    for (int frame = 0; frame < 60 * 60 * 60; ++frame) Tick();
  }
  benchmark::DoNotOptimize(NeedleMgr::Instance().currentNeedleSpeed);
}
BENCHMARK(BM_OneHourOfGameTime)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
