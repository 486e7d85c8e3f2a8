#include "simulation/AdMgr.h"

#include "frame/bus/Send.h"
#include "frame/util/ToolMgr.h"
#include "platform/core/Time.h"
#include "simulation/AdType.h"
#include "simulation/NeedleMgr.h"

namespace {
// Ad variants and the needle offer only make sense once the player has merged up to level 3.
constexpr int kAdOfferMinLevel = 3;
constexpr float kClickBoostTime = 0.5f;
}  // namespace

void AdMgr::Updata() {
  DoubleSpeedController();
  ShowFlyAdController();
  ShowAdButtonController();
  AdLessNeedleController();
}

void AdMgr::StartDoubleSpeed() {
  currentDoubleSpeedTime = DoubleSpeedTime;
  isDoubleSpeed = true;
  isTemDoubleSpeed = false;
  Send::SendMsg(SendType::ChangerDoubleSpeed, {});
}

void AdMgr::StartClickDouble() {
  if (isDoubleSpeed) return;
  currentDoubleSpeedTime = kClickBoostTime;
  isTemDoubleSpeed = true;
  Send::SendMsg(SendType::ChangerDoubleSpeed, {});
}

void AdMgr::StopDoubleSpeed() {
  isDoubleSpeed = false;
  isTemDoubleSpeed = false;
  Send::SendMsg(SendType::ChangerDoubleSpeed, {});
}

void AdMgr::StopFlyAd() {
  isFlyAd = true;
  currentShowFlyAdTime = 0;
}

void AdMgr::RefsetAdLessNeedle() {
  currentLessNeedleAdTime = 0;
  isShowAdLessNeedle = false;
}

void AdMgr::DoubleSpeedController() {
  if (!isDoubleSpeed && !isTemDoubleSpeed) return;
  currentDoubleSpeedTime -= plat::Time::deltaTime();
  if (currentDoubleSpeedTime <= 0) StopDoubleSpeed();
  Send::SendMsg(SendType::UpdataDoubleSpeedTimeTip, {});
}

void AdMgr::ShowFlyAdController() {
  if (!isFlyAd) return;
  currentShowFlyAdTime += plat::Time::deltaTime();
  if (currentShowFlyAdTime < ShowFlyAdTime) return;
  isFlyAd = false;
  FlyAdType type = FlyAdType::Money;
  if (!isDoubleSpeed) type = static_cast<FlyAdType>(ToolMgr::Instance().RangeWithMax(0, 1));
  Send::SendMsg(SendType::ShowFlyAd, {type});
}

void AdMgr::ShowAdButtonController() {
  if (isShowAdButton || NeedleMgr::Instance().maxNeedleLevel < kAdOfferMinLevel) return;
  currentShowAdButtonTime += plat::Time::deltaTime();
  if (currentShowAdButtonTime < ShowAdButtonTime) return;
  isShowAdButton = true;
  currentShowAdButtonTime = 0;
  Send::SendMsg(SendType::ButtonAdUpdata, {});
}

void AdMgr::AdLessNeedleController() {
  if (isShowAdLessNeedle || NeedleMgr::Instance().maxNeedleLevel < kAdOfferMinLevel) return;
  currentLessNeedleAdTime += plat::Time::deltaTime();
  if (currentLessNeedleAdTime < LessNeedleAdTime) return;
  isShowAdLessNeedle = true;
  currentLessNeedleAdTime = 0;
  Send::SendMsg(SendType::RefLessNeedle, {});
}
