/*
 * Holds the one process-wide set of hooks, which a world reset empties, and answers with a default
 * while a hook is unset.
 */
#include "presentation/PresentationHooks.h"

#include "platform/core/WorldReset.h"

namespace {
const plat::ResetRegistration kReset{plat::ResetStage::Installed, [] { PresentationHooks::Get() = {}; }};
}  // namespace

PresentationHooks& PresentationHooks::Get() {
  static PresentationHooks hooks;
  return hooks;
}

int PresentationHooks::OpenWindowCount() {
  const auto& fn = Get().openWindowCount;
  return fn ? fn() : 1;
}
