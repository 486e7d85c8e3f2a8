#pragma once
#include "frame/tables/BaseRefDataMgr.h"
#include "platform/routine/Routine.h"

// The game's table registry: loads the scene and unit tables at boot.
class RefDataMgr : public BaseRefDataMgr<RefDataMgr> {
 public:
  void InitBasic() {}
  // Loads each table in turn on the routine host, a later frame for each.
  plat::Routine Init();
};
