/*
 * Advances one shared countdown for both speed boosts and three count-up timers for the ad offers,
 * all from Updata. When an offer timer is full, a flag stops it and a message goes out; the timer
 * runs again once that flag is turned back.
 */
#include "simulation/AdMgr.h"

#include "frame/bus/Send.h"
#include "frame/util/ToolMgr.h"
#include "platform/core/Time.h"
#include "simulation/AdType.h"
#include "simulation/NeedleMgr.h"
#include "simulation/SimTimer.h"

namespace {
// Ad variants and the needle offer only make sense once the player has merged up to level 3.
constexpr int kAdOfferMinLevel = 3;
constexpr float kClickBoostTime = 0.5f;
}  // namespace

// The boost goes first, so a flying ad due in the same frame sees whether the boost has just
// ended.
void AdMgr::Updata() {
  DoubleSpeedController();
  ShowFlyAdController();
  ShowAdButtonController();
  AdLessNeedleController();
}

void AdMgr::StartDoubleSpeed() {
  // Sets the time rather than adding to it: a restart with 100 s left gives 180 s, not 280.
  currentDoubleSpeedTime = DoubleSpeedTime;
  isDoubleSpeed = true;
  isTemDoubleSpeed = false;
  Send::SendMsg(SendType::ChangerDoubleSpeed, {});
}

void AdMgr::StartClickDouble() {
  // Without this a click during the full boost would cut its remaining time to half a second.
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

// Re-arms the flying ad: isFlyAd true means the timer is counting towards the next one.
void AdMgr::StopFlyAd() {
  isFlyAd = true;
  currentShowFlyAdTime = 0;
}

// Counts from 0, so later offers take the full 120 s, unlike the first.
void AdMgr::RefsetAdLessNeedle() {
  currentLessNeedleAdTime = 0;
  isShowAdLessNeedle = false;
}

void AdMgr::DoubleSpeedController() {
  if (!isDoubleSpeed && !isTemDoubleSpeed) return;
  currentDoubleSpeedTime -= SimTimer::Step(plat::Time::deltaTime());
  if (SimTimer::RunOut(currentDoubleSpeedTime)) {
    if (currentDoubleSpeedTime > 0) currentDoubleSpeedTime = 0;  // IsDoubleSpeed() reads the time
    StopDoubleSpeed();
  }
  Send::SendMsg(SendType::UpdataDoubleSpeedTimeTip, {});
}

void AdMgr::ShowFlyAdController() {
  if (!isFlyAd) return;
  currentShowFlyAdTime += SimTimer::Step(plat::Time::deltaTime());
  if (!SimTimer::Reached(currentShowFlyAdTime, ShowFlyAdTime)) return;
  isFlyAd = false;
  FlyAdType type = FlyAdType::Money;
  // During a full boost the choice stays Money; a click boost does not restrict it.
  if (!isDoubleSpeed) type = static_cast<FlyAdType>(ToolMgr::Instance().RangeWithMax(0, 1));
  // The money offer is a multiple of the income: with none it would be an ad for nothing.
  if (type == FlyAdType::Money && !(NeedleMgr::Instance().currentNeedleSpeed > 0)) type = FlyAdType::DoubleSpeed;
  Send::SendMsg(SendType::ShowFlyAd, {type});
}

void AdMgr::ShowAdButtonController() {
  // Below the minimum level the timer stands still, so the 15 s start only when that level is
  // reached.
  if (isShowAdButton || NeedleMgr::Instance().maxNeedleLevel < kAdOfferMinLevel) return;
  currentShowAdButtonTime += SimTimer::Step(plat::Time::deltaTime());
  if (!SimTimer::Reached(currentShowAdButtonTime, ShowAdButtonTime)) return;
  isShowAdButton = true;
  currentShowAdButtonTime = 0;
  Send::SendMsg(SendType::ButtonAdUpdata, {});
}

void AdMgr::AdLessNeedleController() {
  if (isShowAdLessNeedle || NeedleMgr::Instance().maxNeedleLevel < kAdOfferMinLevel) return;
  currentLessNeedleAdTime += SimTimer::Step(plat::Time::deltaTime());
  if (!SimTimer::Reached(currentLessNeedleAdTime, LessNeedleAdTime)) return;
  isShowAdLessNeedle = true;
  currentLessNeedleAdTime = 0;
  Send::SendMsg(SendType::RefLessNeedle, {});
}
