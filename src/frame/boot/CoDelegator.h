#pragma once
#include <string>
#include <string_view>

#include "frame/bus/SingletonComponent.h"
#include "platform/routine/RoutineHost.h"

// The routine host of code that is not a component; lives on the boot scene object.
class CoDelegator : public SingletonComponent<CoDelegator> {
 public:
  static constexpr const char* kTypeName = "CoDelegator";

  static plat::RoutineHandle StartRoutine(plat::Routine routine, std::string name = {});
  static void StopRoutine(const plat::RoutineHandle& handle);
  static void StopRoutine(std::string_view name);

  plat::RoutineHost& host() { return host_; }

 private:
  plat::RoutineHost host_;
};
