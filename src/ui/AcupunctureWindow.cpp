/*
 * Offers one needle of a given level for a rewarded ad. ShowWindow stores the level, opening the
 * window copies it into shownLevel_, and a click hands that copy and the current open serial to
 * the ad callback. SuccessAd grants by the copied level, whatever the window shows by then, and
 * uses the serial to decide whether to close it.
 */
#include "ui/AcupunctureWindow.h"

#include <string>

#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "simulation/AdMgr.h"
#include "simulation/NeedleMgr.h"
#include "ui/NimboMsgTipWindow.h"
#include "ui/WindowLookup.h"

void AcupunctureWindow::ShowWindow(int m_level) {
  level = m_level;
  WindowMgr::Instance().OpenWindow<AcupunctureWindow>();
}

void AcupunctureWindow::Refresh() {
  // The click handler reads this copy, because level can be overwritten by a ShowWindow call while
  // the window stays open with its old picture.
  shownLevel_ = level;
  // Levels count from 1 and pictures from 0, so level 4 shows element 3.
  window_lookup::ShowOnly(WindowName(), objNeedles, level - 1, ("needle level " + std::to_string(level)).c_str());
  if (txtLevel_) txtLevel_->SetText("LEVEL " + std::to_string(level));
}

void AcupunctureWindow::InitCtrl() {
  plat::SceneObject* root = &sceneObject();
  btnClear = window_lookup::Child<plat::ui::Button>(WindowName(), root, "Root/btnClose");
  btnAddNeedle = window_lookup::Child<plat::ui::Button>(WindowName(), root, "Root/Coin/btnCoin");
  txtLevel_ = window_lookup::Child<plat::ui::Text>(WindowName(), root, "Root/Coin/txtLevel");
  auto* pictures = window_lookup::Child<plat::SceneObject>(WindowName(), root, "Root/Coin/Acupuncture");
  objNeedles = window_lookup::ChildrenNamed(pictures, "Needle_");
  for (std::size_t i = 0; i < objNeedles.size(); ++i)
    window_lookup::SetIcons(WindowName(), objNeedles[i], {{"", ("NeedleLv" + std::to_string(i + 1)).c_str()}});
  window_lookup::SetIcons(WindowName(), root,
                          {{"Root/btnClose", "Close"}, {"Root/Coin/btnCoin/imgAd", "AdBadge"}, {"Root/Coin/imgGlow", "Glow"}});
}

void AcupunctureWindow::OnPreOpen() {
  // Gives each opening its own number: a reward asked for in opening 3 leaves opening 4 on screen.
  ++openSerial_;
  Refresh();
}

void AcupunctureWindow::InitMsg() {
  if (btnClear) btnClear->AddListener<&AcupunctureWindow::OnClickClear>(this);
  if (btnAddNeedle) btnAddNeedle->AddListener<&AcupunctureWindow::OnClickNeedle>(this);
}

// Must mirror InitMsg, which runs again on each open and would otherwise add the listeners a
// second time.
void AcupunctureWindow::ClearMsg() {
  if (btnClear) btnClear->RemoveListener<&AcupunctureWindow::OnClickClear>(this);
  if (btnAddNeedle) btnAddNeedle->RemoveListener<&AcupunctureWindow::OnClickNeedle>(this);
}

void AcupunctureWindow::OnClickClear() { WindowMgr::Instance().CloseWindow<AcupunctureWindow>(); }

void AcupunctureWindow::OnClickNeedle() {
  // A tap while an earlier request is still pending is ignored.
  if (ad_.pending()) return;
  const int offered = shownLevel_;
  // Only an ad whose reward can be handed out is worth watching.
  if (offered < 1 || offered > NeedleMgr::MaxNeedleLevel) {
    plat::Log::Error("AcupunctureWindow: no needle of level " + std::to_string(offered) + " to offer");
    return;
  }
  // Tested before the ad, so the player does not watch one for a needle that has no place.
  if (!NeedleMgr::Instance().GetLockNeedle()) {
    if (NimboMsgTipWindow* tip = NimboMsgTipWindow::InstanceOrReport()) tip->ShowTip(kSlotsFullTip);
    return;
  }
  // Captured by value together with the level, since both members may have changed when the reward
  // arrives.
  const int serial = openSerial_;
  ad_.Show(AdType::FreeDesignateAddNeedle, [this, offered, serial] { SuccessAd(offered, serial); });
}

void AcupunctureWindow::SuccessAd(int grantedLevel, int openSerial) {
  AdMgr::Instance().RefsetAdLessNeedle();
  NeedleMgr& needles = NeedleMgr::Instance();
  if (!needles.GetLockNeedle())
    plat::Log::Warning("AcupunctureWindow: every slot filled up during the ad; the needle of level " +
                       std::to_string(grantedLevel) + " has no place");
  // Called even after the warning above; the slot test only adds a log line.
  needles.DesignateAddNeedle(grantedLevel);
  if (hasOpen && openSerial == openSerial_) WindowMgr::Instance().CloseWindow<AcupunctureWindow>();
}
