#pragma once
#include "frame/bus/Singleton.h"

// The side services the boot initialises and the game asks nothing more of yet. Each is its own
// class, so the boot order names it and a service that grows gets its own header then.
template <class T>
class SideService : public Singleton<T> {
 public:
  void Init() { initialised = true; }
  bool initialised = false;
};

class GradeMgr : public SideService<GradeMgr> {};
class ScoreMgr : public SideService<ScoreMgr> {};
class ShopMgr : public SideService<ShopMgr> {};
class TaskMgr : public SideService<TaskMgr> {};
class SignMgr : public SideService<SignMgr> {};
class SettingsMgr : public SideService<SettingsMgr> {};
