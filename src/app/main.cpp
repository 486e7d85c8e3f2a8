/*
 * Reads the command line, opens the front end it asks for, boots the game and lets that front end
 * run it to the end. The process returns 2 for a bad command line, 1 when drawing cannot be set
 * up, 0 after help or version, and otherwise what the run returns.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/Cli.h"
#include "app/Game.h"
#include "app/front/HeadlessFrontEnd.h"
#include "app/front/OffscreenFrontEnd.h"
#include "app/front/WindowFrontEnd.h"
#include "app/QuitSignals.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = ParseCli(args, error);
  if (!options) {
    std::fprintf(stderr, "clinic: %s\n", error.c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(CliUsage(), stdout);
    return 0;
  }
  if (options->version) {
    std::puts(VersionLine().c_str());
    return 0;
  }
  QuitSignals::Install();
  plat::Log::SetLevel(options->logLevel);
  // A headless run opens no front end, so this is where its aspect comes from. An opened front end
  // sets its own afterwards.
  plat::Camera::SetScreenAspect(static_cast<float>(options->width) / static_cast<float>(options->height));
  // The window or the offscreen context opens before the boot, so a machine that cannot draw
  // stops here, with one line, before the save is touched.
  WindowFrontEnd window;
  OffscreenFrontEnd offscreen;
  // Offscreen wins when both flags are given, here and in the choice of Run below.
  if (options->offscreen || !options->headless) {
    const bool ok = options->offscreen ? offscreen.Open(*options, error) : window.Open(*options, error);
    if (!ok) {
      std::fprintf(stderr, "clinic: %s\n", error.c_str());
      return 1;
    }
  }
  // Declared after the front ends, so it is destroyed before them, while the renderer and its
  // context still exist.
  Game game;
  game.Boot(*options);
  if (options->offscreen) return offscreen.Run(game, *options);
  if (!options->headless) return window.Run(game, *options);
  return RunHeadless(game, *options);
}
