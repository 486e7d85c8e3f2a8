/*
 * Keeps one shared set of callbacks and forwards each static call to the matching one; an empty
 * callback gives false or a log line instead of a call.
 */
#include "simulation/SimulationHooks.h"

#include <string>

#include "platform/core/WorldReset.h"
#include "platform/log/Log.h"

SimulationHooks& SimulationHooks::Get() {
  static SimulationHooks hooks;
  return hooks;
}

namespace {
// Assigning a fresh object empties all three callbacks at once, so they have to be installed again
// after this stage.
const plat::ResetRegistration kReset{plat::ResetStage::Installed, [] { SimulationHooks::Get() = {}; }};
}  // namespace

bool SimulationHooks::IsHandBusy() { return Get().isHandBusy ? Get().isHandBusy() : false; }

void SimulationHooks::ShowNewNeedleWindow(int level) {
  if (Get().showNewNeedleWindow) Get().showNewNeedleWindow(level);
  else plat::Log::Info("Window requested: NewNeedleWindow level " + std::to_string(level));
}

void SimulationHooks::ShowRateWindow() {
  if (Get().showRateWindow) Get().showRateWindow();
  else plat::Log::Info("Window requested: RateWindow");
}
