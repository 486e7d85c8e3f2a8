#pragma once
#include <memory>
#include <string>

#include "app/Cli.h"

class Game;

// Draws every frame through the GLES renderer into an image of --size with no display (Mesa's
// surfaceless EGL), at the fixed step and as fast as the CPU allows: screenshots, tests, benches.
class OffscreenFrontEnd {
 public:
  OffscreenFrontEnd();
  ~OffscreenFrontEnd();
  // Opens the context and the renderer, before the game boots; false with a one-line `error`.
  bool Open(const CliOptions& options, std::string& error);
  // Runs until --frames / --seconds are used up or a quit signal; returns the exit code.
  int Run(Game& game, const CliOptions& options);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
