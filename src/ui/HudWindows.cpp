/*
 * Registers four window classes with the component registry, one call each, so they can be created
 * by class name.
 */
#include "ui/HudWindows.h"

#include "ui/BattleWindow.h"
#include "ui/GameOverWindow.h"
#include "ui/LoadingWindow.h"
#include "ui/MainWindow.h"

void RegisterHudWindows(plat::ComponentRegistry& registry) {
  RegisterWindowClass<MainWindow>(registry);
  RegisterWindowClass<LoadingWindow>(registry);
  RegisterWindowClass<BattleWindow>(registry);
  RegisterWindowClass<GameOverWindow>(registry);
}
