#pragma once

#include <cstdint>

namespace plat {

// The frame clock every timer reads. The loop calls BeginFrame once per frame.
class Time {
 public:
  static constexpr float kMaxStep = 1.0f / 3.0f;  // a long stall never jumps the simulation further

  static float deltaTime() { return delta_; }            // scaled by timeScale
  static float unscaledDeltaTime() { return unscaled_; }
  static double time() { return time_; }                 // scaled seconds since start
  static double unscaledTime() { return unscaledTime_; }
  static std::int64_t frameCount() { return frame_; }
  static float timeScale() { return scale_; }
  static void SetTimeScale(float s);

  // Advances the clock by a raw step (clamped to kMaxStep, never negative).
  static void BeginFrame(float rawStep);
  // Back to frame 0 at scale 1; part of plat::ResetWorldForTests().
  static void ResetForTests();

 private:
  static inline float delta_ = 0, unscaled_ = 0, scale_ = 1;
  static inline double time_ = 0, unscaledTime_ = 0;
  static inline std::int64_t frame_ = 0;
};

}  // namespace plat
