/*
 * Passes static calls to the routine host inside the single instance, so routines started here
 * share one host.
 */
#include "frame/boot/CoDelegator.h"

plat::RoutineHandle CoDelegator::StartRoutine(plat::Routine routine, std::string name) {
  return Instance()->host_.Start(std::move(routine), std::move(name));
}

void CoDelegator::StopRoutine(const plat::RoutineHandle& handle) { Instance()->host_.Stop(handle); }

void CoDelegator::StopRoutine(std::string_view name) { Instance()->host_.Stop(name); }
