/*
 * Drives one engine frame and keeps the shared list of late phases that RunFrame calls after the
 * tweens. Reset registrations empty that list and put the display settings back to their defaults.
 */
#include "platform/loop/FrameLoop.h"

#include <vector>

#include "platform/core/Time.h"
#include "platform/core/WorldReset.h"
#include "platform/loop/ProcessSettings.h"
#include "platform/routine/RoutineHost.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tweens.h"

namespace plat {
namespace {
// Built on the first call, so a phase can be added while other files' statics are still being
// constructed.
std::vector<std::function<void()>>& LatePhases() {
  static std::vector<std::function<void()>> phases;
  return phases;
}

const ResetRegistration kPhasesReset{ResetStage::Installed, &FrameLoop::ClearLatePhases};
// The process flags of this folder are header-only, so their reset sits here.
const ResetRegistration kSettingsReset{ResetStage::Settings, [] {
                                         ProcessSettings::SetKeepScreenAwake(false);
                                         ProcessSettings::SetVSyncInterval(0);
                                       }};
}  // namespace

void FrameLoop::AddLatePhase(std::function<void()> phase) { LatePhases().push_back(std::move(phase)); }
void FrameLoop::ClearLatePhases() { LatePhases().clear(); }

void FrameLoop::RunFrame(float rawStep) {
  Time::BeginFrame(rawStep);
  Scene& scene = Scene::Current();
  scene.UpdateComponents();
  RoutineHost::ResumeAll();
  Tweens::Update();
  // A phase must not add or clear phases, since changing the vector invalidates this loop's
  // iterators.
  for (auto& phase : LatePhases()) phase();
  scene.FlushDestroyed();
}

}  // namespace plat
