#pragma once
#include <cstddef>

#include "platform/tween/Ease.h"
#include "platform/tween/TweenTypes.h"

namespace plat {

// The tween manager. The frame loop calls Update once per frame, after the routines.
//
// Tweens advance in creation order, so of two tweens on one property the later one wins.
// Timing: a tween created before an Update pass advances in that pass by the frame's step
// (Time::deltaTime, or unscaledDeltaTime for real-time tweens, times its own time scale).
// A tween created during a pass (from a tween callback) first advances in the next pass.
// Start values are read when the delay has passed, on the tween's first advance; a tween with
// no duration (or no distance, when speed-based) therefore completes on the next Update,
// never inside the call that created it.
//
// Callbacks may start, kill or complete any tween, the running one included; a killed tween
// never calls back again. A tween whose scene object or component was destroyed ends silently.
class Tweens {
 public:
  static void Update();

  // Kills every active tween whose key is TweenKey(target): the transform tweens of a scene
  // object, the fades of a label, generic tweens given SetTarget(target). Returns how many.
  template <class T>
  static int Kill(const T* target, bool complete = false) { return KillKey(TweenKey(target), complete); }
  // An active tween on target (a paused one counts unless onlyPlaying).
  template <class T>
  static bool IsTweening(const T* target, bool onlyPlaying = false) { return IsTweeningKey(TweenKey(target), onlyPlaying); }
  static int KillAll(bool complete = false);

  // The easing given to new tweens that set none.
  static void SetDefaultEase(Ease ease);
  static Ease DefaultEase();

  static std::size_t activeCount();
  // Kills everything without callbacks and restores the default easing.
  static void ResetForTests();

 private:
  static int KillKey(const void* key, bool complete);
  static bool IsTweeningKey(const void* key, bool onlyPlaying);
};

}  // namespace plat
