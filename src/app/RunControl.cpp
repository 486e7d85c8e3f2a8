#include "app/RunControl.h"

#include <algorithm>
#include <cstdio>

#include "app/Game.h"
#include "app/QuitSignals.h"
#include "app/automation/Script.h"

RunControl::RunControl(const CliOptions& options) : o_(options) {
  if (o_.frames) maxFrames_ = *o_.frames;
  if (o_.seconds) {
    // Fixed-step runs count frames; a window counts the real time it played.
    const std::int64_t bySeconds = FramesForSeconds(*o_.seconds, o_.fps).value_or(0);
    if (o_.headless || o_.offscreen) maxFrames_ = maxFrames_ < 0 ? bySeconds : std::min(maxFrames_, bySeconds);
  }
}

RunControl::~RunControl() = default;

bool RunControl::Start() {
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

void RunControl::SetScreenshot(std::function<bool(const std::string&, std::string&)> take) {
  if (script_) script_->takeScreenshot = std::move(take);
}

bool RunControl::BeforeFrame() {
  if (QuitSignals::Requested()) return false;
  if (maxFrames_ >= 0 && frames_ >= maxFrames_) return false;
  if (o_.seconds && !(o_.headless || o_.offscreen) && played_ >= *o_.seconds) return false;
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
}

int RunControl::ExitCode(const Game& game) const { return scriptFailed_ ? kExitScriptFailed : game.ExitCode(); }
