#include <cstdio>
#include <string>
#include <vector>

#include "app/Cli.h"
#include "app/Game.h"
#include "app/HeadlessFrontEnd.h"
#include "app/QuitSignals.h"
#include "platform/log/Log.h"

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
  QuitSignals::Install();
  Game game;
  game.Boot(*options);
  if (!options->headless)
    plat::Log::Warning("this build has no window front end yet; running headless");
  return RunHeadless(game, *options);
}
