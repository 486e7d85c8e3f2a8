#pragma once
#include "ui/BaseWindow.h"

// The window of the game-over state, which the game never enters; its look is its layout.
class GameOverWindow : public BaseWindowWrapper<GameOverWindow> {
 public:
  void InitCtrl() override {}
  void OnPreOpen() override {}
  void OnOpen() override {}
  void OnPreClose() override {}
  void InitMsg() override {}
  void ClearMsg() override {}
};
