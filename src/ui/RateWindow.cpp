/*
 * Asks a yes or no question and closes on either answer; only yes calls ShowRate first. InitMsg
 * and ClearMsg attach and detach the same two handlers.
 */
#include "ui/RateWindow.h"

#include "frame/util/ToolMgr.h"
#include "platform/ui/Button.h"
#include "ui/WindowLookup.h"

void RateWindow::InitCtrl() {
  plat::SceneObject* root = &sceneObject();
  btnYesLike = window_lookup::Child<plat::ui::Button>(WindowName(), root, "imgBG/button/btnYes");
  btnNoLike = window_lookup::Child<plat::ui::Button>(WindowName(), root, "imgBG/button/btnNo");
  // The five stars are pictures only: no listener is bound to them, so tapping one chooses no
  // rating here.
  window_lookup::SetIcons(WindowName(), root,
                          {{"imgBG/imgHeart", "EmojiHappy"},
                           {"imgBG/Stars/Star_1", "Star"},
                           {"imgBG/Stars/Star_2", "Star"},
                           {"imgBG/Stars/Star_3", "Star"},
                           {"imgBG/Stars/Star_4", "Star"},
                           {"imgBG/Stars/Star_5", "Star"}});
}

void RateWindow::InitMsg() {
  // A button the layout lacks is skipped, here and in ClearMsg, and the other one still works.
  if (btnYesLike) btnYesLike->AddListener<&RateWindow::OnClickYewLike>(this);
  if (btnNoLike) btnNoLike->AddListener<&RateWindow::OnclickNoLike>(this);
}

void RateWindow::ClearMsg() {
  if (btnYesLike) btnYesLike->RemoveListener<&RateWindow::OnClickYewLike>(this);
  if (btnNoLike) btnNoLike->RemoveListener<&RateWindow::OnclickNoLike>(this);
}

void RateWindow::OnClickYewLike() {
  ToolMgr::Instance().ShowRate();
  WindowMgr::Instance().CloseWindow<RateWindow>();
}

void RateWindow::OnclickNoLike() { WindowMgr::Instance().CloseWindow<RateWindow>(); }
