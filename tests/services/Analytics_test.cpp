/*
 * Checks the event recorder through both of its outputs: the JSON lines it leaves on disk and the
 * entries it puts in the captured log. The fixture gives each test an empty folder and a path in
 * it but opens nothing, so a test chooses by calling Open whether there is a file. Lines are
 * mostly read back with the file still open, so the checks depend on each event being flushed.
 */
#include "services/Analytics.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/log/Log.h"
#include "support/FreshWorld.h"

namespace fs = std::filesystem;

namespace {

// "2025-03-01T12:34:56Z"
bool IsIsoUtcSecond(const std::string& t) {
  const std::string shape = "dddd-dd-ddTdd:dd:ddZ";
  // With equal sizes the loop can index both strings by i. A time with fractions of a second is
  // longer than these 20 characters and fails here.
  if (t.size() != shape.size()) return false;
  // A 'd' in the shape takes any digit; other characters must match exactly. The cast matters
  // because isdigit is undefined for a negative char.
  for (std::size_t i = 0; i < t.size(); ++i)
    if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(t[i])) : t[i] != shape[i]) return false;
  return true;
}

class AnalyticsTest : public FreshWorldTest {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("clinic-analytics-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An earlier process with the same id may have left this folder; since Open appends, its old
    // lines would upset the counts.
    fs::remove_all(dir);
    fs::create_directories(dir);
    path = (dir / "analytics.jsonl").string();
  }
  void TearDown() override {
    plat::ResetWorldForTests();  // closes the file before its folder goes
    fs::remove_all(dir);
  }

  // Reads the file afresh on each call. A line that is not valid JSON throws and fails the test; a
  // file that does not exist gives an empty list.
  std::vector<nlohmann::json> ReadLines() const {
    std::vector<nlohmann::json> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line));
    return out;
  }

  fs::path dir;
  std::string path;
  plat::LogCapture cap;
};

TEST_F(AnalyticsTest, OneFlushedJsonLinePerEventWithTheColonJoinedId) {
  Analytics::Open(path);
  Analytics::TrackCustomEvent("TreatCustomerCount", {2, 15});
  Analytics::TrackCustomEvent("UnlockScene", {1});
  Analytics::LogEvent("OpenMap");

  // Read while the file is still open: each line must already be on disk.
  const auto lines = ReadLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["name"], "TreatCustomerCount");
  EXPECT_EQ(lines[0]["values"], nlohmann::json::array({2, 15}));
  EXPECT_EQ(lines[0]["id"], "TreatCustomerCount:2:15");
  EXPECT_EQ(lines[1]["id"], "UnlockScene:1");
  EXPECT_EQ(lines[2]["id"], "OpenMap");
  EXPECT_TRUE(lines[2]["values"].is_array());
  EXPECT_TRUE(lines[2]["values"].empty());
  for (const auto& l : lines) EXPECT_TRUE(IsIsoUtcSecond(l["time"].get<std::string>())) << l.dump();

  EXPECT_TRUE(cap.Contains(plat::LogLevel::Info, "TreatCustomerCount:2:15"));
  EXPECT_TRUE(cap.Contains(plat::LogLevel::Info, "OpenMap"));
}

TEST_F(AnalyticsTest, NegativeValuesKeepTheirSignInTheId) {
  Analytics::Open(path);
  Analytics::TrackCustomEvent("NewNeedleLevel", {-1, 0});
  const auto lines = ReadLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["id"], "NewNeedleLevel:-1:0");
}

TEST_F(AnalyticsTest, ReopeningAppendsToTheEarlierRun) {
  Analytics::Open(path);
  Analytics::TrackCustomEvent("UnlockScene", {1});
  Analytics::Close();
  Analytics::Open(path);
  Analytics::TrackCustomEvent("UnlockScene", {2});
  const auto lines = ReadLines();
  // Had the second Open truncated the file, there would be one line here.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1]["id"], "UnlockScene:2");
}

TEST_F(AnalyticsTest, AFileThatCannotBeOpenedLogsOneErrorAndEventsStillReachTheLog) {
  const std::string bad = (dir / "missing" / "analytics.jsonl").string();
  Analytics::Open(bad);
  Analytics::TrackCustomEvent("UnlockScene", {1});
  Analytics::TrackCustomEvent("UnlockScene", {2});
  // One Open and two events give a single error, so the failure is not reported again per event.
  EXPECT_EQ(cap.Count(plat::LogLevel::Error), 1);
  EXPECT_TRUE(cap.Contains(plat::LogLevel::Error, bad));
  EXPECT_TRUE(cap.Contains(plat::LogLevel::Info, "UnlockScene:2"));
  EXPECT_FALSE(fs::exists(bad));
}

TEST_F(AnalyticsTest, WithoutAFileEventsGoToTheLogOnly) {
  Analytics::TrackCustomEvent("UnlockScene", {3});
  EXPECT_TRUE(cap.Contains(plat::LogLevel::Info, "UnlockScene:3"));
  EXPECT_EQ(cap.Count(plat::LogLevel::Error), 0);
}

}  // namespace
