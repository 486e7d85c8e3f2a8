#include "services/LocalAdLayer.h"

#include <utility>

#include "platform/core/Time.h"
#include "platform/core/WorldReset.h"
#include "platform/log/Log.h"

namespace {
std::unique_ptr<AdLayer>& CurrentSlot() {
  static std::unique_ptr<AdLayer> layer;
  return layer;
}

// Back to the default layer; pending reward callbacks go with the old one, uncalled.
const plat::ResetRegistration kReset{plat::ResetStage::Installed, [] { CurrentSlot().reset(); }};
}  // namespace

// The default layer lives here because it is the local one.
AdLayer& AdLayer::Current() {
  auto& slot = CurrentSlot();
  if (!slot) slot = std::make_unique<LocalAdLayer>(LocalAdLayer::Mode::Ready);
  return *slot;
}

void AdLayer::SetCurrent(std::unique_ptr<AdLayer> layer) { CurrentSlot() = std::move(layer); }

std::optional<LocalAdLayer::Mode> LocalAdLayer::ParseMode(std::string_view text) {
  if (text == "ready") return Mode::Ready;
  if (text == "none") return Mode::None;
  if (text == "fail") return Mode::Fail;
  return std::nullopt;
}

bool LocalAdLayer::IsPlayingAD() const { return (reward_ && !reward_->earned) || interstitialLeft_ > 0; }

bool LocalAdLayer::IsRewardADReady() const {
  return mode_ != Mode::None && !Busy() && interstitialLeft_ <= 0;
}

bool LocalAdLayer::IsInterstitialADReady() const {
  return mode_ == Mode::Ready && !Busy() && interstitialLeft_ <= 0 && sinceInterstitial_ >= kInterstitialInterval;
}

void LocalAdLayer::ShowRewardAD(const std::string& placement, Callback done, Callback failed) {
  plat::Log::Info("Ad request: rewarded " + placement);
  if (!IsRewardADReady()) {
    plat::Log::Info("Ad rewarded " + placement + ": not ready, nothing shown");
    return;
  }
  if (mode_ == Mode::Fail) {
    plat::Log::Warning("Ad rewarded " + placement + ": failed to show");
    if (failed) failures_.push_back(std::move(failed));
    return;
  }
  reward_ = Reward{placement, std::move(done), 0, false};
}

void LocalAdLayer::ShowInterstitialAD() {
  plat::Log::Info("Ad request: interstitial");
  if (!IsInterstitialADReady()) {
    plat::Log::Info("Ad interstitial: not ready, skipped");
    return;
  }
  interstitialLeft_ = kInterstitialViewSeconds;
  sinceInterstitial_ = 0;
}

void LocalAdLayer::Update() {
  const double dt = plat::Time::unscaledDeltaTime();
  sinceInterstitial_ += dt;
  if (interstitialLeft_ > 0) interstitialLeft_ = interstitialLeft_ - dt > 0 ? interstitialLeft_ - dt : 0;

  // Callbacks run last, after this layer's state is settled: they may show the next ad.
  std::vector<Callback> due = std::move(failures_);
  failures_.clear();
  if (reward_) {
    reward_->elapsed += dt;
    if (!reward_->earned && reward_->elapsed >= kRewardViewSeconds) {
      reward_->earned = true;
      reward_->earnedAt = reward_->elapsed;
      plat::Log::Info("Ad rewarded " + reward_->placement + ": reward earned");
    } else if (reward_->earned && reward_->elapsed - reward_->earnedAt >= kRewardCallbackDelay - 1e-9) {
      // Counted from the moment the reward was earned, so even a long frame keeps the delay.
      plat::Log::Info("Ad rewarded " + reward_->placement + ": done");
      if (reward_->done) due.push_back(std::move(reward_->done));
      reward_.reset();
    }
  }
  for (auto& cb : due) cb();
}
