#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include <unistd.h>

#include "app/Cli.h"
#include "app/Game.h"
#include "app/RunControl.h"
#include "frame/boot/GameStateMgr.h"
#include "simulation/BattleMgr.h"

#include "../tests/support/HeapCounter.h"

namespace {
// One frame of the whole headless game, booted in this process as `clinic --headless` boots it,
// once it has settled in Main. Most frames of an idle game have nothing to do but tick timers;
// the few that announce something (the flying ad, an autosave) allocate for their messages and
// their write, which the mean counter shows spread over all frames.
void BM_SteadyFrameAllocations(benchmark::State& state) {
  char tmpl[] = "/tmp/clinic-bench-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  CliOptions o;
  o.headless = true;
  o.seed = 7;
  o.savePath = dir + "/save.db";
  o.logLevel = plat::LogLevel::Off;
  Game game;
  game.Boot(o);
  for (int i = 0; i < 600 && GameStateMgr::Instance().curState != GameState::Main; ++i) game.Frame(1.0f / 60);
  for (int i = 0; i < 60; ++i) game.Frame(1.0f / 60);  // past the first-tick work of Main

  std::size_t total = 0, allocatingFrames = 0, idleRun = 0, longestIdleRun = 0;
  for (auto _ : state) {
    const heap_counter::Since since;
    game.Frame(1.0f / 60);
    const auto made = static_cast<std::size_t>(since.allocations());
    total += made;
    if (made) {
      ++allocatingFrames;
      idleRun = 0;
    } else {
      longestIdleRun = std::max(longestIdleRun, ++idleRun);
    }
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["allocs_per_frame"] = static_cast<double>(total) / frames;
  state.counters["allocating_frames"] = static_cast<double>(allocatingFrames) / frames;
  state.counters["longest_idle_run"] = static_cast<double>(longestIdleRun);
  game.Quit();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SteadyFrameAllocations)->Iterations(60 * 60 * 10);  // ten minutes of play at 60 fps

// The frames of a treatment, from its start on: the hand puts the needles in, they pay every two
// seconds, the HUD counts the money up. A script taps start, as a player would, and then waits.
void BM_TreatmentFrameAllocations(benchmark::State& state) {
  char tmpl[] = "/tmp/clinic-bench-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  std::ofstream(dir + "/treat.txt") << "wait-state Idle\nwait 1.2\ntap Win_MainWindow/Root/MainBottom/Start\n"
                                       "wait-state Treat\nwait 100000\n";
  CliOptions o;
  o.headless = true;
  o.seed = 7;
  o.savePath = dir + "/save.db";
  o.scriptPath = dir + "/treat.txt";
  o.logLevel = plat::LogLevel::Off;
  Game game;
  game.Boot(o);
  RunControl run(o);
  const float step = 1.0f / 60;
  bool going = run.Start();
  for (int i = 0; going && i < 6000 && BattleMgr::Instance().battleState != BattleState::Treat; ++i) {
    going = run.BeforeFrame();
    game.Frame(step);
    run.AfterFrame(step);
  }
  if (BattleMgr::Instance().battleState != BattleState::Treat) state.SkipWithError("the treatment never started");

  // Only the game's frame counts, not the script's step around it.
  std::size_t total = 0, allocatingFrames = 0;
  for (auto _ : state) {
    run.BeforeFrame();
    const heap_counter::Since since;
    game.Frame(step);
    const auto made = static_cast<std::size_t>(since.allocations());
    run.AfterFrame(step);
    total += made;
    allocatingFrames += made != 0;
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["allocs_per_frame"] = static_cast<double>(total) / frames;
  state.counters["allocating_frames"] = static_cast<double>(allocatingFrames) / frames;
  state.counters["still_treating"] = BattleMgr::Instance().battleState == BattleState::Treat;
  game.Quit();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_TreatmentFrameAllocations)->Iterations(60 * 60 * 5);
}  // namespace

BENCHMARK_MAIN();
