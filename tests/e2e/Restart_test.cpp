// Quitting in the middle of a treatment and coming back.
#include <gtest/gtest.h>

#include "support/ClinicRun.h"

using namespace play;

TEST(Restart, AQuitMidTreatmentResumesMoneySlotsTutorialStepAndScene) {
  ClinicSandbox box;
  Moves noMerge;
  noMerge.merge = false;
  // The player adds needles but has not yet tapped the merge the tutorial asks for.
  const ClinicResult first =
      box.Run("", ToFirstTreatment() + "tap " + kAdd + "\n" + Bot(25, noMerge) + "wait 3\ndump quit.json\nquit\n");
  ASSERT_TRUE(Played(first));
  const auto atQuit = box.Dump("quit.json");
  ASSERT_EQ(atQuit["state"], "Treat");
  ASSERT_EQ(atQuit["tutorial"], 6);
  ASSERT_GE(FilledSlots(atQuit), 4);
  ASSERT_GT(atQuit["money"].get<double>(), 0);

  {
    const auto save = box.ReadSave();
    EXPECT_EQ(save.Text("SaveCurrentSceneMoney_1"), std::to_string(atQuit["money"].get<int>()));
    EXPECT_EQ(save.Int("TutorialProgressName"), 6);
    for (int slot = 1; slot <= 12; ++slot)
      EXPECT_EQ(save.Int("SaveNeedleLevelName_1_" + std::to_string(slot), 0), atQuit["slots"][slot - 1]) << slot;
  }

  // Back again: the next customer comes to the same clinic, and the needles go in at the start.
  const ClinicResult second = box.Run("", std::string("wait-state Idle\nwait 1.2\ndump back.json\ntap ") + kStart +
                                              "\nwait-state Treat\nwait 10\ndump treat.json\ntap " + kMerge + "\nwait 0.5\ndump merged.json\nquit\n");
  ASSERT_TRUE(Played(second));
  const auto back = box.Dump("back.json");
  EXPECT_EQ(back["scene"], atQuit["scene"]);
  EXPECT_EQ(back["money"], atQuit["money"]);
  EXPECT_EQ(back["slots"], atQuit["slots"]);
  EXPECT_EQ(back["tutorial"], 6);
  EXPECT_EQ(back["hud"]["money"], atQuit["hud"]["money"]);
  EXPECT_EQ(back["hud"]["needles"], atQuit["hud"]["needles"]);
  EXPECT_FALSE(Has(back["hud"]["visible"], "mapYes")) << "the tutorial is not over";

  // The tutorial picks up at the merge it asked for.
  const auto treat = box.Dump("treat.json");
  EXPECT_TRUE(Has(treat["hud"]["visible"], "mergeHand")) << treat["hud"];
  EXPECT_EQ(box.Dump("merged.json")["tutorial"], 7);
}
