#pragma once

// How the simulation's timers add up frame steps and tell when an interval is over.
//
// Summed as floats, 120 steps of 1/60 s fall just short of 2 s, so the income ticked every 121
// frames (41 at triple speed) and every offer came a frame late. The timers sum in double, and an
// interval counts as over within a tenth of a millisecond, far below any frame step: that absorbs
// the rounding of the float step itself (1/50 s, for one, is stored a little short).
struct SimTimer {
  static constexpr double kSlack = 1e-4;

  // The frame's step for a timer, times the speed factor where it counts scaled time.
  static double Step(float deltaTime, float speed = 1) { return static_cast<double>(deltaTime) * speed; }
  static bool Reached(double elapsed, double interval) { return elapsed >= interval - kSlack; }
  static bool RunOut(double remaining) { return remaining <= kSlack; }
};
