#pragma once
#include "app/Cli.h"

class Game;

// Exit code of a run whose script could not be read or had a line that failed.
inline constexpr int kExitScriptFailed = 1;

// Runs the real frame loop with no window at a fixed step (as fast as the CPU allows when
// --headless, else at real-time pace), until --frames / --seconds are used up, the script ends
// or a quit signal arrives. Returns the process exit code (Game::ExitCode(), or
// kExitScriptFailed).
int RunHeadless(Game& game, const CliOptions& options);
