/*
 * Passes ad requests and event logging straight to the ad and analytics services, keeping no state
 * of its own.
 */
#include "simulation/MyAdManager.h"

#include <utility>

#include "services/AdLayer.h"
#include "services/Analytics.h"

bool MyAdManager::IsRewardADReady() { return AdLayer::Current().IsRewardADReady(); }

void MyAdManager::ShowRewardAD(AdType _adType, Callback doneCallBack, Callback failedCallBack) {
  // A value without an entry in the name table gives null here, so the ad is then named by its
  // number instead of building a string from null.
  const char* name = EnumToString(_adType);
  AdLayer::Current().ShowRewardAD(name ? name : std::to_string(static_cast<int>(_adType)), std::move(doneCallBack),
                                  std::move(failedCallBack));
}

void MyAdManager::ShowInterstitialAD() { AdLayer::Current().ShowInterstitialAD(); }

bool MyAdManager::IsShowAD() { return AdLayer::Current().IsPlayingAD(); }

bool MyAdManager::IsInterstitialADReady() { return AdLayer::Current().IsInterstitialADReady(); }

void MyAdManager::LogEvent(const std::string& m_event) { Analytics::LogEvent(m_event); }
