#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "platform/anim/AnimationEventReceiver.h"

// On the standing customer's root: its clips call these hooks by name, and the view that owns
// the model listens through the three callbacks.
class CustomerIdleAnimatorEventProxy final : public plat::AnimationEventReceiver {
 public:
  std::function<void()> animatorSadEndEvent;
  std::function<void()> animatorIdleEndEvent;
  std::function<void()> animatorHappyEndEvent;

  void AnimatorSadEndEvent();
  void AnimatorIdleEndEvent();
  void AnimatorHappyEndEvent();
  // Detaches all three callbacks.
  void Clear();

  bool OnAnimationEvent(std::string_view function) override;
  std::string TypeName() const override { return "CustomerIdleAnimatorEventProxy"; }
};
