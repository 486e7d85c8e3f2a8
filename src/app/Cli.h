#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "services/LocalAdLayer.h"

// What the command line asked for.
struct CliOptions {
  bool headless = false;
  bool help = false;
  bool version = false;
  bool mute = false;  // silence for this run only; the stored setting stays
  int fps = 60;
  std::optional<std::uint64_t> seed;
  std::optional<std::int64_t> frames;  // never negative
  std::optional<double> seconds;  // finite, never negative, and its frame count fits an int64
  std::string savePath;    // empty: the default location
  std::string assetsDir;   // empty: the shipped assets
  std::string scriptPath;  // empty: no automation script
  std::string bot;         // empty: no bot; else greedy, random or idle
  std::string botLogPath;  // a bot's minute lines go here (with --stats and no file: stdout)
  LocalAdLayer::Mode ads = LocalAdLayer::Mode::Ready;
  std::optional<double> adSeconds;  // the ad countdown; nothing: AdSecondsFor decides
  std::optional<double> awaySeconds;  // the time away the "Welcome back" card pays for
  plat::LogLevel logLevel = plat::LogLevel::Info;
  // Drawing: the window, or --offscreen (EGL, no display); --headless draws nothing.
  bool offscreen = false;
  std::string screenshotPath;  // written at the end of the run; empty: none
  int width = 450;             // window or offscreen size in pixels
  int height = 800;
  bool stats = false;
  int maxFps = 0;              // 0: the display's rate
  bool fullscreen = false;     // the window starts full screen; F11 toggles either way
  // The window steps the game by 1/fps each frame instead of by the real time that passed, so a
  // scripted window run plays the same on a slow machine as on a fast one.
  bool fixedStep = false;
};

// Parses argv; on a wrong flag or value returns nothing and sets `error` to a one-line message.
std::optional<CliOptions> ParseCli(const std::vector<std::string>& args, std::string& error);
const char* CliUsage();
// "Needle Clinic <version>", the version the settings window shows.
std::string VersionLine();
// The countdown of a rewarded ad: --ad-seconds, else 5 in a window and 0 headless or offscreen,
// so that tests and scripts do not wait for ads.
double AdSecondsFor(const CliOptions& o);
// The frame count of `seconds` at `fps`, rounded; nothing when it is not a count a run can reach
// (negative, not finite, or past the largest int64).
std::optional<std::int64_t> FramesForSeconds(double seconds, int fps);
