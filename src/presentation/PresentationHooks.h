#pragma once
#include <functional>

// What the views need to know of the layers above them. The app's wiring fills it; until then
// one window (the HUD) counts as open, so the camera takes input.
struct PresentationHooks {
  // How many windows are open now (the window manager's open list).
  std::function<int()> openWindowCount;

  static PresentationHooks& Get();
  static int OpenWindowCount();
};
