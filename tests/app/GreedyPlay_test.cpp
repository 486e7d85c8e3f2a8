// Hours of greedy play through the HUD: however full the board gets, every treatment ends.
// Not in the sanitizer replay (it is hours of game time); the random bot's half hour is.
#include <gtest/gtest.h>

#include <future>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/ClinicRun.h"

namespace {

constexpr int kHours = 3;
constexpr double kLongestTreatment = 600.0;  // ten game minutes

struct GreedyRun {
  ClinicResult run;
  nlohmann::json last;  // the log's final line
};

GreedyRun PlayGreedy(const ClinicSandbox& box, int seed) {
  GreedyRun p;
  const std::string log = box.Path("greedy.jsonl");
  p.run = box.Run("--bot greedy --seed " + std::to_string(seed) + " --seconds " + std::to_string(kHours * 3600) +
                  " --bot-log '" + log + "'");
  std::istringstream in(ReadText(log));
  std::string line, lastLine;
  while (std::getline(in, line))
    if (!line.empty()) lastLine = line;
  p.last = nlohmann::json::parse(lastLine, nullptr, false);
  return p;
}

}  // namespace

TEST(GreedyPlay, FourSeedsOfThreeHoursNeverStayInOneTreatmentLongerThanTenMinutes) {
  constexpr int kSeeds = 4;
  std::vector<ClinicSandbox> boxes(kSeeds);
  std::vector<std::future<GreedyRun>> runs;
  for (int seed = 1; seed <= kSeeds; ++seed)
    runs.push_back(std::async(std::launch::async, PlayGreedy, std::cref(boxes[seed - 1]), seed));
  for (int seed = 1; seed <= kSeeds; ++seed) {
    const GreedyRun p = runs[seed - 1].get();
    ASSERT_EQ(p.run.exitCode, 0) << "seed " << seed << "\n" << p.run.output;
    ASSERT_TRUE(p.last.is_object()) << "seed " << seed << ": no log";
    EXPECT_EQ(p.last["errors"], 0) << "seed " << seed;
    const double longest = p.last["longestTreatment"].get<double>();
    std::cout << "seed " << seed << ": " << p.last["treatments"] << " treatments, the longest " << longest
              << " s, clinic " << p.last["scene"] << "\n";
    EXPECT_LE(longest, kLongestTreatment) << "seed " << seed << ": " << p.last;
    // Hours of play get somewhere: the second clinic and its top needle.
    EXPECT_EQ(p.last["scene"], 2) << "seed " << seed;
    EXPECT_TRUE(p.last["milestones"].contains("firstLevel9")) << "seed " << seed << ": " << p.last["milestones"];
  }
}
