#pragma once
#include <string>

#include "ui/BaseWindow.h"
#include "ui/RewardAdRequest.h"

namespace plat::ui {
class Button;
class Text;
}  // namespace plat::ui

// "Welcome back": what the clinic earned while the player was away, to collect as it is or
// doubled for a rewarded ad. Closing it any way but these two pays nothing.
class WelcomeBackWindow : public BaseWindowWrapper<WelcomeBackWindow> {
 public:
  static constexpr int kFlyCoins = 15;

  plat::ui::Text* txtAway = nullptr;
  plat::ui::Text* txtMoney = nullptr;
  plat::ui::Button* btnCollect = nullptr;
  plat::ui::Button* btnDouble = nullptr;
  double money = 0;
  double seconds = 0;

  // Stores the offer and opens the card.
  void ShowWindow(double m_money, double m_seconds);
  // "3 h 05 min", "12 min": the time away as the card says it.
  static std::string AwayText(double seconds);
  bool adPending() const { return ad_.pending(); }

  void InitCtrl() override;
  void OnPreOpen() override;
  void InitMsg() override;
  void ClearMsg() override;
  void OnClickCollect();
  void OnClickDouble();

 private:
  void Pay(double amount, plat::ui::Button* from);

  RewardAdRequest ad_;
  bool paid_ = false;  // one payment per card
};
