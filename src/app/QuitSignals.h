#pragma once

// SIGINT, SIGTERM and SIGHUP ask the game to quit at the next frame boundary.
class QuitSignals {
 public:
  static void Install();
  static bool Requested();
  static void Reset();
};
