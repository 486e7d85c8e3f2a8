#pragma once
#include "app/Cli.h"

class Game;

// Runs the real frame loop with no window and the null renderer at a fixed step, as fast as the
// CPU allows, until --frames / --seconds are used up, the script ends or a quit signal arrives.
// Returns the process exit code.
int RunHeadless(Game& game, const CliOptions& options);
