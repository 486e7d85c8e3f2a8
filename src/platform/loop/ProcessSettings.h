#pragma once

namespace plat {

// Process-wide display wishes; the window front end applies them, headless runs only keep them.
class ProcessSettings {
 public:
  static void SetKeepScreenAwake(bool on) { keepAwake_ = on; }
  static bool keepScreenAwake() { return keepAwake_; }
  static void SetVSyncInterval(int frames) { vsync_ = frames; }
  static int vsyncInterval() { return vsync_; }

 private:
  static inline bool keepAwake_ = false;
  static inline int vsync_ = 0;
};

}  // namespace plat
