#pragma once
#include "frame/bus/Singleton.h"

// Side service; the boot initialises it and the game asks nothing more of it yet.
class SettingsMgr : public Singleton<SettingsMgr> {
 public:
  void Init() { initialised = true; }
  bool initialised = false;
};
