// The main HUD from its shipped layout during a treatment with twelve needles: a frame with no
// message (its per-frame checks, the tweens, the UI layout and draw list) and one money change
// (the four refreshes every income payment causes).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>

#include "frame/pool/ObjectPool.h"
#include "frame/tables/RefScene.h"
#include "platform/core/WorldReset.h"
#include "platform/fx/Effects.h"
#include "platform/log/Log.h"
#include "platform/loop/FrameLoop.h"
#include "platform/render/DrawList.h"
#include "platform/resources/ComponentRegistry.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiRoot.h"
#include "simulation/BattleMgr.h"
#include "simulation/CurrencyMgr.h"
#include "simulation/NeedleMgr.h"
#include "simulation/TutorialMgr.h"
#include "ui/HudWindows.h"
#include "ui/MainWindow.h"
#include "ui/WindowFramework.h"
#include "ui/WindowMgr.h"

#include "../tests/support/HeapCounter.h"

namespace {

// One frame at 60 fps, used for the warm-up and the timed frames alike.
constexpr float kStep = 1.0f / 60.0f;

RefScene Row(int id, SceneType type, int slots, double unlock) {
  RefScene r;
  r.Index = id;
  r.WordId = id;
  r.SceneName = "Clinic_" + std::to_string(id);
  r.SceneType = type;
  r.NeeleMaxCount = slots;
  r.UnlockMoney = unlock;
  return r;
}

// Builds the HUD without the whole game: two scene rows made by hand, the component registrations,
// the managers, then the window. The components are registered before OpenWindow, which builds the
// window from its layout. Both benchmarks call this at their start, so each run begins from a
// reset world.
MainWindow* BootHudInTreat() {
  plat::ResetWorldForTests();
  plat::Log::SetLevel(plat::LogLevel::Off);  // the atlas may not be there: no sprite lines
  // emplace keeps a row that is already there, and every boot gives the same two rows.
  RefScene::cacheMap.emplace(1, Row(1, SceneType::Back, 12, 0));
  RefScene::cacheMap.emplace(2, Row(2, SceneType::Face, 15, 30000));
  plat::ComponentRegistry& registry = plat::ComponentRegistry::Main();
  RegisterWindowComponents(registry);
  plat::RegisterEffectComponents(registry);
  RegisterHudWindows(registry);
  plat::ui::UiRoot::SetScreenSize({1080, 1920});
  ObjectPool::Instance().Init();
  BattleMgr::Instance().Init();
  TutorialMgr::Instance().Init();
  NeedleMgr::Instance().Init();
  WindowMgr::Instance().OpenWindow<MainWindow>();
  MainWindow* hud = MainWindow::Instance();
  for (auto& [slot, info] : NeedleMgr::Instance().currentNeedleInfoDic) {
    // Spreads the needles over levels 1 to 4: slot 1 gets level 2, slot 3 level 4 and slot 4 level
    // 1.
    info->SetLevel(1 + slot % 4);
    info->isGetMoney = true;
  }
  NeedleMgr::Instance().RefData();
  CurrencyMgr::Instance().SetMoney(123456);
  // The state is set directly, and the HUD is then told of the same state to play its change of
  // the bottom bar.
  BattleMgr::Instance().battleState = BattleState::Treat;
  hud->BottomShowAnimation(BattleState::Treat);
  // 90 frames are 1.5 s, run here so that the opening work is not measured.
  for (int i = 0; i < 90; ++i) plat::FrameLoop::RunFrame(kStep);
  return hud;
}

void BM_HudFrameInTreat(benchmark::State& state) {
  BootHudInTreat();
  plat::DrawList list;
  plat::ui::CollectUiDraws(list);  // buffers at their working size
  const long long before = heap_counter::allocations.load();
  for (auto _ : state) {
    plat::ui::UiInput::BeginFrame();
    plat::FrameLoop::RunFrame(kStep);
    // Emptied before each collection, so that "draws" below counts the entries of one frame, the
    // last.
    list.Clear();
    plat::ui::CollectUiDraws(list);
    benchmark::DoNotOptimize(list.ui.data());
  }
  state.counters["allocs/frame"] =
      static_cast<double>(heap_counter::allocations.load() - before) / static_cast<double>(state.iterations());
  state.counters["draws"] = static_cast<double>(list.ui.size());
}
BENCHMARK(BM_HudFrameInTreat)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// No frame runs between the changes, so this measures only what AddMoney does at once, not the
// tweens or the drawing that follow in later frames.
void BM_HudMoneyChange(benchmark::State& state) {
  BootHudInTreat();
  // Read after the boot, so its allocations are left out of the mean.
  const long long before = heap_counter::allocations.load();
  for (auto _ : state) CurrencyMgr::Instance().AddMoney(1);
  state.counters["allocs/change"] =
      static_cast<double>(heap_counter::allocations.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HudMoneyChange)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
