#include <gtest/gtest.h>

#include "support/ClinicRun.h"

TEST(ScriptRun, ATapOnAPathThatDoesNotExistEndsTheRunWithItsLineAndExitOne) {
  ClinicSandbox box;
  const ClinicResult r = box.Run("", "wait 1\ntap Win_MainWindow/Root/NoSuchButton\nquit\n");
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("script.txt:2: tap Win_MainWindow/Root/NoSuchButton: no such object"), std::string::npos)
      << r.output;
}

TEST(ScriptRun, ABadLineIsRefusedBeforeAnythingIsPlayed) {
  ClinicSandbox box;
  const ClinicResult r = box.Run("", "dump first.json\nwait-state Asleep\n");
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("script.txt:2: 'Asleep' is not a treatment state"), std::string::npos) << r.output;
  EXPECT_FALSE(std::filesystem::exists(box.dir() / "first.json"));
}

TEST(ScriptRun, DumpWritesTheVisibleStateAndWaitCountsGameTime) {
  ClinicSandbox box;
  const ClinicResult r = box.Run("--fps 30", "wait 2.5\ndump d.json\nquit\n");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const auto d = box.Dump("d.json");
  ASSERT_TRUE(d.is_object());
  EXPECT_EQ(d["scene"], 1);
  EXPECT_EQ(d["slots"].size(), 12u);
  for (const char* key : {"state", "money", "tutorial", "openWindows", "hud", "doubleSpeed", "treatProgress", "buttons"})
    EXPECT_TRUE(d.contains(key)) << key;
}

TEST(ScriptRun, AScriptThatPlaysOneTreatmentEndsTheRunWithExitZero) {
  ClinicSandbox box;
  // The bot plays long enough for twenty steps; the last line fails the run if they did not come.
  const ClinicResult r = box.Run("", play::ToFirstTreatment() + play::Bot(190) + "wait-state Idle 1\nquit\n");
  EXPECT_TRUE(Played(r));
  EXPECT_EQ(box.ReadSave().Int("SaveCurrentTreatCount_1"), 1);
}

namespace {
const std::filesystem::path kScripts = std::filesystem::path(__FILE__).parent_path() / "scripts";
}

TEST(ScriptRun, TheBoostOfARewardedAdWatchedToTheEndShows) {
  ClinicSandbox box;
  const ClinicResult r = box.RunScriptFile("--seed 3 --ad-seconds 2", kScripts / "watch_ad_for_boost.txt");
  ASSERT_TRUE(Played(r));
  EXPECT_EQ(box.Dump("offer.json")["labels"]["Win_FlyRewardWindow/Root/txtTitle"], "BOOST");
  // The ad panel is over everything, its close button the topmost, while it counts down.
  const auto watching = box.Dump("watching.json");
  EXPECT_EQ(watching["buttons"][0], play::kAdClose);
  EXPECT_EQ(watching["labels"]["Win_AdPanel/Root/Ad/Countdown"], "Reward in 1") << watching["labels"];
  EXPECT_FALSE(watching["doubleSpeed"]);
  const auto boosted = box.Dump("boosted.json");
  EXPECT_TRUE(boosted["doubleSpeed"]);
  EXPECT_TRUE(play::Has(boosted["hud"]["visible"], "boost")) << boosted["hud"];
  EXPECT_EQ(boosted["openWindows"], nlohmann::json::array({"MainWindow"}));
  EXPECT_FALSE(boosted["labels"].contains("Win_AdPanel/Root/Title")) << "the panel has gone";
}

TEST(ScriptRun, ARewardedAdClosedEarlyGivesNoBoost) {
  ClinicSandbox box;
  const ClinicResult r = box.RunScriptFile("--seed 3 --ad-seconds 2", kScripts / "close_ad_early.txt");
  ASSERT_TRUE(Played(r));
  EXPECT_EQ(box.Dump("watching.json")["buttons"][0], play::kAdClose);
  const auto closed = box.Dump("closed.json");
  EXPECT_FALSE(closed["doubleSpeed"]);
  EXPECT_FALSE(play::Has(closed["hud"]["visible"], "boost")) << closed["hud"];
  EXPECT_FALSE(closed["labels"].contains("Win_AdPanel/Root/Title"));
  EXPECT_TRUE(play::Has(closed["openWindows"], "FlyRewardWindow")) << "the offer stays for another try";
}

// A dump or screenshot aimed at the save's own files is refused, whatever name reaches them, and
// the player's progress plays on; a dump the disk did not take fails the run.
TEST(ScriptRun, ADumpOntoTheSaveOrOntoAFullDiskFailsTheRunAndTheSaveKeepsItsProgress) {
  const struct {
    const char* line;
    const char* error;
  } cases[] = {
      {"dump save.db", ": it is the save's file "},
      {"dump ./save.db-wal", ": it is the save's file "},
      {"dump save.db-shm", ": it is the save's file "},
      {"dump link.json", ": it is the save's file "},  // a symlink to the save
      {"dump /dev/full", "dump /dev/full: cannot write /dev/full"},
  };
  for (const auto& c : cases) {
    ClinicSandbox box;
    box.PrepareSave([](plat::PreferenceStore& s) { s.SetString("Progress", "kept"); });
    std::filesystem::create_symlink(box.savePath(), box.dir() / "link.json");
    const ClinicResult r = box.Run("", std::string("wait 0.5\n") + c.line + "\nquit\n");
    EXPECT_EQ(r.exitCode, 1) << c.line << "\n" << r.output;
    EXPECT_NE(r.output.find(std::string("script.txt:2: ") + c.line + ": "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(c.error), std::string::npos) << c.line << "\n" << r.output;
    const auto save = box.ReadSave();
    EXPECT_TRUE(save.opened()) << c.line;
    EXPECT_EQ(save.Text("Progress"), "kept") << c.line;
  }
}

// A dump as the very first line waits for the boot: it reads the game after its tables have
// loaded, and reading builds nothing the run then plays with.
TEST(ScriptRun, ADumpOnTheFirstLineWaitsForTheBootAndChangesNothing) {
  ClinicSandbox box;
  const ClinicResult r = box.Run("", "dump first.json\n" + play::ToFirstTreatment() + "dump treat.json\nquit\n");
  ASSERT_TRUE(Played(r));
  const auto first = box.Dump("first.json");
  EXPECT_EQ(first["scene"], 1);
  EXPECT_EQ(first["slots"].size(), 12u) << "the scene table was loaded";
  const auto treat = box.Dump("treat.json");
  EXPECT_EQ(treat["state"], "Treat") << "the tutorial's first treatment started as it does without the dump";
  EXPECT_EQ(treat["slots"].size(), 12u);
}
