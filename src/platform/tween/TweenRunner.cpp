/*
 * Drives one tween from waiting to done. Advance uses up the delay, starts the tween through
 * Begin, then steps the clock, writes the value and calls onUpdate; Finish goes straight to the
 * end. Setters and callbacks may end the tween midway, so its state is checked again after
 * ApplyValue and onUpdate.
 */
#include "platform/tween/TweenRunner.h"

#include "platform/tween/TweenPool.h"

namespace plat::detail {

void TweenRunner::Call(TweenRecord& r, std::function<void()> TweenRecord::*slot, bool keep) {
  if (!(r.*slot)) return;
  // Run from a local: the callback may replace itself or kill its own tween.
  std::function<void()> fn = std::move(r.*slot);
  const std::uint32_t gen = r.generation;
  fn();
  // Put back only if the same tween is still active and the callback set no replacement.
  if (keep && r.generation == gen && r.active() && !(r.*slot)) r.*slot = std::move(fn);
}

bool TweenRunner::Begin(TweenRecord& r) {
  if (!r.alive()) {
    TweenPool::Get().Retire(r);
    return false;
  }
  r.state = TweenState::Running;
  CaptureStart(r);
  Call(r, &TweenRecord::onStart, false);
  return r.state == TweenState::Running;
}

void TweenRunner::Complete(TweenRecord& r) {
  // Retired first, so a kill from inside onComplete finds the tween ended and cannot complete it
  // twice.
  TweenPool::Get().Retire(r);
  if (r.alive()) Call(r, &TweenRecord::onComplete, false);
}

void TweenRunner::Advance(TweenRecord& r, float dt) {
  if (r.state == TweenState::Waiting) {
    if (r.delayLeft > 0) {
      r.delayLeft -= dt;
      if (r.delayLeft > 0) return;
      dt = -r.delayLeft;  // the part of the step past the delay already counts
      r.delayLeft = 0;
    }
    if (!Begin(r)) return;
  }
  if (!r.alive()) {
    TweenPool::Get().Retire(r);
    return;
  }
  const bool done = StepClock(r, dt);
  ApplyValue(r);
  if (r.state != TweenState::Running) return;  // the target's setter ended it
  if (!r.alive()) {
    TweenPool::Get().Retire(r);
    return;
  }
  Call(r, &TweenRecord::onUpdate, true);
  if (r.state != TweenState::Running) return;
  if (done) Complete(r);
}

void TweenRunner::Finish(TweenRecord& r, bool complete) {
  if (!r.active()) return;
  if (!complete) {
    TweenPool::Get().Retire(r);
    return;
  }
  // A tween still in its delay starts now, so its start value is captured and onStart runs before
  // onComplete.
  if (r.state == TweenState::Waiting && !Begin(r)) return;
  if (!r.alive()) {
    TweenPool::Get().Retire(r);
    return;
  }
  ClockToEnd(r);
  ApplyValue(r);
  if (r.state != TweenState::Running) return;
  Complete(r);
}

}  // namespace plat::detail
