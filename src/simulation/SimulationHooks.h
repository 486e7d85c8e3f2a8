#pragma once
#include <functional>

// The three places where the simulation reaches into presentation and UI. The app's wiring
// installs them at boot; until then the hand counts as idle and the windows are logged as requested.
struct SimulationHooks {
  std::function<bool()> isHandBusy;
  std::function<void(int level)> showNewNeedleWindow;
  std::function<void()> showRateWindow;

  static SimulationHooks& Get();
  static bool IsHandBusy();
  static void ShowNewNeedleWindow(int level);
  static void ShowRateWindow();
};
