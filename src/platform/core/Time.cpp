/*
 * Advances a scaled and an unscaled clock together; at scale 0 only the unscaled one moves.
 */
#include "platform/core/Time.h"

#include "platform/core/WorldReset.h"

namespace plat {
namespace {
const ResetRegistration kReset{ResetStage::Settings, &Time::ResetForTests};
}

void Time::SetTimeScale(float s) { scale_ = s < 0 ? 0 : s; }

void Time::BeginFrame(float rawStep) {
  // Written as a negation so that a NaN step also becomes 0.
  if (!(rawStep > 0)) rawStep = 0;
  if (rawStep > kMaxStep) rawStep = kMaxStep;
  unscaled_ = rawStep;
  delta_ = rawStep * scale_;
  time_ += delta_;
  unscaledTime_ += unscaled_;
  ++frame_;
}

void Time::ResetForTests() {
  delta_ = unscaled_ = 0;
  scale_ = 1;
  time_ = unscaledTime_ = 0;
  frame_ = 0;
}

}  // namespace plat
