#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include <glm/vec2.hpp>

#include "app/automation/Script.h"
#include "platform/ui/UiMath.h"

// Plays a script against the running game, one frame at a time, so every front end can drive
// it from its own loop: BeforeFrame() feeds this frame's input (or finishes commands that need no
// frame), the front end runs the frame, AfterFrame() counts the time that passed.
class ScriptRunner {
 public:
  enum class Status { Running, Finished, Quit, Failed };

  explicit ScriptRunner(Script script);

  Status BeforeFrame();
  void AfterFrame(float step);
  // "<file>:<line>: <command>: <reason>" after a failure.
  const std::string& error() const { return error_; }

  // Front ends that draw set this; without it a screenshot command fails with a clear reason.
  std::function<bool(const std::string& file, std::string& error)> takeScreenshot;

 private:
  bool Fail(const std::string& why);
  // Starts the command at pc_; false when it failed. Sets framesLeft_ / the step machine.
  bool Start(const ScriptCommand& c);
  bool StartTap(const ScriptCommand& c, bool onlyIfActive);
  std::string Resolve(const std::string& file) const;
  bool WriteFile(const std::string& file, const std::string& text);

  // A tap waits (at most kTapTimeout) until its target takes a press where it stays put.
  bool StepTapWait();

  enum class Kind { None, Wait, Frames, TapWait, Press, Drag, Pinch, WaitState };
  Script script_;
  std::size_t pc_ = 0;   // the command running now
  bool started_ = false;  // pc_ has been started
  std::string error_;
  bool quit_ = false;

  Kind kind_ = Kind::None;
  double waitUntil_ = 0;
  double elapsed_ = 0;
  std::int64_t framesLeft_ = 0;
  int step_ = 0;       // progress inside a press, drag or pinch
  int steps_ = 0;      // frames a drag or pinch moves over
  glm::vec2 from_{0.0f}, to_{0.0f};
  float d0_ = 0, d1_ = 0;
  std::string tapPath_;
  std::string tapWhy_;  // why the waiting tap cannot press yet
  bool tapSeen_ = false;  // tapRect_ holds the target's place in the frame before
  plat::ui::UiRect tapRect_;
  double tapUntil_ = 0;
  bool booted_ = false;
  int wantState_ = 0;
  double timeoutAt_ = 0;
  float lastStep_ = 1.0f / 60.0f;
};
