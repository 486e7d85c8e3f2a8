/*
 * Controls a tween through an index and generation instead of a pointer. Each method looks the
 * record up afresh, so a handle whose tween is gone finds nothing and the call has no effect.
 * Setters write straight into the record and return a copy of the handle for chaining. Delay,
 * speed-based and relative settings are accepted only while the tween is still waiting to start;
 * the other setters work later too.
 */
#include "platform/tween/TweenHandle.h"

#include "platform/tween/TweenPool.h"
#include "platform/tween/TweenRunner.h"

namespace plat {
using detail::TweenPool;
using detail::TweenRecord;
using detail::TweenState;

TweenRecord* TweenHandle::Record() const { return TweenPool::Get().Resolve(index_, generation_); }

bool TweenHandle::IsActive() const {
  const TweenRecord* r = Record();
  return r && r->alive();
}

bool TweenHandle::IsPlaying() const {
  const TweenRecord* r = Record();
  return r && r->alive() && !r->paused;
}

void TweenHandle::Kill(bool complete) const {
  // Declared first so that it is destroyed last, after Finish has returned and the record is no
  // longer in use here.
  TweenPool::Scope scope;
  if (TweenRecord* r = Record()) detail::TweenRunner::Finish(*r, complete);
}

void TweenHandle::Pause() const {
  // Just a flag: the state and any delay left are untouched, so Play resumes from the same point.
  if (TweenRecord* r = Record()) r->paused = true;
}

void TweenHandle::Play() const {
  if (TweenRecord* r = Record()) r->paused = false;
}

TweenHandle TweenHandle::SetEase(Ease ease) const {
  if (TweenRecord* r = Record()) r->ease = ease;
  return *this;
}

TweenHandle TweenHandle::SetDelay(float seconds) const {
  TweenRecord* r = Record();
  // Replaces whatever delay is left and does not add to it. Negative and NaN values become 0.
  if (r && r->state == TweenState::Waiting) r->delayLeft = seconds > 0 ? seconds : 0;
  return *this;
}

TweenHandle TweenHandle::SetLoops(int loops, LoopType type) const {
  if (TweenRecord* r = Record()) {
    // Any negative count means forever and 0 counts as one play: -5 becomes -1, 0 becomes 1, 3
    // stays 3.
    r->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
    r->loopType = type;
  }
  return *this;
}

TweenHandle TweenHandle::SetSpeedBased(bool on) const {
  TweenRecord* r = Record();
  // The duration is worked out from the speed at the start, so switching afterwards would come too
  // late.
  if (r && r->state == TweenState::Waiting) r->speedBased = on;
  return *this;
}

TweenHandle TweenHandle::SetTimeScale(float scale) const {
  // Negative and NaN scales become 0, so a tween cannot be run backwards.
  if (TweenRecord* r = Record()) r->timeScale = scale > 0 ? scale : 0;
  return *this;
}

TweenHandle TweenHandle::SetRealTime(bool on) const {
  if (TweenRecord* r = Record()) r->realTime = on;
  return *this;
}

TweenHandle TweenHandle::SetRelative(bool on) const {
  TweenRecord* r = Record();
  if (r && r->state == TweenState::Waiting) r->relative = on;
  return *this;
}

TweenHandle TweenHandle::SetKey(const void* key) const {
  // A record holds one key, so this replaces the one set at creation and the tween is no longer
  // found under its original target.
  if (TweenRecord* r = Record()) r->key = key;
  return *this;
}

TweenHandle TweenHandle::SetOwner(Handle<void> owner) const {
  if (TweenRecord* r = Record()) {
    r->owner = std::move(owner);
    // Kept apart from life and linked, so an owner adds a second lifetime without replacing the
    // target's. The flag tells "no owner given" from an owner that has since gone.
    r->owned = true;
  }
  return *this;
}

TweenHandle TweenHandle::OnStart(std::function<void()> fn) const {
  // One slot per event: a second call replaces the earlier callback.
  if (TweenRecord* r = Record()) r->onStart = std::move(fn);
  return *this;
}

TweenHandle TweenHandle::OnUpdate(std::function<void()> fn) const {
  if (TweenRecord* r = Record()) r->onUpdate = std::move(fn);
  return *this;
}

TweenHandle TweenHandle::OnComplete(std::function<void()> fn) const {
  if (TweenRecord* r = Record()) r->onComplete = std::move(fn);
  return *this;
}

float TweenHandle::timeScale() const {
  const TweenRecord* r = Record();
  // 0 can mean an ended tween or a real scale of 0; IsActive tells them apart.
  return r ? r->timeScale : 0.0f;
}

float TweenHandle::duration() const {
  const TweenRecord* r = Record();
  return r ? r->duration : 0.0f;
}

}  // namespace plat
