// The bots play the real binary through its HUD, and their minute lines tell how it went.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/ClinicRun.h"

namespace {

// The minute lines of a --bot-log file; a line that is not JSON fails the test.
std::vector<nlohmann::json> BotLines(const std::filesystem::path& file) {
  std::vector<nlohmann::json> out;
  std::istringstream in(ReadText(file));
  for (std::string line; std::getline(in, line);) {
    out.push_back(nlohmann::json::parse(line, nullptr, false));
    EXPECT_FALSE(out.back().is_discarded()) << line;
  }
  return out;
}

// A run with the same save starts where `last` (a log's final line) left off: the same clinic,
// the same needles and the money that was saved.
void ExpectTheNextRunResumes(const ClinicSandbox& box, const nlohmann::json& last) {
  const ClinicResult again = box.Run("--bot idle --seconds 1 --bot-log '" + box.Path("resumed.jsonl") + "'");
  ASSERT_TRUE(Played(again));
  const auto resumed = BotLines(box.dir() / "resumed.jsonl");
  ASSERT_FALSE(resumed.empty());
  EXPECT_EQ(resumed.back()["scene"], last["scene"]);
  EXPECT_EQ(resumed.back()["levels"], last["levels"]);
  EXPECT_GE(resumed.back()["money"].get<double>(), last["money"].get<double>() - 0.5);
}

}  // namespace

TEST(Bots, TheGreedyBotPlaysTenMinutesAndTheNextRunGoesOnFromItsSave) {
  ClinicSandbox box;
  const ClinicResult r = box.Run("--bot greedy --seconds 600 --bot-log '" + box.Path("first.jsonl") + "'");
  ASSERT_TRUE(Played(r));
  const auto lines = BotLines(box.dir() / "first.jsonl");
  ASSERT_EQ(lines.size(), 11u) << "a line a minute and one at the end";
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_NEAR(lines[i]["t"].get<double>(), 60.0 * (i + 1), 0.05);
  const auto& last = lines.back();
  EXPECT_TRUE(last["last"].get<bool>());
  EXPECT_EQ(last["bot"], "greedy");
  EXPECT_EQ(last["errors"], 0);
  // It played: customers treated, needles merged, ads watched, money earned and spent.
  EXPECT_GE(last["treatments"].get<int>(), 3);
  EXPECT_GE(last["ads"].get<int>(), 1);
  EXPECT_GT(last["incomeSpeed"].get<double>(), lines.front()["incomeSpeed"].get<double>());
  EXPECT_GT(last["earned"].get<double>(), last["money"].get<double>());
  EXPECT_TRUE(last["milestones"].contains("firstMerge")) << last;
  int placed = 0;
  for (int n : last["levels"]) placed += n;
  EXPECT_GE(placed, 3);

  ExpectTheNextRunResumes(box, last);
}

TEST(Bots, TheIdleBotStartsTheFirstCustomerAndBuyingNothingEarnsNothing) {
  ClinicSandbox box;
  const ClinicResult r = box.Run("--bot idle --seconds 300 --bot-log '" + box.Path("idle.jsonl") + "'");
  ASSERT_TRUE(Played(r));
  const auto lines = BotLines(box.dir() / "idle.jsonl");
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines.back()["state"], "Treat");
  EXPECT_EQ(lines.back()["earned"].get<double>(), 0.0);
}

// Also replayed in the sanitizer build, where a leak or undefined behaviour fails the run.
TEST(Bots, HalfAnHourOfRandomTapsEndsCleanlyAndTheSaveResumes) {
  ClinicSandbox box;
  const ClinicResult r = box.Run("--bot random --seed 11 --seconds 1800 --bot-log '" + box.Path("random.jsonl") + "'");
  ASSERT_TRUE(Played(r));
  const auto lines = BotLines(box.dir() / "random.jsonl");
  ASSERT_EQ(lines.size(), 31u);
  const auto& last = lines.back();
  EXPECT_EQ(last["errors"], 0);
  // Random taps find the free needles of the first treatment and go on from there.
  EXPECT_GT(last["earned"].get<double>(), 0.0);
  EXPECT_GE(last["treatments"].get<int>(), 1);
  ExpectTheNextRunResumes(box, last);
}

TEST(Bots, WithStatsAndNoFileTheMinuteLinesGoToTheOutput) {
  ClinicSandbox box;
  const ClinicResult r = box.Run("--bot greedy --seconds 120 --stats");
  ASSERT_TRUE(Played(r));
  EXPECT_EQ(CountOf(r.output, "{\"ads\":"), 3) << r.output;
  EXPECT_NE(r.output.find("stats: 7200 frames"), std::string::npos) << r.output;
}
