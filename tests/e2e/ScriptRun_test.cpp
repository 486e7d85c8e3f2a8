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
