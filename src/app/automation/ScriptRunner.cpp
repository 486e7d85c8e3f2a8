#include "app/automation/ScriptRunner.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/OutputFiles.h"
#include "app/automation/GameDump.h"
#include "app/automation/UiPaths.h"
#include "frame/util/EnumNames.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiRoot.h"
#include "simulation/BattleMgr.h"

namespace {
constexpr double kDefaultStateTimeout = 60.0;
constexpr double kTimeEpsilon = 1e-6;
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
  plat::SceneObject* obj = FindUiObject(c.rest);
  const bool active = obj && obj->activeInHierarchy();
  if (onlyIfActive && (!active || !obj->GetComponent<plat::ui::Button>())) return true;  // nothing to do
  if (!obj) return Fail("no such object");
  if (!active) return Fail("the object is not shown");
  plat::ui::UiRoot* root = plat::ui::UiRoot::Main();
  plat::ui::UiRect rect;
  if (!root) return Fail("there is no UI root");
  root->Layout();
  if (!root->ScreenRect(*obj, rect)) return Fail("the object is not under the UI root");
  const glm::vec2 at = rect.center();
  const plat::ui::RaycastHit hit = root->Raycast(at);
  const bool reachable = hit.object && (hit.object == obj || hit.object->IsChildOf(obj));
  // A bot taps what it can: a dialog, an ad panel or the flying ad over the button means not now.
  if (onlyIfActive && !reachable) return true;
  if (!hit.object) return Fail("nothing takes a press at its centre");
  if (!reachable) {
    const std::string over = UiPathOf(*hit.object);
    return Fail("covered at its centre by " + (over.empty() ? hit.object->name() : over));
  }
  from_ = to_ = at;
  kind_ = Kind::Press;
  step_ = 0;
  return true;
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
