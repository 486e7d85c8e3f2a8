/*
 * Offers either a speed boost or a sum of money for a rewarded ad. ShowWindow stores the offer,
 * opening the window copies it into the shown fields and sets the matching half of the layout, and
 * a click starts an ad with the values its reward needs. The reward is granted first;
 * CloseAfterReward then closes the window only if the opening that asked is still on screen. Each
 * of these closing paths calls StopFlyAd before CloseWindow.
 */
#include "ui/FlyRewardWindow.h"

#include <glm/vec3.hpp>

#include "frame/util/ToolMgr.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "simulation/AdMgr.h"
#include "simulation/CurrencyMgr.h"
#include "ui/WindowLookup.h"

// An offer of Money with 0 turns into DoubleSpeed. The test is written as !(m_money > 0) so that
// NaN is caught too, which m_money <= 0 would let through.
void FlyRewardWindow::ShowWindow(FlyAdType m_flyAdType, double m_money) {
  // Never an ad for nothing: no money to offer makes it the boost.
  flyAdType = m_flyAdType == FlyAdType::Money && !(m_money > 0) ? FlyAdType::DoubleSpeed : m_flyAdType;
  money = m_money;
  WindowMgr::Instance().OpenWindow<FlyRewardWindow>();
}

void FlyRewardWindow::Refresh() {
  // Copies the offer as it goes on screen; a later ShowWindow during the same opening changes
  // flyAdType and money but not these.
  shownType_ = flyAdType;
  shownMoney_ = money;
  const bool isMoney = flyAdType == FlyAdType::Money;
  // The two halves share one layout, so one is switched on and the other off at each refresh; a
  // previous opening may have left the opposite choice.
  if (objGetMoney) objGetMoney->SetActive(isMoney);
  if (objDoubleSpeed) objDoubleSpeed->SetActive(!isMoney);
  if (isMoney && txtGetMoney) txtGetMoney->SetText(ToolMgr::Instance().ACNum(money, false, 3));
  if (txtTiele) txtTiele->SetText(isMoney ? "MONEY" : "BOOST");
}

void FlyRewardWindow::InitCtrl() {
  plat::SceneObject* root = &sceneObject();
  btnClear = window_lookup::Child<plat::ui::Button>(WindowName(), root, "Root/btnClose");
  objGetMoney = window_lookup::Child<plat::SceneObject>(WindowName(), root, "Root/Coin");
  // Looked up under objGetMoney, so the path is short: the full one is Root/Coin/txtCoin.
  txtGetMoney = window_lookup::Child<plat::ui::Text>(WindowName(), objGetMoney, "txtCoin");
  btnGetMoney = window_lookup::Child<plat::ui::Button>(WindowName(), objGetMoney, "btnCoin");
  objDoubleSpeed = window_lookup::Child<plat::SceneObject>(WindowName(), root, "Root/Speed");
  btnDoubleSpeed = window_lookup::Child<plat::ui::Button>(WindowName(), objDoubleSpeed, "btnSpeed");
  txtTiele = window_lookup::Child<plat::ui::Text>(WindowName(), root, "Root/txtTitle");
  window_lookup::SetIcons(WindowName(), root,
                          {{"Root/btnClose", "Close"},
                           {"Root/Rays", "Rays"},
                           {"Root/Coin/imgCoin", "FlyAdMoney"},
                           {"Root/Coin/btnCoin/imgAd", "AdBadge"},
                           {"Root/Speed/imgSpeed", "FlyAdSpeed"},
                           {"Root/Speed/btnSpeed/imgAd", "AdBadge"}});
}

void FlyRewardWindow::OnPreOpen() {
  // Numbers the opening before anything can be clicked, so each ad request carries the serial of
  // the window that made it.
  ++openSerial_;
  Refresh();
}

void FlyRewardWindow::InitMsg() {
  if (btnClear) btnClear->AddListener<&FlyRewardWindow::OnClickClear>(this);
  if (btnDoubleSpeed) btnDoubleSpeed->AddListener<&FlyRewardWindow::OnClickDoubleSpeed>(this);
  if (btnGetMoney) btnGetMoney->AddListener<&FlyRewardWindow::OnClickGetMoney>(this);
  // Registered only while the window is open: DoOpen runs InitMsg and DoClose runs ClearMsg.
  Send::RegisterMsg(SendType::ChangeScnen, BroadcastCallBack::Bind<&FlyRewardWindow::OnChangeScnen>(this));
}

// Has to undo each entry of InitMsg with the same method and object. One left out would be added
// again at the next open, and the handler could then run twice.
void FlyRewardWindow::ClearMsg() {
  if (btnClear) btnClear->RemoveListener<&FlyRewardWindow::OnClickClear>(this);
  if (btnDoubleSpeed) btnDoubleSpeed->RemoveListener<&FlyRewardWindow::OnClickDoubleSpeed>(this);
  if (btnGetMoney) btnGetMoney->RemoveListener<&FlyRewardWindow::OnClickGetMoney>(this);
  Send::UnregisterMsg(SendType::ChangeScnen, BroadcastCallBack::Bind<&FlyRewardWindow::OnChangeScnen>(this));
}

void FlyRewardWindow::OnClickClear() {
  AdMgr::Instance().StopFlyAd();
  WindowMgr::Instance().CloseWindow<FlyRewardWindow>();
}

// A scene change counts as a press on the close button, including the StopFlyAd call.
void FlyRewardWindow::OnChangeScnen(const Payload&) { OnClickClear(); }

void FlyRewardWindow::OnClickDoubleSpeed() {
  // The serial is copied now because openSerial_ may have moved on when the ad ends.
  const int serial = openSerial_;
  ad_.Show(AdType::FlyAD, [this, serial] { SuccessAdDoubleSpeed(serial); });
}

void FlyRewardWindow::OnClickGetMoney() {
  const int serial = openSerial_;
  // Fixes the sum at the click: if 500 was shown, 500 is paid, even if the window has since
  // reopened with 800.
  const double granted = shownMoney_;
  ad_.Show(AdType::FlyAD, [this, granted, serial] { SuccessAdGetMoney(granted, serial); });
}

void FlyRewardWindow::SuccessAdDoubleSpeed(int openSerial) {
  // Runs before the serial test, so the boost is granted even when the window was closed during
  // the ad.
  AdMgr::Instance().StartDoubleSpeed();
  CloseAfterReward(openSerial);
}

void FlyRewardWindow::SuccessAdGetMoney(double granted, int openSerial) {
  // Pays the whole sum at once; the flying coins below are only an effect, and kFlyCoins does not
  // alter the amount.
  CurrencyMgr::Instance().AddMoney(granted);
  // The coins start at the money button, or at the origin if the layout has none.
  const glm::vec3 from = btnGetMoney ? btnGetMoney->transform().position() : glm::vec3(0.0f);
  Send::SendMsg(SendType::ShowFlyMoneyFx, {from, kFlyCoins});
  CloseAfterReward(openSerial);
}

void FlyRewardWindow::CloseAfterReward(int openSerial) {
  // A window closed (and maybe opened again on a new offer) while the ad ran has restarted the
  // countdown on its way out; that new offer stays.
  if (!hasOpen || openSerial != openSerial_) return;
  // Reached only by the opening that asked: a request from opening 2 that ends during opening 3
  // has already returned above.
  AdMgr::Instance().StopFlyAd();
  WindowMgr::Instance().CloseWindow<FlyRewardWindow>();
}
