#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "app/Cli.h"
#include "app/automation/ScriptRunner.h"

class Bot;
class BotLog;
class Game;

// Exit code of a run whose script could not be read or had a line that failed.
inline constexpr int kExitScriptFailed = 1;

// What every front end's loop shares: the --frames / --seconds limit, quit signals and the
// --script runner or the --bot. Each frame: if (!run.BeforeFrame()) stop; run the frame; run.AfterFrame(step).
class RunControl {
 public:
  explicit RunControl(const CliOptions& options);
  ~RunControl();

  // Loads the script or starts the bot, if any; false with the message printed (then exit with
  // ExitCode()).
  bool Start();
  // A front end that draws offers screenshots to the script.
  void SetScreenshot(std::function<bool(const std::string& file, std::string& error)> take);
  // False when the run is over: the limit is reached, a quit was asked for, or the script ended.
  bool BeforeFrame();
  void AfterFrame(float step);
  // Whether a script is still playing (a front end that paces itself may hurry it along).
  bool scriptPlaying() const { return script_ != nullptr; }
  // The script ends the run when it ends, except in a window, where the player takes over.
  void SetKeepRunningAfterScript(bool keep) { keepRunning_ = keep; }

  // The process exit code after game.Quit(): a failed script first, then the game's own.
  int ExitCode(const Game& game) const;

 private:
  const CliOptions& o_;
  std::unique_ptr<ScriptRunner> script_;
  std::unique_ptr<Bot> bot_;
  std::unique_ptr<BotLog> botLog_;
  std::FILE* botLogFile_ = nullptr;
  std::int64_t frames_ = 0;
  double played_ = 0;
  std::int64_t maxFrames_ = -1;
  bool scriptFailed_ = false;
  bool keepRunning_ = false;
};
