#pragma once
#include <memory>
#include <string>

#include "app/Cli.h"

class Game;
class InputSink;

// The game in an SDL2 window with a GLES 3.0 context: resizable, high pixel density, vertical
// sync, the screen kept awake. It presents at the display's rate while in front, 10 frames a
// second while hidden, minimised or out of focus (the simulation keeps real time), and no faster
// than --max-fps. F11 toggles full screen; losing focus saves; closing the window quits with a save.
class WindowFrontEnd {
 public:
  WindowFrontEnd();
  ~WindowFrontEnd();
  // Opens the window and the renderer, before the game boots; false with a one-line `error`
  // (no display, no GLES 3).
  bool Open(const CliOptions& options, std::string& error);
  // Where pointer, touches and wheel go; none: the platform's input state (PlatformInputSink).
  void SetInputSink(InputSink* sink);
  // Runs until the window closes, --frames / --seconds are used up or a quit signal; the exit code.
  int Run(Game& game, const CliOptions& options);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
