#pragma once
#include <string>
#include <vector>

#include "platform/routine/Routine.h"
#include "ui/BaseWindow.h"

namespace plat {
class Animator;
}
namespace plat::ui {
class Button;
class Text;
}  // namespace plat::ui

// A short message that closes itself: shown closeTime seconds, then its panel plays "Close" and
// the window closes kCloseDelay later. A tap on it starts the closing at the next frame. A second
// request while it is open only changes its text.
class NimboMsgTipWindow : public BaseWindowWrapper<NimboMsgTipWindow> {
 public:
  static constexpr const char* kNoAdTip = "No Ad Ready!";
  static constexpr float kCloseDelay = 0.5f;  // the panel's closing animation, game seconds

  NimboMsgTipWindow();

  plat::ui::Text* txtTitle = nullptr;
  plat::Animator* m_anim = nullptr;
  plat::ui::Button* btnClose = nullptr;
  float curTime = 0;
  float closeTime;
  plat::RoutineHandle coDelay;  // the closing routine while it runs, else empty

  void ShowNoAdTip();
  // titleStr is a key of the language service, formatted with objs.
  void ShowTip(const std::string& titleStr, const std::vector<std::string>& objs = {});
  bool IsClosing() const;

  void InitCtrl() override;
  void OnPreOpen() override;
  void OnOpen() override;
  void OnClose() override;
  void InitMsg() override;
  void ClearMsg() override;
  void Update() override;
  void OnCloseClick();

 private:
  void StopClosing();
  static plat::Routine CloseRoutine(plat::Handle<NimboMsgTipWindow> self);
};
