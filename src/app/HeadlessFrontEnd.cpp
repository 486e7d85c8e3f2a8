/*
 * Drives Game::Frame with a constant step until a frame limit or quit signal, then quits the game
 * and optionally prints stats.
 */
#include "app/HeadlessFrontEnd.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/Game.h"
#include "app/QuitSignals.h"
#include "app/Stats.h"

int RunHeadless(Game& game, const CliOptions& o) {
  const float step = 1.0f / static_cast<float>(o.fps);
  // -1 means no limit. With both flags the smaller count wins: --frames 100 with --seconds 1 at 60
  // fps stops after 60.
  long maxFrames = -1;
  if (o.frames) maxFrames = *o.frames;
  if (o.seconds) {
    const long bySeconds = static_cast<long>(*o.seconds * o.fps + 0.5);
    maxFrames = maxFrames < 0 ? bySeconds : std::min(maxFrames, bySeconds);
  }
  // Without --headless there is no window to pace the loop, so it keeps to real time.
  const bool paced = !o.headless;
  auto next = std::chrono::steady_clock::now();
  const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(step));
  Stats stats;
  for (long frame = 0; maxFrames < 0 || frame < maxFrames; ++frame) {
    if (QuitSignals::Requested()) break;
    const auto start = std::chrono::steady_clock::now();
    game.Frame(step);
    // Measured before the sleep, so the stats show work, not pacing.
    stats.AddFrame(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), {});
    if (paced) {
      // Advances from the previous deadline, so a late frame is caught up by shorter sleeps.
      next += period;
      std::this_thread::sleep_until(next);
    }
  }
  game.Quit();
  if (o.stats) stats.Print(stdout);
  return 0;
}
