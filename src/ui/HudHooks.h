#pragma once
#include <functional>

// What the HUD asks of the scene views when its screen changes finish: the camera's two poses
// and the clearing of the needle views. The app's wiring fills them from presentation; until
// then each call is logged, so a headless run without views still plays its treatment cycle.
struct HudHooks {
  std::function<void()> changeCameraTreat;  // CameraViewMgr.ChangeCameraTreat
  std::function<void()> changeCameraIdle;   // CameraViewMgr.ChangeCameraIdle
  std::function<void()> clearNeedleViews;   // NeedleViewMgr.Clear

  static HudHooks& Get();
  static void ChangeCameraTreat();
  static void ChangeCameraIdle();
  static void ClearNeedleViews();
};
