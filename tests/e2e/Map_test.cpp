// The second clinic: unlocked on the map, played, and left again.
#include <gtest/gtest.h>

#include "support/ClinicRun.h"

using namespace play;

namespace {

constexpr const char* kEntry1 = "Win_MapWindow/imgBG/Map/Parts_1/";
constexpr const char* kEntry2 = "Win_MapWindow/imgBG/Map/Parts_2/";

// Scene 2 costs a million, which takes hours to earn: the player's save is from a player who
// has them. Past the tutorial, asked for a rating, with three level-2 and three level-1 needles.
void ReadyForTheSecondClinic(const ClinicSandbox& box) {
  box.PrepareSave([](plat::PreferenceStore& s) {
    s.SetInt("TutorialProgressName", 7);
    s.SetInt("UnlockScene", 0);
    s.SetInt("IsShowRate", 0);
    s.SetString("SaveCurrentSceneMoney_1", "1000500");
    s.SetInt("SaveAddNeedleCount_1", 12);
    s.SetInt("SaveMergeNeedleCount_1", 3);
    s.SetInt("SaveCurrentTreatCount_1", 4);
    s.SetInt("MaxNeedleLevel", 2);
    s.SetInt("SaveCurrentBattleMaxLevel_1", 2);
    for (int slot = 1; slot <= 6; ++slot) s.SetInt("SaveNeedleLevelName_1_" + std::to_string(slot), slot <= 3 ? 2 : 1);
  });
}

const nlohmann::json kSceneOneSlots = {2, 2, 2, 1, 1, 1, 0, 0, 0, 0, 0, 0};

}  // namespace

TEST(Map, TheSecondClinicIsUnlockedPlayedResumedAndLeft) {
  ClinicSandbox box;
  ReadyForTheSecondClinic(box);
  Moves play;
  play.dumpAs = "face";
  const ClinicResult first = box.Run(
      "", std::string("wait-state Idle\nwait 1.2\ntap ") + kMap + "\nwait 0.5\ndump map.json\ntap " + MapUnlock(2) +
              "\nwait 0.3\ndump unlocked.json\ntap " + MapGo(2) + "\nwait 0.1\ndump going.json\nwait-state GoIdle\nwait-state Idle\n" +
              "wait 1.2\ndump arrived.json\ntap " + kStart + "\nwait-state Treat\nwait 2.2\n" + Bot(40, play) +
              "dump quit.json\nquit\n");
  ASSERT_TRUE(Played(first));

  // The map: scene 1 is here, scene 2 locked at its price, which the player can pay.
  const auto map = box.Dump("map.json");
  ASSERT_TRUE(Has(map["openWindows"], "MapWindow")) << map["openWindows"];
  const auto& labels = map["labels"];
  EXPECT_EQ(labels[std::string(kEntry1) + "bg/txtTitle"], "Back") << labels;
  EXPECT_TRUE(labels.contains(std::string(kEntry1) + "btnSelect/txtHere")) << labels;
  EXPECT_EQ(labels[std::string(kEntry2) + "bg/txtTitle"], "Face");
  EXPECT_EQ(labels[std::string(kEntry2) + "btnUnlock/txtCost"], "1M");
  EXPECT_TRUE(Has(map["buttons"], MapUnlock(2))) << map["buttons"];
  EXPECT_FALSE(Has(map["buttons"], MapGo(2)));

  // Paid from scene 1's money; the entry turns into a way there, and the map stays.
  const auto unlocked = box.Dump("unlocked.json");
  EXPECT_EQ(unlocked["money"], 500.0);
  EXPECT_EQ(unlocked["hud"]["money"], "500");
  EXPECT_TRUE(Has(unlocked["openWindows"], "MapWindow"));
  EXPECT_TRUE(Has(unlocked["buttons"], MapGo(2))) << unlocked["buttons"];
  EXPECT_FALSE(Has(unlocked["buttons"], MapUnlock(2)));
  EXPECT_EQ(CountOf(box.Analytics(), "\"UnlockScene:2\""), 1);

  // Behind the HUD's mask the clinic changes; the first customer of scene 2 comes in.
  EXPECT_EQ(box.Dump("going.json")["openWindows"], nlohmann::json::array({"MainWindow"}));
  const auto arrived = box.Dump("arrived.json");
  EXPECT_EQ(arrived["scene"], 2);
  EXPECT_EQ(arrived["money"], 0.0) << "each clinic has its own money";
  EXPECT_EQ(arrived["slots"], nlohmann::json(std::vector<int>(12, 0)));
  EXPECT_EQ(arrived["hud"]["needles"], "0/12");
  EXPECT_EQ(arrived["hud"]["upgrade"], "300") << "scene 2 prices are three times scene 1's";
  EXPECT_TRUE(Has(arrived["hud"]["visible"], "start")) << arrived["hud"];

  // The player adds past the fifth needle here: the rating was asked for once, in scene 1.
  const auto quit = box.Dump("quit.json");
  EXPECT_GE(AddedNeedles(quit), 6);
  for (const auto& d : box.Dumps("face")) EXPECT_FALSE(Has(d["openWindows"], "RateWindow"));
  {
    const auto save = box.ReadSave();
    EXPECT_EQ(save.Int("CurrentSceneId"), 2);
    EXPECT_EQ(save.Int("SaveBattleUnlock_2"), 1);
    EXPECT_EQ(save.Text("SaveCurrentSceneMoney_1"), "500");
    EXPECT_EQ(save.Int("SaveAddNeedleCount_2"), AddedNeedles(quit));
  }

  // The next day: back in scene 2, then home to scene 1 between treatments.
  const ClinicResult second =
      box.Run("", std::string("wait-state Idle\nwait 1.2\ndump resumed.json\ntap ") + kMap + "\nwait 0.5\n" +
                      "dump map2.json\ntap " + MapGo(1) + "\nwait-state GoIdle\nwait-state Idle\nwait 1.2\ndump home.json\nquit\n");
  ASSERT_TRUE(Played(second));
  const auto resumed = box.Dump("resumed.json");
  EXPECT_EQ(resumed["scene"], 2);
  EXPECT_EQ(resumed["slots"], quit["slots"]);
  const auto map2 = box.Dump("map2.json");
  EXPECT_TRUE(map2["labels"].contains(std::string(kEntry2) + "btnSelect/txtHere")) << map2["labels"];
  EXPECT_TRUE(Has(map2["buttons"], MapGo(1))) << map2["buttons"];

  const auto home = box.Dump("home.json");
  EXPECT_EQ(home["scene"], 1);
  EXPECT_EQ(home["money"], 500.0);
  EXPECT_EQ(home["slots"], kSceneOneSlots);
  EXPECT_EQ(home["hud"]["needles"], "6/12");
  EXPECT_EQ(home["state"], "Idle");
  EXPECT_EQ(box.ReadSave().Int("CurrentSceneId"), 1);
}
