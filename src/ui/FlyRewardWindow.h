#pragma once
#include "frame/bus/Send.h"
#include "simulation/AdType.h"
#include "ui/BaseWindow.h"
#include "ui/RewardAdRequest.h"

namespace plat::ui {
class Button;
class Text;
}  // namespace plat::ui

// The offer behind the flying ad: the boost or a sum of money for a rewarded ad. What it grants
// is what it showed when the ad was asked for. Every way out restarts the flying-ad countdown.
class FlyRewardWindow : public BaseWindowWrapper<FlyRewardWindow> {
 public:
  static constexpr int kFlyCoins = 15;

  plat::ui::Button* btnClear = nullptr;
  plat::SceneObject* objGetMoney = nullptr;
  plat::ui::Text* txtGetMoney = nullptr;
  plat::ui::Button* btnGetMoney = nullptr;
  plat::SceneObject* objDoubleSpeed = nullptr;
  plat::ui::Button* btnDoubleSpeed = nullptr;
  plat::ui::Text* txtTiele = nullptr;
  FlyAdType flyAdType = FlyAdType::DoubleSpeed;
  double money = 0;

  // Stores the offer and opens the window; an open window goes on showing its offer.
  void ShowWindow(FlyAdType m_flyAdType, double m_money);
  void Refresh();
  // The offer on screen since the last open.
  FlyAdType shownType() const { return shownType_; }
  double shownMoney() const { return shownMoney_; }
  bool adPending() const { return ad_.pending(); }

  void InitCtrl() override;
  void OnPreOpen() override;
  void InitMsg() override;
  void ClearMsg() override;
  void OnClickClear();
  void OnClickDoubleSpeed();
  void OnClickGetMoney();
  void OnChangeScnen(const Payload& objs);

 private:
  void SuccessAdDoubleSpeed(int openSerial);
  void SuccessAdGetMoney(double granted, int openSerial);
  // The asking opening is still the one on screen: the reward closes it.
  void CloseAfterReward(int openSerial);

  RewardAdRequest ad_;
  FlyAdType shownType_ = FlyAdType::DoubleSpeed;
  double shownMoney_ = 0;
  int openSerial_ = 0;
};
