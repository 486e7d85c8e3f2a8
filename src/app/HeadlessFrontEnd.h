#pragma once
#include "app/Cli.h"

class Game;

// Runs the real frame loop with no window at a fixed step (as fast as the CPU allows when
// --headless, else at real-time pace), until
// --frames / --seconds are used up or a quit signal arrives. Returns the process exit code
// (Game::ExitCode()).
int RunHeadless(Game& game, const CliOptions& options);
