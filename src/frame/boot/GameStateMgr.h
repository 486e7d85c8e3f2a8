#pragma once
#include <functional>
#include <string>

#include "frame/boot/GameState.h"
#include "frame/bus/Singleton.h"

// Switches the top-level state and the windows that belong to it.
class GameStateMgr : public Singleton<GameStateMgr> {
 public:
  // The app's wiring installs the window manager here; until then requests are only logged.
  struct WindowHooks {
    std::function<void(int group)> closeGroupWindow;
    std::function<void(const std::string& windowClass)> openWindow;
  };
  static void InstallWindowHooks(WindowHooks hooks);

  void Init() {}
  void Clear() {}
  void SwitchState(GameState state);

  GameState curState = GameState::None;
  GameState preState = GameState::None;
};
