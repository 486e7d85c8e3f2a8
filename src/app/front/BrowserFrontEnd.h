#pragma once
#include <memory>
#include <string>

#include "app/Cli.h"

class Game;

// The game in a browser page: WebGL2 on the page's canvas, which fills the page at the device's
// pixel density; mouse, touch and wheel from the canvas; frames driven by requestAnimationFrame.
// A hidden page saves and runs no frames; leaving the page saves. While a --script plays, each
// animation frame runs as many fixed steps as fit in a few milliseconds and draws the last, so a
// script takes game time, not wall time, as in the other front ends; then the player's real time.
class BrowserFrontEnd {
 public:
  BrowserFrontEnd();
  ~BrowserFrontEnd();
  // Makes the WebGL2 context and the renderer, before the game boots; false with a one-line
  // `error` (no WebGL2).
  bool Open(const CliOptions& options, std::string& error);
  // Hands the frames to the browser and returns at once; the page runs the game from then on.
  // Both must live as long as the page.
  void Run(Game& game, const CliOptions& options);

  // One line for the player on the page instead of the canvas (and on the console).
  static void ShowFatal(const std::string& line);

  struct Impl;  // named by the page's event callbacks

 private:
  std::unique_ptr<Impl> impl_;
};
