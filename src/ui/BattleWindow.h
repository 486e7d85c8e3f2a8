#pragma once
#include "ui/BaseWindow.h"

// The window of the battle state, which the game never enters; its look is its layout.
class BattleWindow : public BaseWindowWrapper<BattleWindow> {
 public:
  void InitCtrl() override {}
  void OnPreOpen() override {}
  void OnOpen() override {}
  void OnPreClose() override {}
  void InitMsg() override {}
  void ClearMsg() override {}
};
