#pragma once

#include "platform/tween/TweenRecord.h"

namespace plat::detail {

// The life of one tween: delay, start, frames, completion. Callers hold a TweenPool::Scope.
class TweenRunner {
 public:
  static void Advance(TweenRecord& r, float dt);
  // Kill; with complete, the tween first starts if it had not, jumps to its end and completes.
  static void Finish(TweenRecord& r, bool complete);

 private:
  static bool Begin(TweenRecord& r);
  static void Complete(TweenRecord& r);
  static void Call(TweenRecord& r, std::function<void()> TweenRecord::*slot, bool keep);
};

}  // namespace plat::detail
