#pragma once
#include <functional>
#include <string>

#include "simulation/AdType.h"

// The game's one way to the ad and analytics layers; rewarded ads are named by their purpose.
class MyAdManager {
 public:
  using Callback = std::function<void()>;

  static bool IsRewardADReady();
  // The reward is granted only in doneCallBack; every caller in the game passes no failedCallBack.
  static void ShowRewardAD(AdType _adType, Callback doneCallBack, Callback failedCallBack = {});
  static void ShowInterstitialAD();
  // An ad is on screen.
  static bool IsShowAD();
  static void LogEvent(const std::string& m_event);

 private:
  static bool IsInterstitialADReady();
};
