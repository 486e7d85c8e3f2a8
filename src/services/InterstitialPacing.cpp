#include "services/InterstitialPacing.h"

#include <cmath>
#include <string>
#include <utility>

#include "frame/save/LocalSave.h"

namespace {
constexpr double kTimeEpsilon = 1e-9;  // frame steps add up a hair short
}

InterstitialPacing::InterstitialPacing(Hooks hooks) : hooks_(std::move(hooks)), quiet_(kQuietSeconds) {}

// Read on first use: the layer may be made before the store is open.
void InterstitialPacing::LoadPlayTime() const {
  if (loaded_) return;
  loaded_ = true;
  const float stored = LocalSave::GetFloat(PlaySecondsName, 0.0f);
  play_ = std::isfinite(stored) && stored > 0 ? stored : 0.0;
}

double InterstitialPacing::playSeconds() const {
  LoadPlayTime();
  return play_;
}

void InterstitialPacing::Update(double dt, bool adPanelUp) {
  LoadPlayTime();
  if (!(dt > 0)) dt = 0;
  play_ += dt;
  sinceShown_ += dt;
  // Written once a second, not every frame: the store saves what changed.
  const long whole = static_cast<long>(play_);
  if (whole != storedWhole_) {
    storedWhole_ = whole;
    static const std::string key(PlaySecondsName);  // made once: a key made here would allocate
    LocalSave::SetFloat(key, static_cast<float>(play_));
  }
  const bool busy = adPanelUp || (hooks_.busy && hooks_.busy());
  quiet_ = busy ? 0 : quiet_ + dt;
}

bool InterstitialPacing::Allows(std::string* why) const {
  auto no = [why](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  if (playSeconds() < kFirstPlaySeconds - kTimeEpsilon) return no("in the first minutes of play");
  if (hooks_.firstTreatment && hooks_.firstTreatment()) return no("in the first treatment");
  if ((hooks_.busy && hooks_.busy()) || quiet_ < kQuietSeconds - kTimeEpsilon) return no("the game is busy");
  if (shownOnce_ && sinceShown_ < kIntervalSeconds - kTimeEpsilon) return no("one was shown less than 3 minutes ago");
  return true;
}

void InterstitialPacing::Shown() {
  shownOnce_ = true;
  sinceShown_ = 0;
}
