// The flying ad between treatments, with each behaviour of the ad layer.
#include <gtest/gtest.h>

#include "support/ClinicRun.h"

using namespace play;

namespace {

// A player's save from after the tutorial, with four needles: the money offer is then
// 180 x the income speed of 4 x 0.5 = 360. Waiting at the start button keeps the money still.
void PastTheTutorialWithFourNeedles(const ClinicSandbox& box) {
  box.PrepareSave([](plat::PreferenceStore& s) {
    s.SetInt("TutorialProgressName", 7);
    s.SetInt("UnlockScene", 0);
    s.SetInt("SaveAddNeedleCount_1", 4);
    s.SetInt("MaxNeedleLevel", 1);
    s.SetInt("SaveCurrentBattleMaxLevel_1", 1);
    for (int slot = 1; slot <= 4; ++slot) s.SetInt("SaveNeedleLevelName_1_" + std::to_string(slot), 1);
  });
}

// The flying ad comes 60 s into the game, flies in for 8 s and rests a moment: tap it there.
// With seed 3 the first offer is the boost.
const std::string kTapTheFirstFlyingAd = std::string("wait-state Idle\nwait 68\ntap ") + kFlyAd + "\nwait 0.5\n";
constexpr const char* kSeed = "--seed 3 ";

}  // namespace

TEST(FlyAd, WithAdsReadyTheBoostAndThenTheMoneyAreGranted) {
  ClinicSandbox box;
  PastTheTutorialWithFourNeedles(box);
  // The next flying ad comes 60 s after the reward; during the boost it always offers money.
  const ClinicResult r = box.Run(std::string(kSeed) + "--ads ready",
                                 kTapTheFirstFlyingAd + "dump boostOffer.json\ntap " + kFlyBoost + "\nwait 0.5\n" +
                                     "dump boosted.json\nwait 69\ntap " + kFlyAd + "\nwait 0.5\ndump moneyOffer.json\n" +
                                     "tap " + kFlyMoney + "\nwait 3\ndump paid.json\nquit\n");  // the label counts once the coins land
  ASSERT_TRUE(Played(r));

  const auto boostOffer = box.Dump("boostOffer.json");
  EXPECT_EQ(boostOffer["labels"]["Win_FlyRewardWindow/Root/txtTitle"], "BOOST") << boostOffer["labels"];
  const auto boosted = box.Dump("boosted.json");
  EXPECT_FALSE(Has(boosted["openWindows"], "FlyRewardWindow"));
  EXPECT_TRUE(boosted["doubleSpeed"]);
  EXPECT_TRUE(Has(boosted["hud"]["visible"], "boost")) << boosted["hud"];
  EXPECT_EQ(boosted["hud"]["boost"], "02:59");

  const auto moneyOffer = box.Dump("moneyOffer.json");
  EXPECT_EQ(moneyOffer["labels"]["Win_FlyRewardWindow/Root/txtTitle"], "MONEY") << moneyOffer["labels"];
  EXPECT_EQ(moneyOffer["labels"]["Win_FlyRewardWindow/Root/Coin/txtCoin"], "360");
  EXPECT_EQ(moneyOffer["money"], 0.0);
  const auto paid = box.Dump("paid.json");
  EXPECT_EQ(paid["money"], 360.0);
  EXPECT_EQ(paid["hud"]["money"], "360");
  EXPECT_FALSE(Has(paid["openWindows"], "FlyRewardWindow"));
  EXPECT_EQ(box.ReadSave().Text("SaveCurrentSceneMoney_1"), "360");
}

TEST(FlyAd, WithNoAdReadyTheTipSaysSoAndNothingIsGranted) {
  ClinicSandbox box;
  PastTheTutorialWithFourNeedles(box);
  const ClinicResult r = box.Run(std::string(kSeed) + "--ads none", kTapTheFirstFlyingAd + "tap " + kFlyBoost +
                                                                       "\nwait 0.5\ndump tip.json\nwait 2\ndump gone.json\nquit\n");
  ASSERT_TRUE(Played(r));

  const auto lang = nlohmann::json::parse(ReadText(std::string(CLINIC_ASSETS_DIR) + "/lang/en.json"));
  const auto tip = box.Dump("tip.json");
  EXPECT_TRUE(Has(tip["openWindows"], "NimboMsgTipWindow")) << tip["openWindows"];
  EXPECT_EQ(tip["labels"]["Win_NimboMsgTipWindow/Root/imgBG/txtTitle"], lang["No Ad Ready!"]) << tip["labels"];
  EXPECT_FALSE(tip["doubleSpeed"]);
  // The tip closes itself; the offer stays for another try.
  const auto gone = box.Dump("gone.json");
  EXPECT_FALSE(Has(gone["openWindows"], "NimboMsgTipWindow"));
  EXPECT_TRUE(Has(gone["openWindows"], "FlyRewardWindow"));
  EXPECT_FALSE(gone["doubleSpeed"]);
  EXPECT_FALSE(Has(gone["hud"]["visible"], "boost"));
}

TEST(FlyAd, AnAdThatFailsGrantsNothing) {
  ClinicSandbox box;
  PastTheTutorialWithFourNeedles(box);
  const ClinicResult r = box.Run(std::string(kSeed) + "--ads fail",
                                 kTapTheFirstFlyingAd + "tap " + kFlyBoost + "\nwait 2\ndump failed.json\ntap " +
                                     kFlyClose + "\nwait 0.5\ndump closed.json\nquit\n");
  ASSERT_TRUE(Played(r));
  EXPECT_NE(r.output.find("Ad rewarded FlyAD: failed to show"), std::string::npos) << r.output;

  const auto failed = box.Dump("failed.json");
  EXPECT_FALSE(failed["doubleSpeed"]);
  EXPECT_FALSE(Has(failed["hud"]["visible"], "boost"));
  EXPECT_TRUE(Has(failed["openWindows"], "FlyRewardWindow")) << "the offer stays after a failed ad";
  const auto closed = box.Dump("closed.json");
  EXPECT_EQ(closed["openWindows"], nlohmann::json::array({"MainWindow"}));
  EXPECT_EQ(closed["money"], 0.0);
  EXPECT_FALSE(closed["doubleSpeed"]);
}
