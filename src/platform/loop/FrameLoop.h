#pragma once
#include <functional>

namespace plat {

// One frame of the engine, in the fixed phase order: clock, component updates (the boot
// component first, being created first), routines, tweens, then the installed late phases
// (ad layer callbacks, animators, particles, rendering), then freeing what was destroyed.
class FrameLoop {
 public:
  static void RunFrame(float rawStep);
  // Phases that live in higher layers run after tweens, in the order added.
  static void AddLatePhase(std::function<void()> phase);
  static void ClearLatePhases();
};

}  // namespace plat
