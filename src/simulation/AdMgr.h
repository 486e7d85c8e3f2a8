#pragma once
#include "frame/bus/Singleton.h"

// Timers of the ad-driven offers and speed boosts. Counts real frame time (never the boosted
// speed) and only announces; the HUD and the reward windows show the offers.
class AdMgr : public Singleton<AdMgr> {
 public:
  static constexpr float DoubleSpeedTime = 180;
  static constexpr float ShowFlyAdTime = 60;
  static constexpr float ShowAdButtonTime = 15;
  static constexpr float LessNeedleAdTime = 120;

  void Init() {}
  void InitMsg() {}
  void ClearMsg() {}
  void Updata();

  bool IsDoubleSpeed() const { return currentDoubleSpeedTime > 0; }
  void StartDoubleSpeed();
  void StartClickDouble();
  void StopFlyAd();
  void RefsetAdLessNeedle();

  // Timers sum in double (SimTimer.h).
  double currentDoubleSpeedTime = 0;
  double currentShowFlyAdTime = 0;
  double currentShowAdButtonTime = 0;
  // Starts half way, so the first needle offer comes after 60 s rather than 120 s.
  double currentLessNeedleAdTime = 60;
  bool isShowAdButton = false;
  bool isFlyAd = true;
  bool isDoubleSpeed = false;
  bool isTemDoubleSpeed = false;
  bool isShowAdLessNeedle = false;

 private:
  void StopDoubleSpeed();
  void DoubleSpeedController();
  void ShowFlyAdController();
  void ShowAdButtonController();
  void AdLessNeedleController();
};
