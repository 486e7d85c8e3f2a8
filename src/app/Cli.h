#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/log/Log.h"

enum class AdsMode { Ready, None, Fail };

// What the command line asked for.
struct CliOptions {
  bool headless = false;
  bool help = false;
  int fps = 60;
  std::optional<std::uint64_t> seed;
  std::optional<long> frames;
  std::optional<double> seconds;
  std::string savePath;    // empty: the default location
  std::string assetsDir;   // empty: the shipped assets
  AdsMode ads = AdsMode::Ready;
  plat::LogLevel logLevel = plat::LogLevel::Info;
  // Drawing: the window, or --offscreen (EGL, no display); --headless draws nothing.
  bool offscreen = false;
  std::string screenshotPath;  // written at the end of the run; empty: none
  int width = 450;             // window or offscreen size in pixels
  int height = 800;
  bool stats = false;
  int maxFps = 0;              // 0: the display's rate
};

// Parses argv; on a wrong flag or value returns nothing and sets `error` to a one-line message.
std::optional<CliOptions> ParseCli(const std::vector<std::string>& args, std::string& error);
const char* CliUsage();
