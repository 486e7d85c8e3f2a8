/*
 * Passes static view requests on to callbacks held in one shared object; a request whose callback
 * is empty leaves just a log line.
 */
#include "ui/HudHooks.h"

#include <string>

#include "platform/core/WorldReset.h"
#include "platform/log/Log.h"

HudHooks& HudHooks::Get() {
  static HudHooks hooks;
  return hooks;
}

namespace {
// Replaces the whole object, so callbacks installed earlier are gone after this stage.
const plat::ResetRegistration kReset{plat::ResetStage::Installed, [] { HudHooks::Get() = {}; }};

// The name in what is used only for the log line.
void Call(const std::function<void()>& fn, const char* what) {
  if (fn) fn();
  else plat::Log::Info(std::string("View requested: ") + what);
}
}  // namespace

void HudHooks::ChangeCameraTreat() { Call(Get().changeCameraTreat, "CameraViewMgr.ChangeCameraTreat"); }
void HudHooks::ChangeCameraIdle() { Call(Get().changeCameraIdle, "CameraViewMgr.ChangeCameraIdle"); }
void HudHooks::ClearNeedleViews() { Call(Get().clearNeedleViews, "NeedleViewMgr.Clear"); }
