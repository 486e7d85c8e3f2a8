#pragma once
#include "ui/BaseWindow.h"

namespace plat::ui {
class Button;
}

// Asks whether the player likes the game; yes leads to the store's rating prompt.
class RateWindow : public BaseWindowWrapper<RateWindow> {
 public:
  plat::ui::Button* btnYesLike = nullptr;
  plat::ui::Button* btnNoLike = nullptr;

  void InitCtrl() override;
  void InitMsg() override;
  void ClearMsg() override;
  void OnClickYewLike();
  void OnclickNoLike();
};
