#include "app/HeadlessFrontEnd.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "app/Game.h"
#include "app/QuitSignals.h"
#include "app/Script.h"
#include "app/ScriptRunner.h"

int RunHeadless(Game& game, const CliOptions& o) {
  const float step = 1.0f / static_cast<float>(o.fps);
  long maxFrames = -1;
  if (o.frames) maxFrames = *o.frames;
  if (o.seconds) {
    const long bySeconds = FramesForSeconds(*o.seconds, o.fps).value_or(0);
    maxFrames = maxFrames < 0 ? bySeconds : std::min(maxFrames, bySeconds);
  }
  std::unique_ptr<ScriptRunner> script;
  if (!o.scriptPath.empty()) {
    std::string error;
    auto parsed = LoadScript(o.scriptPath, error);
    if (!parsed) {
      std::fprintf(stderr, "clinic: %s\n", error.c_str());
      game.Quit();
      return kExitScriptFailed;
    }
    script = std::make_unique<ScriptRunner>(std::move(*parsed));
  }
  // Without --headless there is no window to pace the loop, so it keeps to real time.
  const bool paced = !o.headless;
  auto next = std::chrono::steady_clock::now();
  const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(step));
  int scriptExit = 0;
  for (long frame = 0; maxFrames < 0 || frame < maxFrames; ++frame) {
    if (QuitSignals::Requested()) break;
    if (script) {
      const ScriptRunner::Status status = script->BeforeFrame();
      if (status == ScriptRunner::Status::Failed) {
        std::fprintf(stderr, "clinic: %s\n", script->error().c_str());
        scriptExit = kExitScriptFailed;
        break;
      }
      // A script that ends ends the run, as a quit does.
      if (status != ScriptRunner::Status::Running) break;
    }
    game.Frame(step);
    if (script) script->AfterFrame(step);
    if (paced) {
      next += period;
      std::this_thread::sleep_until(next);
    }
  }
  game.Quit();
  return scriptExit != 0 ? scriptExit : game.ExitCode();
}
