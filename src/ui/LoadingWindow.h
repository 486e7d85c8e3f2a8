#pragma once
#include "frame/bus/Send.h"
#include "ui/BaseWindow.h"

// The window of the loading state. Its look is its layout; it listens for loading progress
// while open, which nothing sends yet.
class LoadingWindow : public BaseWindowWrapper<LoadingWindow> {
 public:
  void InitCtrl() override {}
  void OnPreOpen() override {}
  void OnOpen() override {}
  void OnPreClose() override {}
  void InitMsg() override;
  void ClearMsg() override;
  void OnDestroy() override;

 private:
  void OnLoadingProgress(const Payload&) {}
};
