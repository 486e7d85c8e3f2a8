/*
 * Decides before each frame whether the run goes on, and drives a script or a bot around it. Start
 * creates at most one of the two, BeforeFrame tests the quit flag and the limits before letting
 * them act, and AfterFrame advances the counts those limits read.
 */
#include "app/RunControl.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "app/Game.h"
#include "app/QuitSignals.h"
#include "app/automation/Bot.h"
#include "app/automation/BotLog.h"
#include "app/automation/Script.h"

// Keeps a reference to the options, so they must outlive this object.
RunControl::RunControl(const CliOptions& options) : o_(options) {
  if (o_.frames) maxFrames_ = *o_.frames;
  if (o_.seconds) {
    // Fixed-step runs count frames; a window counts the real time it played.
    const std::int64_t bySeconds = FramesForSeconds(*o_.seconds, o_.fps).value_or(0);
    // With both limits given the smaller wins: 600 frames against a time worth 300 stops at 300. A
    // duration that converts to no count gives 0, which ends the run before its first frame.
    if (o_.headless || o_.offscreen) maxFrames_ = maxFrames_ < 0 ? bySeconds : std::min(maxFrames_, bySeconds);
  }
}

// The bot's last line is written after the game has quit, so it measures the final save.
RunControl::~RunControl() {
  if (botLog_) botLog_->Finish();
  botLog_.reset();
  if (botLogFile_) std::fclose(botLogFile_);
}

bool RunControl::Start() {
  if (!o_.bot.empty()) {
    // Fixed once here so that the bot and its log get the same seed, even when it is drawn at
    // random.
    const std::uint64_t seed = o_.seed ? *o_.seed : std::random_device{}();
    bot_ = std::make_unique<Bot>(*Bot::ParseKind(o_.bot), seed);
    std::FILE* out = nullptr;
    if (!o_.botLogPath.empty()) {
      botLogFile_ = std::fopen(o_.botLogPath.c_str(), "w");
      if (!botLogFile_) {
        std::fprintf(stderr, "clinic: --bot-log: cannot write '%s'\n", o_.botLogPath.c_str());
        scriptFailed_ = true;
        return false;
      }
      out = botLogFile_;
    } else if (o_.stats) {
      out = stdout;
    }
    if (out) botLog_ = std::make_unique<BotLog>(out, o_.bot, seed, o_.savePath.empty() ? Game::DefaultSavePath() : o_.savePath);
    return true;
  }
  if (o_.scriptPath.empty()) return true;
  std::string error;
  auto parsed = LoadScript(o_.scriptPath, error);
  if (!parsed) {
    std::fprintf(stderr, "clinic: %s\n", error.c_str());
    scriptFailed_ = true;
    return false;
  }
  script_ = std::make_unique<ScriptRunner>(std::move(*parsed));
  return true;
}

// Call it after Start, which creates script_; without a script the callback is dropped.
void RunControl::SetScreenshot(std::function<bool(const std::string&, std::string&)> take) {
  if (script_) script_->takeScreenshot = std::move(take);
}

bool RunControl::BeforeFrame() {
  if (QuitSignals::Requested()) return false;
  // frames_ counts finished frames, so a limit of 3 lets three run; a negative limit means none.
  if (maxFrames_ >= 0 && frames_ >= maxFrames_) return false;
  if (o_.seconds && !(o_.headless || o_.offscreen) && played_ >= *o_.seconds) return false;
  if (bot_) bot_->BeforeFrame();
  if (!script_) return true;
  switch (script_->BeforeFrame()) {
    case ScriptRunner::Status::Running:
      return true;
    case ScriptRunner::Status::Failed:
      std::fprintf(stderr, "clinic: %s\n", script_->error().c_str());
      scriptFailed_ = true;
      return false;
    case ScriptRunner::Status::Quit:
      return false;
    case ScriptRunner::Status::Finished:
      if (!keepRunning_) return false;
      script_.reset();
      return true;
  }
  return false;
}

void RunControl::AfterFrame(float step) {
  ++frames_;
  played_ += step;
  if (script_) script_->AfterFrame(step);
  if (bot_) bot_->AfterFrame(step);
  if (botLog_) botLog_->AfterFrame(step);
}

int RunControl::ExitCode(const Game& game) const { return scriptFailed_ ? kExitScriptFailed : game.ExitCode(); }
