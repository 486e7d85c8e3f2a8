#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/AdLayer.h"

// The ad layer of a machine with no ad network: simulated views of fixed length, on real time.
//   Ready: rewarded ads are ready whenever no ad is on screen; a show plays kRewardViewSeconds,
//          then the reward is earned and `done` runs kRewardCallbackDelay later.
//   None:  nothing is ever ready; shows are refused.
//   Fail:  rewarded ads report ready, but every show fails: `failed` runs on the next Update.
// Interstitials (Ready mode only) play kInterstitialViewSeconds, one ad on screen at a time,
// and at most one interstitial per kInterstitialInterval seconds, counted from the start of
// the previous one; the first may come at once.
class LocalAdLayer : public AdLayer {
 public:
  enum class Mode { Ready, None, Fail };

  static constexpr double kRewardViewSeconds = 1.5;
  static constexpr double kInterstitialViewSeconds = 1.0;
  static constexpr double kInterstitialInterval = 30.0;

  explicit LocalAdLayer(Mode mode = Mode::Ready) : mode_(mode) {}

  // "ready", "none" or "fail".
  static std::optional<Mode> ParseMode(std::string_view text);

  bool IsRewardADReady() const override;
  void ShowRewardAD(const std::string& placement, Callback done, Callback failed) override;
  void ShowInterstitialAD() override;
  bool IsInterstitialADReady() const override;
  bool IsPlayingAD() const override;
  void Update() override;

  Mode mode() const { return mode_; }

 private:
  struct Reward {
    std::string placement;
    Callback done;
    double elapsed = 0;  // real seconds since the show started
    bool earned = false;
    double earnedAt = 0;  // elapsed when the reward was earned
  };

  bool Busy() const { return reward_.has_value(); }

  Mode mode_;
  std::optional<Reward> reward_;
  std::vector<Callback> failures_;  // run on the next Update, never inside the request
  double interstitialLeft_ = 0;     // seconds of the interstitial still on screen
  double sinceInterstitial_ = kInterstitialInterval;
};
