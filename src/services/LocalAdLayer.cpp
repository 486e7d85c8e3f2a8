#include "services/LocalAdLayer.h"

#include <algorithm>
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

namespace {
// Time steps add up in floating point: 300 steps of 1/60 may fall a hair short of 5.
constexpr double kTimeEpsilon = 1e-9;

double NonNegative(double s) { return s > 0 ? s : 0; }  // NaN too
}  // namespace

LocalAdLayer::Timing LocalAdLayer::TimingFor(double seconds) {
  Timing t;
  t.rewardSeconds = NonNegative(seconds);
  t.interstitialSeconds = t.rewardSeconds;
  t.failureSeconds = std::min(t.rewardSeconds, kFailureNoticeSeconds);
  return t;
}

LocalAdLayer::LocalAdLayer(Mode mode) : LocalAdLayer(mode, Timing{}) {}

LocalAdLayer::LocalAdLayer(Mode mode, Timing timing) : mode_(mode), timing_(timing) {
  for (double* s : {&timing_.rewardSeconds, &timing_.interstitialSeconds, &timing_.failureSeconds,
                    &timing_.reloadSeconds, &timing_.interstitialInterval})
    *s = NonNegative(*s);
  sinceInterstitial_ = timing_.interstitialInterval;
}

std::optional<LocalAdLayer::Mode> LocalAdLayer::ParseMode(std::string_view text) {
  if (text == "ready") return Mode::Ready;
  if (text == "none") return Mode::None;
  if (text == "fail") return Mode::Fail;
  return std::nullopt;
}

bool LocalAdLayer::IsPlayingAD() const { return shown_.has_value(); }

bool LocalAdLayer::IsRewardADReady() const {
  return mode_ != Mode::None && !shown_ && !earned_ && reloadLeft_ <= 0;
}

bool LocalAdLayer::IsInterstitialADReady() const {
  return mode_ == Mode::Ready && !shown_ && !earned_ &&
         sinceInterstitial_ >= timing_.interstitialInterval - kTimeEpsilon && (!pacing_ || pacing_->Allows());
}

void LocalAdLayer::Put(Panel::Kind kind, double seconds, std::string placement, Callback done) {
  shown_ = Shown{kind, seconds, 0, std::move(placement), std::move(done), ++serial_};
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
    Put(Panel::Kind::Failure, timing_.failureSeconds);
    return;
  }
  Put(Panel::Kind::Rewarded, timing_.rewardSeconds, placement, std::move(done));
}

void LocalAdLayer::ShowInterstitialAD() {
  plat::Log::Info("Ad request: interstitial");
  std::string why;
  if (pacing_ && !pacing_->Allows(&why)) {
    plat::Log::Info("Ad interstitial: held back (" + why + ")");
    return;
  }
  if (!IsInterstitialADReady()) {
    plat::Log::Info("Ad interstitial: not ready, skipped");
    return;
  }
  plat::Log::Info("Ad interstitial: shown");
  Put(Panel::Kind::Interstitial, timing_.interstitialSeconds);
  sinceInterstitial_ = 0;
  if (pacing_) pacing_->Shown();
}

AdLayer::Panel LocalAdLayer::CurrentPanel() const {
  if (!shown_) return {};
  Panel p;
  p.kind = shown_->kind;
  p.seconds = shown_->seconds;
  p.secondsLeft = NonNegative(shown_->seconds - shown_->elapsed);
  p.serial = shown_->serial;
  return p;
}

void LocalAdLayer::ClosePanel() {
  if (!shown_) return;
  if (pacing_) pacing_->Update(0, true);  // the quiet after a panel counts from its close
  if (shown_->kind == Panel::Kind::Rewarded) {
    // The reward is lost with its callback; the ad was seen, so the next one needs loading.
    plat::Log::Info("Ad rewarded " + shown_->placement + ": closed early, no reward");
    reloadLeft_ = timing_.reloadSeconds;
  }
  shown_.reset();
}

void LocalAdLayer::Update() {
  const double dt = plat::Time::unscaledDeltaTime();
  sinceInterstitial_ += dt;
  reloadLeft_ = NonNegative(reloadLeft_ - dt);
  if (pacing_) pacing_->Update(dt, shown_.has_value());

  // Callbacks run last, after this layer's state is settled: they may show the next ad.
  std::vector<Callback> due = std::move(failures_);
  failures_.clear();
  // Before the panel's own step, so the callback comes no sooner than a frame after the reward.
  if (earned_) {
    earned_->waited += dt;
    // Counted from the moment the reward was earned, so even a long frame keeps the delay.
    if (earned_->waited >= kRewardCallbackDelay - kTimeEpsilon) {
      plat::Log::Info("Ad rewarded " + earned_->placement + ": done");
      if (earned_->done) due.push_back(std::move(earned_->done));
      earned_.reset();
    }
  }
  if (shown_) {
    shown_->elapsed += dt;
    if (shown_->elapsed >= shown_->seconds - kTimeEpsilon) {
      if (shown_->kind == Panel::Kind::Rewarded) {
        plat::Log::Info("Ad rewarded " + shown_->placement + ": reward earned");
        earned_ = Earned{std::move(shown_->placement), std::move(shown_->done), 0};
        reloadLeft_ = timing_.reloadSeconds;
      }
      shown_.reset();
    }
  }
  for (auto& cb : due) cb();
}
