#pragma once
#include <string>

#include "app/AutoSave.h"
#include "app/Cli.h"

// The game process: boot from the options, then one Frame() per frame from whichever front end
// owns the loop, and Quit() once at the end.
class Game {
 public:
  // Problems on the way (a bad save file, missing tables) are logged; the game runs on defaults.
  void Boot(const CliOptions& options);
  void Frame(float rawStep);
  // The application-quit path: components hear it, the store is saved.
  void Quit();
  // What the process returns after Quit(): 0, or kExitSaveFailed when the last save failed, so a
  // scripted run that saved nothing does not look like success.
  int ExitCode() const;
  static constexpr int kExitSaveFailed = 3;
  void LoseFocus();
  void GainFocus();

  static std::string DefaultSavePath();
  static std::string AnalyticsPathFor(const std::string& savePath);
  static std::string SavePathFor(const CliOptions& o);
  // Where a drawing front end keeps its built glyph atlas: beside the save; empty when that name
  // would fall among the store's own files.
  static std::string AtlasCachePathFor(const std::string& savePath);

 private:
  AutoSave autoSave_;
  bool quit_ = false;
};
