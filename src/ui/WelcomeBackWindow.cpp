/*
 * Shows the sum offered for the time away and pays it once, plain or doubled. ShowWindow stores
 * the offer before it opens the window because OnPreOpen writes the texts from those fields. Both
 * buttons end in Pay, the collect button directly and the double button through the callback of
 * the ad request; Pay adds the money, sends the coin effect and closes the window.
 */
#include "ui/WelcomeBackWindow.h"

#include <cmath>

#include <fmt/format.h>
#include <glm/vec3.hpp>

#include "frame/bus/Send.h"
#include "frame/util/ToolMgr.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "simulation/CurrencyMgr.h"
#include "ui/WindowLookup.h"

void WelcomeBackWindow::ShowWindow(double m_money, double m_seconds) {
  money = m_money;
  seconds = m_seconds;
  WindowMgr::Instance().OpenWindow<WelcomeBackWindow>();
}

std::string WelcomeBackWindow::AwayText(double s) {
  // 11100 s are 185 min, shown as 3 h 05 min; part minutes are dropped, so 119 s read 1 min. NaN,
  // infinity and negative values count as 0, and casting a non-finite double to long would be
  // undefined.
  const long minutes = std::isfinite(s) && s > 0 ? static_cast<long>(s / 60) : 0;
  if (minutes < 60) return fmt::format("You were away {} min", minutes);
  return fmt::format("You were away {} h {:02} min", minutes / 60, minutes % 60);
}

void WelcomeBackWindow::InitCtrl() {
  plat::SceneObject* root = &sceneObject();
  txtAway = window_lookup::Child<plat::ui::Text>(WindowName(), root, "Root/txtAway");
  txtMoney = window_lookup::Child<plat::ui::Text>(WindowName(), root, "Root/txtMoney");
  btnCollect = window_lookup::Child<plat::ui::Button>(WindowName(), root, "Root/btnCollect");
  btnDouble = window_lookup::Child<plat::ui::Button>(WindowName(), root, "Root/btnDouble");
  window_lookup::SetIcons(WindowName(), root,
                          {{"Root/Rays", "Rays"}, {"Root/imgCoin", "FlyAdMoney"}, {"Root/btnDouble/imgAd", "AdBadge"}});
}

void WelcomeBackWindow::OnPreOpen() {
  paid_ = false;
  if (txtAway) txtAway->SetText(AwayText(seconds));
  if (txtMoney) txtMoney->SetText("+" + ToolMgr::Instance().ACNum(money, false, 3));
}

void WelcomeBackWindow::InitMsg() {
  if (btnCollect) btnCollect->AddListener<&WelcomeBackWindow::OnClickCollect>(this);
  if (btnDouble) btnDouble->AddListener<&WelcomeBackWindow::OnClickDouble>(this);
}

void WelcomeBackWindow::ClearMsg() {
  if (btnCollect) btnCollect->RemoveListener<&WelcomeBackWindow::OnClickCollect>(this);
  if (btnDouble) btnDouble->RemoveListener<&WelcomeBackWindow::OnClickDouble>(this);
}

void WelcomeBackWindow::OnClickCollect() {
  if (ad_.pending()) return;  // the doubled sum is on its way
  Pay(money, btnCollect);
}

void WelcomeBackWindow::OnClickDouble() {
  // Fixed at the click, so the callback pays twice the sum of that moment even if money changes
  // meanwhile.
  const double doubled = 2 * money;
  ad_.Show(AdType::WelcomeBack, [this, doubled] { Pay(doubled, btnDouble); });
}

void WelcomeBackWindow::Pay(double amount, plat::ui::Button* from) {
  // Refuses a second payment on the same card, and one from an ad that ends when the window is no
  // longer open.
  if (paid_ || !hasOpen) return;
  paid_ = true;
  CurrencyMgr::Instance().AddMoney(amount);
  const glm::vec3 at = from ? from->transform().position() : glm::vec3(0.0f);
  Send::SendMsg(SendType::ShowFlyMoneyFx, {at, kFlyCoins});
  WindowMgr::Instance().CloseWindow<WelcomeBackWindow>();
}
