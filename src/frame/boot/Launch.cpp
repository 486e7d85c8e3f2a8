/*
 * Boots the game and drives it from frame to frame. Awake prepares the process and the boot
 * object, Start launches InitClient, and that routine loads the tables before it sets up the
 * managers and enters Main. The game's own parts are called through the installed GameLogic, where
 * a missing function is skipped.
 */
#include "frame/boot/Launch.h"

#include <clocale>
#include <locale>

#include "frame/boot/CoDelegator.h"
#include "frame/boot/GameStateMgr.h"
#include "frame/tables/RefDataMgr.h"
#include "frame/util/Util.h"
#include "platform/core/WorldReset.h"
#include "platform/log/Log.h"
#include "platform/loop/ProcessSettings.h"

namespace {
Launch::GameLogic& Installed() {
  static Launch::GameLogic logic;
  return logic;
}

const plat::ResetRegistration kReset{plat::ResetStage::Installed, [] { Installed() = {}; }};
}  // namespace

void Launch::Install(GameLogic logic) { Installed() = std::move(logic); }
const Launch::GameLogic& Launch::Logic() { return Installed(); }

void Launch::Awake() {
  plat::Log::Info("Launch Awake: creating the boot component");
  plat::Log::Info(" NimboFrameWork Version:0.2.7");
  // Number text everywhere uses a point as decimal separator.
  std::setlocale(LC_ALL, "C");
  // Streams take this locale when they are created; setlocale above covers the C functions.
  std::locale::global(std::locale::classic());
  plat::ProcessSettings::SetKeepScreenAwake(true);
  plat::ProcessSettings::SetVSyncInterval(1);
  // Added here because Start runs its routine through it.
  Util::AddMissingComponent<CoDelegator>(&sceneObject());
  if (Installed().attachServices) Installed().attachServices(sceneObject());
  sceneObject().SetKeepAcrossLoads(true);
}

void Launch::Start() { CoDelegator::StartRoutine(InitClient(), "InitClient"); }

plat::Routine Launch::InitClient() {
  RefDataMgr::Instance().InitBasic();
  GameStateMgr::Instance().SwitchState(GameState::Loading);
  // Waits for the tables to finish, so the managers are not set up before them.
  co_await CoDelegator::StartRoutine(RefDataMgr::Instance().Init(), "Init");
  InitLogic();
}

void Launch::InitLogic() {
  if (Installed().initManagers) Installed().initManagers();
  // Comes after initManagers, because Update starts ticking the managers as soon as the state is
  // Main.
  GameStateMgr::Instance().SwitchState(GameState::Main);
}

void Launch::Update() {
  if (GameStateMgr::Instance().curState != GameState::Main) return;
  // Decided before the ad timers run this frame, so a boost ending now still counts.
  const bool fast = Installed().isDoubleSpeed && Installed().isDoubleSpeed();
  lastSpeed_ = fast ? 3.0f : 1.0f;
  if (Installed().tickManagers) Installed().tickManagers(lastSpeed_);
}

void Launch::OnApplicationQuit() {
  if (Installed().saveStore) Installed().saveStore();
}

void Launch::OnApplicationFocus(bool focused) {
  // Saves on losing focus only.
  if (!focused && Installed().saveStore) Installed().saveStore();
}
