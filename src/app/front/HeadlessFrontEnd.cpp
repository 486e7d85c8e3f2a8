/*
 * Steps the game by 1/fps seconds a frame, however long the frame really took, until RunControl
 * stops it.
 */
#include "app/front/HeadlessFrontEnd.h"

#include <chrono>
#include <cstdio>

#include "app/Game.h"
#include "app/RunControl.h"
#include "app/Stats.h"

int RunHeadless(Game& game, const CliOptions& o) {
  const float step = 1.0f / static_cast<float>(o.fps);
  RunControl run(o);
  Stats stats(o.stats);
  if (run.Start()) {
    while (run.BeforeFrame()) {
      const auto start = std::chrono::steady_clock::now();
      game.Frame(step);
      stats.AddFrame(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), {});
      run.AfterFrame(step);
    }
  }
  // Reached even when Start() fails, so the game quits before its exit code is read.
  game.Quit();
  if (o.stats) stats.Print(stdout);
  return run.ExitCode(game);
}
