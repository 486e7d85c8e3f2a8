#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/AdLayer.h"
#include "services/InterstitialPacing.h"

// The ad layer of a machine with no ad network: simulated ads on real time, drawn by the game's
// own UI from CurrentPanel().
//   Ready: a rewarded ad shows a panel that counts down rewardSeconds; at the end the reward is
//          earned, the panel goes and `done` runs kRewardCallbackDelay later. Closed before the
//          end it earns nothing and calls nothing. After each shown ad the next is ready only
//          reloadSeconds later.
//   None:  nothing is ever ready; shows are refused.
//   Fail:  rewarded ads report ready, but every show fails: a notice panel shows for
//          failureSeconds and `failed` runs on the next Update.
// Interstitials (Ready mode only) show a panel for interstitialSeconds that the player may close
// sooner; one ad on screen at a time, and at most one interstitial per interstitialInterval
// seconds, counted from the start of the previous one; the first may come at once. The game
// adds its own pacing (SetPacing) on top.
class LocalAdLayer : public AdLayer {
 public:
  enum class Mode { Ready, None, Fail };

  static constexpr double kRewardViewSeconds = 1.5;
  static constexpr double kInterstitialViewSeconds = 1.0;
  static constexpr double kInterstitialInterval = 60.0;
  static constexpr double kFailureNoticeSeconds = 1.5;
  static constexpr double kReloadSeconds = 3.0;

  struct Timing {
    double rewardSeconds = kRewardViewSeconds;
    double interstitialSeconds = kInterstitialViewSeconds;
    double failureSeconds = kFailureNoticeSeconds;
    double reloadSeconds = kReloadSeconds;
    double interstitialInterval = kInterstitialInterval;
  };
  // The game's timing for a countdown of `seconds` (the command line's ad seconds): the same
  // length for interstitials, the failure notice no longer than that, the usual reload and pacing.
  static Timing TimingFor(double seconds);

  explicit LocalAdLayer(Mode mode = Mode::Ready);
  LocalAdLayer(Mode mode, Timing timing);

  // "ready", "none" or "fail".
  static std::optional<Mode> ParseMode(std::string_view text);

  bool IsRewardADReady() const override;
  void ShowRewardAD(const std::string& placement, Callback done, Callback failed) override;
  void ShowInterstitialAD() override;
  bool IsInterstitialADReady() const override;
  bool IsPlayingAD() const override;
  void Update() override;
  Panel CurrentPanel() const override;
  void ClosePanel() override;

  // The game's rules for its interstitials, checked after the layer's own; none by default.
  void SetPacing(std::unique_ptr<InterstitialPacing> pacing) { pacing_ = std::move(pacing); }
  const InterstitialPacing* pacing() const { return pacing_.get(); }

  Mode mode() const { return mode_; }
  const Timing& timing() const { return timing_; }

 private:
  struct Shown {
    Panel::Kind kind;
    double seconds;
    double elapsed = 0;  // real seconds since it showed
    std::string placement;
    Callback done;
    std::uint64_t serial;
  };
  struct Earned {
    std::string placement;
    Callback done;
    double waited = 0;  // real seconds since the reward was earned
  };

  void Put(Panel::Kind kind, double seconds, std::string placement = {}, Callback done = {});

  Mode mode_;
  Timing timing_;
  std::optional<Shown> shown_;
  std::optional<Earned> earned_;     // reward earned, its callback not yet run
  std::vector<Callback> failures_;   // run on the next Update, never inside the request
  double reloadLeft_ = 0;            // seconds until the next rewarded ad is loaded
  double sinceInterstitial_;
  std::uint64_t serial_ = 0;
  std::unique_ptr<InterstitialPacing> pacing_;
};
