/*
 * Connects the window code to the component registry and to the game states, which reach the
 * window manager through two callbacks.
 */
#include "ui/WindowFramework.h"

#include "frame/boot/GameStateMgr.h"
#include "platform/resources/ComponentRegistry.h"
#include "platform/ui/UiComponents.h"
#include "ui/UIRootTwoD.h"
#include "ui/WindowInfo.h"
#include "ui/WindowMgr.h"

void RegisterWindowComponents(plat::ComponentRegistry& registry) {
  plat::ui::RegisterUiComponents(registry);
  WindowInfo::Register(registry);
  registry.Register<UIRootTwoD>("UIRootTwoD");
}

void InstallWindowMgrHooks() {
  GameStateMgr::WindowHooks hooks;
  // The manager is looked up when a hook runs, not when it is installed.
  hooks.closeGroupWindow = [](int group) { WindowMgr::Instance().CloseGroupWindow(group); };
  hooks.openWindow = [](const std::string& windowClass) { WindowMgr::Instance().OpenWindow(windowClass); };
  GameStateMgr::InstallWindowHooks(std::move(hooks));
}
