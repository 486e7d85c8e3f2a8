#pragma once

// Saves the preference store every kInterval seconds of frame time, so a crash or a killed
// process loses at most that much play. A save writes only what changed, so it stays cheap.
class AutoSave {
 public:
  static constexpr double kInterval = 30.0;
  // Called once per frame after the frame ran.
  void Tick(double unscaledTime);

 private:
  double last_ = 0;
};
