#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The advertisement layer the game shows rewarded and interstitial ads through.
// What every implementation guarantees:
// - ShowRewardAD only shows when IsRewardADReady() is true; otherwise neither callback runs.
// - `done` runs exactly once, on the main thread (from Update), 0.1 s of real time after the
//   player earned the reward; `failed` runs instead when the ad cannot be shown. Either may be empty.
// - ShowInterstitialAD returns at once; the layer alone decides whether one is shown.
// - Update() is called once per frame by the frame loop; ads run on real time
//   (plat::Time::unscaledDeltaTime), never on the boosted game speed.
// - A layer that draws its ads in the game's own UI describes them through CurrentPanel(); the
//   UI shows that panel over everything and reports the player's close with ClosePanel().
class AdLayer {
 public:
  using Callback = std::function<void()>;

  // The ad on screen now, as the UI draws it.
  struct Panel {
    enum class Kind { None, Rewarded, Interstitial, Failure };
    Kind kind = Kind::None;
    double seconds = 0;        // the whole countdown
    double secondsLeft = 0;    // until the reward (rewarded) or until it closes itself
    std::uint64_t serial = 0;  // a new number for every panel shown
  };

  static constexpr float kRewardCallbackDelay = 0.1f;

  virtual ~AdLayer() = default;

  virtual bool IsRewardADReady() const = 0;
  virtual void ShowRewardAD(const std::string& placement, Callback done, Callback failed) = 0;
  virtual void ShowInterstitialAD() = 0;
  virtual bool IsInterstitialADReady() const = 0;
  // An ad is on screen now.
  virtual bool IsPlayingAD() const = 0;
  virtual void Update() = 0;
  // Nothing for a layer whose ads are drawn elsewhere (a network's own screens).
  virtual Panel CurrentPanel() const { return {}; }
  // The player closed the panel: a rewarded ad cut short earns nothing and calls nothing.
  virtual void ClosePanel() {}

  // The process-wide layer; a local layer with ads always ready until one is set.
  static AdLayer& Current();
  // Replaces the current layer; nullptr goes back to the default. Not from inside a callback.
  static void SetCurrent(std::unique_ptr<AdLayer> layer);
};
