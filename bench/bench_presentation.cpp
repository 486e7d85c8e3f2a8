// One presentation frame during a treatment: the managers' tick (simulation and views), routines,
// tweens, animators, effects and the draw lists for the null renderer. Two scenes: 12 placed
// needles at rest; the same with a merge in flight and 12 rising income texts (the first 0.75 s
// of a merge, while the texts rise); whole merges, from the flight to the hand's return; and the
// busy scene without the draw lists.
//
// Counters: allocs/frame over all frames; quiet_frames, the share of frames in which the bus
// carried no message; allocs/quiet_frame, the heap allocations of those frames.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <utility>

#include "../tests/support/PresentationWorld.h"
#include "platform/core/Random.h"
#include "platform/core/WorldReset.h"
#include "platform/log/Log.h"
#include "platform/render/DrawList.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneDraws.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Scene.h"

#include "../tests/support/HeapCounter.h"

namespace {

// Counts every bus message, of every id.
class MessageCounter {
 public:
  MessageCounter() { Apply<true>(std::make_integer_sequence<int, kLast + 1>{}); }
  ~MessageCounter() {
    if (Send::HasInstance()) Apply<false>(std::make_integer_sequence<int, kLast + 1>{});
  }
  MessageCounter(const MessageCounter&) = delete;
  MessageCounter& operator=(const MessageCounter&) = delete;
  long count = 0;
  void On(const Payload&) { ++count; }

