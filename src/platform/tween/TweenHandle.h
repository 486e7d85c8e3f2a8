#pragma once
#include <cstdint>
#include <functional>

#include "platform/scene/Handle.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TweenTypes.h"

namespace plat {
namespace detail {
struct TweenRecord;
}

// A checkable reference to one tween, and its fluent setup: every setter returns the handle.
// Once the tween has completed or was killed the handle is inactive and every call on it does
// nothing, so keeping an old handle around is always safe.
class TweenHandle {
 public:
  TweenHandle() = default;

  bool IsActive() const;   // not yet completed or killed (waiting out a delay counts)
  bool IsPlaying() const;  // active and not paused (a delay counts as playing)
  explicit operator bool() const { return IsActive(); }
  // Ends the tween; with complete it first jumps to the end value and fires OnComplete.
  void Kill(bool complete = false) const;
  void Pause() const;
  void Play() const;

  TweenHandle SetEase(Ease ease) const;
  TweenHandle SetDelay(float seconds) const;  // before the tween has started only
  // loops: 1 plays once, -1 forever.
  TweenHandle SetLoops(int loops, LoopType type = LoopType::Restart) const;
  // The tween's figure becomes a speed in units per second (degrees for rotations); the duration
  // is the distance over it, worked out when the tween starts.
  TweenHandle SetSpeedBased(bool on = true) const;
  // Multiplies this tween's time; may change while it runs.
  TweenHandle SetTimeScale(float scale) const;
  // Runs on the unscaled frame step, ignoring Time's time scale.
  TweenHandle SetRealTime(bool on = true) const;
  // The end value is an offset from the start value; a path's points, from the start position.
  TweenHandle SetRelative(bool on = true) const;
  // Makes the tween findable by Tweens::Kill / IsTweening under `target` (see TweenKey).
  template <class T>
  TweenHandle SetTarget(const T* target) const { return SetKey(TweenKey(target)); }
  // Ends the tween silently once `owner` is destroyed.
  template <class U>
  TweenHandle LinkTo(const Handle<U>& owner) const { return SetOwner(Handle<void>(owner)); }

  TweenHandle OnStart(std::function<void()> fn) const;     // after the delay, start values read
  TweenHandle OnUpdate(std::function<void()> fn) const;    // every frame the tween advanced
  TweenHandle OnComplete(std::function<void()> fn) const;  // once, after the last OnUpdate

  float timeScale() const;
  // Seconds per loop: for a speed-based tween the speed until it has started.
  float duration() const;

  bool operator==(const TweenHandle& o) const { return index_ == o.index_ && generation_ == o.generation_; }
  void Reset() { *this = TweenHandle(); }

 private:
  friend class Tween;
  TweenHandle(std::uint32_t index, std::uint32_t generation) : index_(index), generation_(generation) {}
  detail::TweenRecord* Record() const;
  TweenHandle SetKey(const void* key) const;
  TweenHandle SetOwner(Handle<void> owner) const;

  std::uint32_t index_ = 0;
  std::uint32_t generation_ = 0;  // records start at 1, so a default handle matches none
};

}  // namespace plat
