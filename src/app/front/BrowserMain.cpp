// The browser build's entry point: the page (or node, with --headless) passes the command line.
#include <cstdio>
#include <string>
#include <vector>

#include "app/Cli.h"
#include "app/Game.h"
#include "app/front/BrowserFrontEnd.h"
#include "app/front/HeadlessFrontEnd.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto parsed = ParseCli(args, error);
  if (!parsed) {
    std::fprintf(stderr, "clinic: %s\n", error.c_str());
    BrowserFrontEnd::ShowFatal("The game cannot start: " + error);
    return 2;
  }
  if (parsed->help) {
    std::fputs(CliUsage(), stdout);
    return 0;
  }
  if (parsed->offscreen) {
    std::fprintf(stderr, "clinic: --offscreen is not part of the browser build; use --headless\n");
    return 2;
  }
  plat::Log::SetLevel(parsed->logLevel);
  if (parsed->headless) {
    plat::Camera::SetScreenAspect(static_cast<float>(parsed->width) / static_cast<float>(parsed->height));
    Game game;
    game.Boot(*parsed);
    return RunHeadless(game, *parsed);
  }
  // The page keeps running after main returns: what the frames use lives as long as the page.
  auto* options = new CliOptions(*parsed);
  auto* front = new BrowserFrontEnd();
  if (!front->Open(*options, error)) {
    std::fprintf(stderr, "clinic: %s\n", error.c_str());
    BrowserFrontEnd::ShowFatal("The game cannot start: " + error);
    return 1;
  }
  auto* game = new Game();
  game->Boot(*options);
  front->Run(*game, *options);
  return 0;
}
