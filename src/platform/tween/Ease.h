#pragma once

namespace plat {

// Easing curves: each maps progress 0..1 to 0..1 (back and elastic overshoot in between).
enum class Ease : unsigned char {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

// Exactly 0 at t <= 0 and exactly 1 at t >= 1, so a finished tween lands on its end value.
float EaseValue(Ease ease, float t);
const char* EaseName(Ease ease);

}  // namespace plat
