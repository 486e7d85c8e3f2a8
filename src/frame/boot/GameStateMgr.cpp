/*
 * Moves the game from one top-level state to another and swaps the windows to match. SwitchState
 * records the change, closes the window groups and then opens the new state's window, all through
 * hooks installed from outside.
 */
#include "frame/boot/GameStateMgr.h"

#include "platform/core/WorldReset.h"
#include "platform/log/Log.h"

namespace {
GameStateMgr::WindowHooks& Hooks() {
  static GameStateMgr::WindowHooks hooks;
  return hooks;
}

// A world reset clears the hooks, so they must be installed again afterwards.
const plat::ResetRegistration kReset{plat::ResetStage::Installed, [] { Hooks() = {}; }};

// The value's name, or its number when it has none.
std::string StateName(GameState state) {
  const char* name = EnumToString(state);
  return name ? name : std::to_string(static_cast<int>(state));
}

void OpenWindow(const std::string& windowClass) {
  if (Hooks().openWindow) Hooks().openWindow(windowClass);
  else plat::Log::Info("Window requested: " + windowClass);
}
}  // namespace

void GameStateMgr::InstallWindowHooks(WindowHooks hooks) { Hooks() = std::move(hooks); }

void GameStateMgr::SwitchState(GameState state) {
  // A fresh manager is already in None, so a first switch to None ends here too.
  if (state == curState) {
    plat::Log::Error("The Same State, Please Check Code");
    return;
  }
  // Both fields change before the hooks run, so a window that reads curState while opening sees
  // the new state.
  preState = curState;
  curState = state;
  plat::Log::Info("GameState: " + StateName(preState) + " -> " + StateName(state));
  constexpr int kStateCount = 5;
  // Groups 0 to 4 are closed before the new window opens; the other way round, the new window
  // could be closed too.
  for (int g = 0; g < kStateCount; ++g)
    if (Hooks().closeGroupWindow) Hooks().closeGroupWindow(g);
  switch (state) {
    case GameState::None: break;
    case GameState::Loading: OpenWindow("LoadingWindow"); break;
    case GameState::Main: OpenWindow("MainWindow"); break;
    case GameState::Battle: OpenWindow("BattleWindow"); break;
    case GameState::GameOver: OpenWindow("GameOverWindow"); break;
    default: plat::Log::Error("Undefined:" + StateName(state));
  }
}
