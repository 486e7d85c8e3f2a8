#include "frame/boot/GameStateMgr.h"

#include "platform/log/Log.h"

namespace {
GameStateMgr::WindowHooks& Hooks() {
  static GameStateMgr::WindowHooks hooks;
  return hooks;
}

void OpenWindow(const std::string& windowClass) {
  if (Hooks().openWindow) Hooks().openWindow(windowClass);
  else plat::Log::Info("Window requested: " + windowClass);
}
}  // namespace

void GameStateMgr::InstallWindowHooks(WindowHooks hooks) { Hooks() = std::move(hooks); }

void GameStateMgr::SwitchState(GameState state) {
  if (state == curState) {
    plat::Log::Error("The Same State, Please Check Code");
    return;
  }
  preState = curState;
  curState = state;
  plat::Log::Info(std::string("GameState: ") + EnumToString(preState) + " -> " +
                  (EnumToString(state) ? EnumToString(state) : std::to_string(static_cast<int>(state))));
  constexpr int kStateCount = 5;
  for (int g = 0; g < kStateCount; ++g)
    if (Hooks().closeGroupWindow) Hooks().closeGroupWindow(g);
  switch (state) {
    case GameState::None: break;
    case GameState::Loading: OpenWindow("LoadingWindow"); break;
    case GameState::Main: OpenWindow("MainWindow"); break;
    case GameState::Battle: OpenWindow("BattleWindow"); break;
    case GameState::GameOver: OpenWindow("GameOverWindow"); break;
    default: {
      const char* name = EnumToString(state);
      plat::Log::Error(std::string("Undefined:") + (name ? name : std::to_string(static_cast<int>(state))));
    }
  }
}
