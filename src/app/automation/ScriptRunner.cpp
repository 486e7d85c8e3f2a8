#include "app/automation/ScriptRunner.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/OutputFiles.h"
#include "app/automation/GameDump.h"
#include "app/automation/UiPaths.h"
#include "frame/boot/GameStateMgr.h"
#include "frame/util/EnumNames.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "simulation/BattleMgr.h"

namespace {
constexpr double kDefaultStateTimeout = 60.0;
constexpr double kTimeEpsilon = 1e-6;
constexpr double kTapTimeout = 5.0;    // seconds a tap waits for its target to take input
constexpr double kBootTimeout = 60.0;  // seconds of boot the first command waits for
// The boot has loaded the tables and opened the first state's window.
bool Booted() { return GameStateMgr::HasInstance() && GameStateMgr::Instance().curState >= GameState::Main; }
}  // namespace

ScriptRunner::ScriptRunner(Script script) : script_(std::move(script)) {}

bool ScriptRunner::Fail(const std::string& why) {
  const ScriptCommand& c = script_.commands[pc_];
  error_ = script_.name + ":" + std::to_string(c.line) + ": " + c.verb + (c.rest.empty() ? "" : " " + c.rest) + ": " + why;
  return false;
}

// Files a script names are relative to the script's own folder, wherever the game was started.
std::string ScriptRunner::Resolve(const std::string& file) const {
  const std::filesystem::path p(file);
  if (p.is_absolute()) return file;
  return (std::filesystem::path(script_.name).parent_path() / p).string();
}

bool ScriptRunner::WriteFile(const std::string& file, const std::string& text) {
  std::string why;
  if (!WriteTextFile(Resolve(file), text, why)) return Fail(why);
  return true;
}

bool ScriptRunner::StartTap(const ScriptCommand& c, bool onlyIfActive) {
  if (onlyIfActive) {
    // A bot taps what it can: a dialog, an ad panel or the flying ad over the button means not now.
    plat::SceneObject* obj = FindUiObject(c.rest);
    TapPoint point;
    std::string why;
    if (!obj || !obj->GetComponent<plat::ui::Button>() || !FindTapPoint(*obj, point, why)) return true;
    from_ = to_ = point.at;
    kind_ = Kind::Press;
    step_ = 0;
    return true;
  }
  tapPath_ = c.rest;
  tapSeen_ = false;
  tapWhy_.clear();
  tapUntil_ = elapsed_ + kTapTimeout;
  kind_ = Kind::TapWait;
  return true;
}

// A press and its release come a frame apart, so the target must take input and stand where it
// stood the frame before: a window still scaling in or a panel still sliding would lose the tap.
bool ScriptRunner::StepTapWait() {
  plat::SceneObject* obj = FindUiObject(tapPath_);
  TapPoint point;
  bool ready = false;
  if (!obj) {
    tapWhy_ = "no such object";
    tapSeen_ = false;
  } else if (!FindTapPoint(*obj, point, tapWhy_)) {
    tapSeen_ = false;
  } else {
    const bool still = tapSeen_ && point.rect.min == tapRect_.min && point.rect.max == tapRect_.max;
    tapSeen_ = true;
    tapRect_ = point.rect;
    ready = still;
    tapWhy_ = "it was still moving";
  }
  if (ready) {
    from_ = to_ = point.at;
    kind_ = Kind::Press;
    step_ = 0;
  }
  return ready;
}

bool ScriptRunner::Start(const ScriptCommand& c) {
  const auto num = [&](std::size_t i) { return std::stod(c.args[i]); };
  kind_ = Kind::None;
  if (c.verb == "wait") {
    kind_ = Kind::Wait;
    waitUntil_ = elapsed_ + num(0);
  } else if (c.verb == "frames") {
    kind_ = Kind::Frames;
    framesLeft_ = static_cast<std::int64_t>(num(0));
  } else if (c.verb == "tap") {
    return StartTap(c, false);
  } else if (c.verb == "tap-if") {
    return StartTap(c, true);
  } else if (c.verb == "tap-screen") {
    from_ = to_ = {static_cast<float>(num(0)), static_cast<float>(num(1))};
    kind_ = Kind::Press;
    step_ = 0;
  } else if (c.verb == "drag" || c.verb == "pinch") {
    const bool drag = c.verb == "drag";
    kind_ = drag ? Kind::Drag : Kind::Pinch;
    from_ = {static_cast<float>(num(0)), static_cast<float>(num(1))};
    if (drag) to_ = {static_cast<float>(num(2)), static_cast<float>(num(3))};
    else d0_ = static_cast<float>(num(2)), d1_ = static_cast<float>(num(3));
    steps_ = std::max(1, static_cast<int>(std::lround(num(4) / lastStep_)));
    step_ = 0;
  } else if (c.verb == "wait-state") {
    wantState_ = static_cast<int>(*EnumFromString<BattleState>(c.args[0]));
    timeoutAt_ = elapsed_ + (c.args.size() > 1 ? num(1) : kDefaultStateTimeout);
    kind_ = Kind::WaitState;
  } else if (c.verb == "screenshot") {
    if (!takeScreenshot) return Fail("needs a renderer: run with --offscreen or in a window");
    std::string why;
    if (!CheckNotStoreFile(Resolve(c.rest), why) || !takeScreenshot(Resolve(c.rest), why)) return Fail(why);
  } else if (c.verb == "dump") {
    return WriteFile(c.rest, DumpGameState());
  } else if (c.verb == "quit") {
    quit_ = true;
  }
  return true;
}