 private:
  static constexpr int kLast = static_cast<int>(SendType::RefLessNeedle);
  template <bool Register, int... Ids>
  void Apply(std::integer_sequence<int, Ids...>) {
    (One<Register, Ids>(), ...);
  }
  template <bool Register, int Id>
  void One() {
    if constexpr (Id >= 1) {
      const auto cb = BroadcastCallBack::Bind<&MessageCounter::On>(this);
      if (Register) Send::RegisterMsg(static_cast<SendType>(Id), cb);
      else Send::UnregisterMsg(static_cast<SendType>(Id), cb);
    }
  }
};

// The assets of the presentation world in a folder of its own, gone afterwards.
class AssetFolder {
 public:
  AssetFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "clinic-bench-XXXXXX").string();
    dir_ = mkdtemp(tmpl.data()) ? tmpl : std::string();
    oldRoot_ = plat::Resources::Root();
    plat::Resources::SetRoot(dir_);
    pw::WriteAssets([this](const std::string& rel, const std::string& text) {
      const auto full = std::filesystem::path(dir_) / rel;
      std::filesystem::create_directories(full.parent_path());
      std::ofstream(full, std::ios::binary) << text;
    });
  }
  ~AssetFolder() {
    plat::Resources::SetRoot(oldRoot_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

 private:
  std::string dir_, oldRoot_;
};

constexpr int kTextWindow = 48;    // frames measured per scene before it is set up again (0.75 s)
constexpr int kMergeWindow = 320;  // 5 s: the merge and the hand's return are over

// A treatment with 12 placed needles; `busy` adds 12 rising texts and a merge in flight.
class Treatment {
 public:
  explicit Treatment(bool busy) : busy_(busy) {
    plat::ResetWorldForTests();
    plat::Log::SetConsole(false);
    plat::Random::Seed(5);
    assets_ = std::make_unique<AssetFolder>();
    pw::FillScenes();
    pw::RegisterComponents();
    pw::Boot(true);
    CustomerMgr::Instance().customerInfo = CustomerInfo(SexState::Women, Hairstyle::E, Clothing::B);
    LieDown();
    Place();
    // One whole scene first: the pool and the tween records have made every object they need.
    for (int i = 0; i < kMergeWindow; ++i) Frame();
    Reset();
    counter_ = std::make_unique<MessageCounter>();
  }
  ~Treatment() {
    counter_.reset();
    plat::ResetWorldForTests();
    assets_.reset();
  }

  // The scene again, from a fresh treatment view.
  void Reset() {
    NeedleViewMgr::Instance().Clear();
    BattleMgr::Instance().currentTreatTime = 0;
    LieDown();
    Place();
  }

  void Frame() {
    plat::FrameLoop::RunFrame(pw::kStep);
    if (!draws) return;
    draws_.Clear();
    plat::CollectSceneDraws(plat::Scene::Current(), draws_);
    plat::CollectEffectDraws(plat::Scene::Current(), draws_);
    renderer_.Submit(draws_);
  }
  long messages() const { return counter_ ? counter_->count : 0; }
  bool draws = true;  // fill the draw list for the null renderer

 private:
  // The HUD's steps up to the treatment; Place starts it.
  static void LieDown() {
    BattleMgr::Instance().ChangeBattleState(BattleState::GoBed);
    Send::SendMsg(SendType::ChangeCustomerTreat);
    CameraViewMgr::Instance().ChangeCameraTreat();
  }
  void Place() {
    static constexpr int kLevels[12] = {3, 3, 3, 1, 2, 4, 5, 2, 1, 4, 5, 6};
    NeedleMgr& needles = NeedleMgr::Instance();
    for (int slot = 1; slot <= 12; ++slot) {
      NeedleInfo& n = *needles.currentNeedleInfoDic.at(slot);
      if (n.Level() != kLevels[slot - 1]) n.SetLevel(kLevels[slot - 1]);
    }
    needles.RefData();
    // The needles come back with the treatment; the hand puts them all in.
    BattleMgr::Instance().ChangeBattleState(BattleState::Treat);
    NeedleViewMgr& views = NeedleViewMgr::Instance();
    for (int i = 0; i < 64 * 60 && !(views.idleAddNeedleInfo.empty() && !views.handView.isAnimatioHand); ++i) Frame();
    if (!busy_) return;
    for (int slot = 1; slot <= 12; ++slot) Send::SendMsg(SendType::ShowFlyMoney, {slot, 500.0 * slot, 0.00033f});
    needles.MergeNeedle(true);
    for (int i = 0; i < 4; ++i) Frame();  // past the first frames of the new tweens
  }

  bool busy_;
  std::unique_ptr<AssetFolder> assets_;
  std::unique_ptr<MessageCounter> counter_;
  plat::DrawList draws_;
  plat::NullRenderer renderer_;
};

void Run(benchmark::State& state, bool busy, int frameWindow, bool draws = true) {
  Treatment scene(busy);
  scene.draws = draws;
  long long allocs = 0, quietAllocs = 0;
  long frames = 0, quiet = 0, window = 0;
  for (auto _ : state) {
    if (window == frameWindow) {
      state.PauseTiming();
      scene.Reset();
      window = 0;
      state.ResumeTiming();
    }
    const long long a0 = heap_counter::allocations.load();
    const long m0 = scene.messages();
    scene.Frame();
    const long long a = heap_counter::allocations.load() - a0;
    allocs += a;
    if (scene.messages() == m0) {
      ++quiet;
      quietAllocs += a;
    }
    ++frames;
    ++window;
  }
  state.counters["allocs/frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
  state.counters["quiet_frames"] = static_cast<double>(quiet) / static_cast<double>(frames);
  state.counters["allocs/quiet_frame"] = quiet ? static_cast<double>(quietAllocs) / static_cast<double>(quiet) : 0;
}

void BM_TreatmentFrame_Resting(benchmark::State& state) { Run(state, false, kTextWindow); }
void BM_TreatmentFrame_MergeAndTexts(benchmark::State& state) { Run(state, true, kTextWindow); }
void BM_TreatmentFrame_WholeMerge(benchmark::State& state) { Run(state, true, kMergeWindow); }
// The same frame without the draw lists: what the simulation, the views and the engine's phases cost.
void BM_TreatmentFrame_MergeAndTexts_NoDraws(benchmark::State& state) { Run(state, true, kTextWindow, false); }

}  // namespace

BENCHMARK(BM_TreatmentFrame_Resting)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_TreatmentFrame_MergeAndTexts)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_TreatmentFrame_WholeMerge)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_TreatmentFrame_MergeAndTexts_NoDraws)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
