/*
 * Turns the event names fired by animation clips into calls of the matching callback, and returns
 * false for a name it does not know.
 */
#include "presentation/CustomerIdleAnimatorEventProxy.h"

namespace {
// A copy, so a callback that detaches or replaces the callbacks still runs to its end.
void Invoke(const std::function<void()>& callback) {
  // Calling an empty std::function would throw, so a hook nobody listens to is passed over.
  if (!callback) return;
  const std::function<void()> keep = callback;
  keep();
}
}  // namespace

void CustomerIdleAnimatorEventProxy::AnimatorSadEndEvent() { Invoke(animatorSadEndEvent); }
void CustomerIdleAnimatorEventProxy::AnimatorIdleEndEvent() { Invoke(animatorIdleEndEvent); }
void CustomerIdleAnimatorEventProxy::AnimatorHappyEndEvent() { Invoke(animatorHappyEndEvent); }

void CustomerIdleAnimatorEventProxy::Clear() {
  animatorSadEndEvent = nullptr;
  animatorIdleEndEvent = nullptr;
  animatorHappyEndEvent = nullptr;
}

bool CustomerIdleAnimatorEventProxy::OnAnimationEvent(std::string_view function) {
  if (function == "AnimatorIdleEndEvent") AnimatorIdleEndEvent();
  else if (function == "AnimatorSadEndEvent") AnimatorSadEndEvent();
  else if (function == "AnimatorHappyEndEvent") AnimatorHappyEndEvent();
  else return false;
  // True means the name was known, even when no callback was attached to it.
  return true;
}
