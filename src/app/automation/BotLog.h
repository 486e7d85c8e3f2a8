#pragma once
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/log/Log.h"

// What a bot's run looks like from outside, one JSON line per minute of game time (and one at
// the end): money and income, the needle levels, treatments and their lengths, ads watched,
// where the income came from, the milestones reached, and the health of the process (live scene
// objects, tweens, routines, pooled objects, the meshes, images and models held, resident memory,
// save file size, error lines).
// It only reads; the bot's decisions never come from here.
class BotLog {
 public:
  // `out` stays open while the log lives and is not closed by it; `savePath` is measured.
  BotLog(std::FILE* out, std::string bot, std::uint64_t seed, std::string savePath);

  void AfterFrame(float step);
  // The last line, for the part of a minute since the last one.
  void Finish();

  double longestTreatment() const;
  int errorLines() const { return errors_; }

  static constexpr double kLineSeconds = 60.0;

 private:
  void Observe();
  void WriteLine(bool last);

  std::FILE* out_;
  std::string bot_;
  std::uint64_t seed_;
  std::string savePath_;
  plat::LogCapture capture_;
  std::chrono::steady_clock::time_point wallStart_ = std::chrono::steady_clock::now();

  double clock_ = 0;
  double nextLine_ = kLineSeconds;
  std::int64_t frames_ = 0;
  bool finished_ = false;

  // Money between frames, to tell income from spending.
  bool haveMoney_ = false;
  double lastMoney_ = 0;
  int lastScene_ = 0;
  double earned_ = 0;       // every rise of the money
  double earnedBoost_ = 0;  // the part of treatment income a speed boost added
  double earnedAds_ = 0;    // money granted by a rewarded ad

  bool inTreat_ = false;
  double treatStart_ = 0;
  int treatments_ = 0;
  double longestTreatment_ = 0;
  std::vector<double> treatLengths_;  // since the last line

  int ads_ = 0;
  int errors_ = 0;
  int warnings_ = 0;
  std::map<std::string, double> milestones_;
};