ScriptRunner::Status ScriptRunner::BeforeFrame() {
  if (!error_.empty()) return Status::Failed;
  // Nothing runs before the boot has finished: a dump would read (and a tap press into) a game
  // whose tables are not loaded yet.
  if (!booted_ && !script_.commands.empty()) {
    if (!Booted()) {
      if (elapsed_ + kTimeEpsilon < kBootTimeout) return Status::Running;
      Fail("the game did not finish booting within " + std::to_string(static_cast<int>(kBootTimeout)) + " s");
      return Status::Failed;
    }
    booted_ = true;
  }
  for (;;) {
    if (quit_) return Status::Quit;
    if (started_) switch (kind_) {
      case Kind::None:
        break;
      case Kind::Wait:
        if (elapsed_ + kTimeEpsilon < waitUntil_) return Status::Running;
        break;
      case Kind::Frames:
        if (framesLeft_-- > 0) return Status::Running;
        break;
      case Kind::TapWait:
        if (StepTapWait()) continue;  // pressed in this very frame
        if (elapsed_ + kTimeEpsilon >= tapUntil_) {
          Fail(tapWhy_);
          return Status::Failed;
        }
        return Status::Running;
      case Kind::Press:
        // Down in one frame and up in the next, as a quick tap of a finger.
        if (step_ == 0) {
          plat::Input::PointerDown(from_.x, from_.y);
          ++step_;
          return Status::Running;
        }
        if (step_ == 1) {
          plat::Input::PointerUp(to_.x, to_.y);
          ++step_;
          return Status::Running;
        }
        break;
      case Kind::Drag:
        if (step_ == 0) plat::Input::PointerDown(from_.x, from_.y);
        if (step_ <= steps_) {
          const glm::vec2 p = from_ + (to_ - from_) * (static_cast<float>(step_) / static_cast<float>(steps_));
          if (step_ > 0) plat::Input::PointerMove(p.x, p.y);
          ++step_;
          return Status::Running;
        }
        if (step_ == steps_ + 1) {
          plat::Input::PointerUp(to_.x, to_.y);
          ++step_;
          return Status::Running;
        }
        break;
      case Kind::Pinch: {
        // Two fingers on a horizontal line through the centre, their distance going d0 -> d1.
        const float t = std::min(1.0f, static_cast<float>(step_) / static_cast<float>(steps_));
        const float half = (d0_ + (d1_ - d0_) * t) * 0.5f;
        if (step_ == 0) {
          plat::Input::TouchBegin(0, from_.x - half, from_.y);
          plat::Input::TouchBegin(1, from_.x + half, from_.y);
          ++step_;
          return Status::Running;
        }
        if (step_ <= steps_) {
          plat::Input::TouchMove(0, from_.x - half, from_.y);
          plat::Input::TouchMove(1, from_.x + half, from_.y);
          ++step_;
          return Status::Running;
        }
        if (step_ == steps_ + 1) {
          plat::Input::TouchEnd(0, from_.x - half, from_.y);
          plat::Input::TouchEnd(1, from_.x + half, from_.y);
          ++step_;
          return Status::Running;
        }
        break;
      }
      case Kind::WaitState:
        if (static_cast<int>(BattleMgr::Instance().battleState) != wantState_) {
          if (elapsed_ + kTimeEpsilon >= timeoutAt_) {
            const char* now = EnumToString(BattleMgr::Instance().battleState);
            Fail(std::string("still ") + (now ? now : "?") + " after the timeout");
            return Status::Failed;
          }
          return Status::Running;
        }
        break;
    }
    // The current command is done (or none has started yet): on to the next one.
    if (started_) ++pc_;
    started_ = false;
    kind_ = Kind::None;
    if (pc_ >= script_.commands.size()) return Status::Finished;
    started_ = true;
    if (!Start(script_.commands[pc_])) return Status::Failed;
  }
}

void ScriptRunner::AfterFrame(float step) {
  elapsed_ += step;
  if (step > 0) lastStep_ = step;
}
