#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "simulation/AdType.h"

// One rewarded ad at a time for the window that owns this. A request made while another is
// pending is refused, so a second tap during the ad grants nothing more; the reward runs at most
// once, for the request still pending; a failed ad, or one closed before its reward, frees the
// window for the next request. The callbacks hold no reference to the owner: once it is gone, a
// late callback does nothing.
class RewardAdRequest {
 public:
  RewardAdRequest();

  bool pending() const { return state_->pending; }

  // The shared flow of the rewarded-ad buttons: no ad ready shows the no-ad tip; otherwise the
  // ad is shown and `grant` runs when the player has earned the reward. False when nothing was
  // requested (one pending already, or no ad ready).
  bool Show(AdType type, std::function<void()> grant);

 private:
  struct State {
    bool pending = false;
    std::uint64_t serial = 0;  // of the request pending
  };
  std::shared_ptr<State> state_;
};
