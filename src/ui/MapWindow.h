#pragma once
#include <memory>
#include <vector>

#include "frame/bus/Send.h"
#include "ui/BaseWindow.h"
#include "ui/MapBtnProxy.h"

namespace plat::ui {
class Button;
}

// The map of the clinic scenes: unlock a scene with money, or switch to an unlocked one behind
// the HUD's screen mask. One entry per "Parts_" child of "imgBG/Map", in child order.
class MapWindow : public BaseWindowWrapper<MapWindow> {
 public:
  plat::ui::Button* btnClear = nullptr;
  std::vector<std::unique_ptr<MapBtnProxy>> mapBtns;  // built once; their scenes set on each open

  // Scenes change only between treatments (GoIdle, Idle) and after the tutorial; the map asks
  // again when the mask has covered the screen, since a customer may have come meanwhile.
  static bool CanChangeScene();

  void Refresh();

  void InitCtrl() override;
  void OnPreOpen() override;
  void InitMsg() override;
  void ClearMsg() override;
  void OnClickClear();
  void OnUnlockScene(const Payload& objs);
  void OnMoneyChange(const Payload& objs);
  void OnChangeScnen(const Payload& objs);
};
