// A new player's first treatment, played through the HUD as they would play it.
#include <gtest/gtest.h>

#include "support/ClinicRun.h"

using namespace play;

namespace {

bool Shown(const nlohmann::json& dump, const char* group) { return Has(dump["hud"]["visible"], group); }

// Index of the first dump that satisfies `pred`, or -1.
template <class Pred>
int FirstWhere(const std::vector<nlohmann::json>& dumps, Pred pred, int from = 0) {
  for (int i = from; i < static_cast<int>(dumps.size()); ++i)
    if (pred(dumps[i])) return i;
  return -1;
}

// How many separate times a window was seen opening in a run of dumps.
int Openings(const std::vector<nlohmann::json>& dumps, const char* window) {
  int n = 0;
  bool was = false;
  for (const auto& d : dumps) {
    const bool is = Has(d["openWindows"], window);
    n += is && !was;
    was = is;
  }
  return n;
}

}  // namespace

TEST(FirstTreatment, TheTutorialLeadsFromTheFirstCustomerToItsEnd) {
  ClinicSandbox box;
  Moves noMerge;
  noMerge.merge = false;
  const ClinicResult r = box.Run("", std::string("wait-state Idle\ndump 1.json\nwait 1.2\ndump 2.json\n") +  //
                                         "tap " + kStart + "\ndump 3.json\nwait-state Treat\nwait 2.2\ndump 4.json\n" +
                                         "tap " + kAdd + "\nwait 0.5\ndump 5.json\n" + Bot(16, noMerge) +
                                         "wait 3\ndump 6.json\ntap " + kMerge + "\nwait 0.5\ndump 7.json\nquit\n");
  ASSERT_TRUE(Played(r));

  // 1: the first customer has walked in; the start button is still sliding up.
  const auto d1 = box.Dump("1.json");
  EXPECT_EQ(d1["tutorial"], 1);
  EXPECT_EQ(d1["state"], "Idle");
  // 2: the button is up, and the hand points at it.
  const auto d2 = box.Dump("2.json");
  EXPECT_EQ(d2["tutorial"], 2);
  EXPECT_TRUE(Shown(d2, "start") && Shown(d2, "startHand")) << d2["hud"];
  EXPECT_FALSE(Shown(d2, "mapYes")) << "no map during the tutorial";
  // 3: start tapped; the treatment screen is on its way.
  EXPECT_EQ(box.Dump("3.json")["tutorial"], 3);
  // 4: the purchase buttons are in, the hand on add, the first needle free.
  const auto d4 = box.Dump("4.json");
  EXPECT_EQ(d4["tutorial"], 4);
  EXPECT_TRUE(Shown(d4, "add") && Shown(d4, "addHand")) << d4["hud"];
  EXPECT_EQ(d4["hud"]["add"], "Free");
  EXPECT_FALSE(Shown(d4, "startHand"));
  // 5: one needle added; the player waits for three that can be merged.
  const auto d5 = box.Dump("5.json");
  EXPECT_EQ(d5["tutorial"], 5);
  EXPECT_EQ(d5["slots"][0], 1);
  EXPECT_EQ(d5["hud"]["needles"], "1/12");
  EXPECT_FALSE(Shown(d5, "addHand"));
  // 6: three needles earn and the hand has placed the last; the merge button shows, free, with the hand on it.
  const auto d6 = box.Dump("6.json");
  EXPECT_EQ(d6["tutorial"], 6);
  EXPECT_GE(FilledSlots(d6), 3);
  EXPECT_TRUE(Shown(d6, "merge") && Shown(d6, "mergeHand")) << d6["hud"];
  EXPECT_EQ(d6["hud"]["merge"], "Free");
  // 7: the merge tapped, the tutorial is over.
  const auto d7 = box.Dump("7.json");
  EXPECT_EQ(d7["tutorial"], 7);
  EXPECT_FALSE(Shown(d7, "mergeHand"));

  const auto save = box.ReadSave();
  ASSERT_TRUE(save.opened());
  EXPECT_EQ(save.Int("TutorialProgressName"), 7);
}

TEST(FirstTreatment, TwentyStepsEndTheTreatmentWithTheBonusAndTheNextCustomerComes) {
  ClinicSandbox box;
  Moves m;
  m.dumpAs = "r";
  const ClinicResult r = box.Run("", ToFirstTreatment() + Bot(190, m) + "dump end.json\nquit\n");
  ASSERT_TRUE(Played(r));
  const auto dumps = box.Dumps("r");

  // Each placed needle and each merge is one step of twenty.
  const int last = FirstWhere(dumps, [](const auto& d) { return d["state"] != "Treat"; }) - 1;
  ASSERT_GE(last, 0) << "the treatment never ended";
  EXPECT_NEAR(dumps[last]["treatProgress"].get<double>(), 0.95, 1e-4);
  const auto& down = dumps[last + 1];
  EXPECT_EQ(down["state"], "GoDownBed");

  // Off the bed, the customer pays 30 x the income speed, half a coin a second per needle.
  const int idle = FirstWhere(dumps, [](const auto& d) { return d["state"] == "Idle"; }, last + 1);
  ASSERT_GT(idle, 0) << "no next customer";
  const auto& next = dumps[idle];
  EXPECT_DOUBLE_EQ(next["money"].get<double>() - down["money"].get<double>(), 15.0 * FilledSlots(down));
  EXPECT_EQ(next["hud"]["money"], std::to_string(next["money"].get<int>()));
  // The next customer waits for the start button; the map is open to a player past the tutorial.
  EXPECT_TRUE(Shown(next, "start") && Shown(next, "mapYes")) << next["hud"];
  EXPECT_FALSE(Shown(next, "add") || Shown(next, "progress")) << next["hud"];
  EXPECT_EQ(next["treatProgress"], 0.0);
  EXPECT_EQ(next["slots"], down["slots"]) << "the needles stay for the next treatment";

  const auto end = box.Dump("end.json");
  EXPECT_EQ(end["state"], "Idle") << "the bot does not start a second treatment";
  const auto save = box.ReadSave();
  EXPECT_EQ(save.Int("SaveCurrentTreatCount_1"), 1);
  EXPECT_EQ(save.Text("SaveCurrentSceneMoney_1"), std::to_string(end["money"].get<int>()));
  EXPECT_EQ(CountOf(box.Analytics(), "\"TreatCustomerCount:1:1\""), 1) << box.Analytics();
}

TEST(FirstTreatment, TheRateWindowOpensAtTheFifthAddAndNeverAgain) {
  ClinicSandbox box;
  Moves before, after;
  before.rateAnswer = after.rateAnswer = nullptr;
  before.dumpAs = "before";
  after.dumpAs = "after";
  // The bot stops at the open window: its taps are covered until the player answers.
  const ClinicResult r = box.Run("--log-level info", ToFirstTreatment() + Bot(60, before) + "dump asked.json\n" +
                                                         "tap " + kRateYes + "\nwait 0.5\n" + Bot(150, after) +
                                                         "dump end.json\nquit\n");
  ASSERT_TRUE(Played(r));

  const auto asked = box.Dump("asked.json");
  ASSERT_TRUE(Has(asked["openWindows"], "RateWindow")) << asked["openWindows"];
  EXPECT_EQ(AddedNeedles(asked), 5);
  const auto dumps = box.Dumps("before");
  const int first = FirstWhere(dumps, [](const auto& d) { return Has(d["openWindows"], "RateWindow"); });
  ASSERT_GT(first, 0);
  EXPECT_EQ(AddedNeedles(dumps[first - 1]), 4) << "not before the fifth";

  EXPECT_EQ(CountOf(r.output, "Show Rate"), 1) << "yes asks the store";
  const auto end = box.Dump("end.json");
  EXPECT_FALSE(Has(end["openWindows"], "RateWindow"));
  EXPECT_GE(AddedNeedles(end), 12) << "the player went on adding";
  EXPECT_EQ(Openings(box.Dumps("after"), "RateWindow"), 0);
  const auto save = box.ReadSave();
  EXPECT_EQ(save.Int("IsShowRate"), 0);
  EXPECT_EQ(save.Int("SaveAddNeedleCount_1"), AddedNeedles(end));
}

TEST(FirstTreatment, TheFirstLevelTwoNeedleIsAnnouncedOnce) {
  ClinicSandbox box;
  Moves before, after;
  before.okNewNeedle = after.okNewNeedle = false;
  after.dumpAs = "after";
  const ClinicResult r = box.Run("--log-level info", ToFirstTreatment() + Bot(40, before) + "dump new.json\n" +
                                                         "tap " + kNewNeedleOk + "\nwait 0.5\ndump ok.json\n" +
                                                         Bot(150, after) + "dump end.json\nquit\n");
  ASSERT_TRUE(Played(r));

  // The tutorial's merge makes the first level-2 needle.
  const auto shown = box.Dump("new.json");
  ASSERT_TRUE(Has(shown["openWindows"], "NewNeedleWindow")) << shown["openWindows"];
  EXPECT_EQ(shown["labels"]["Win_NewNeedleWindow/Root/txtLevel"], "LEVEL 2") << shown["labels"];
  EXPECT_EQ(shown["slots"][0], 2);
  EXPECT_EQ(CountOf(box.Analytics(), "\"NewNeedleLevel:2\""), 1);
  // OK closes it and asks for an interstitial.
  EXPECT_FALSE(Has(box.Dump("ok.json")["openWindows"], "NewNeedleWindow"));
  EXPECT_GE(CountOf(r.output, "Ad request: interstitial"), 1) << r.output;

  // Later level-2 needles come without it.
  const auto end = box.Dump("end.json");
  int twos = 0;
  for (const auto& level : end["slots"]) twos += level == 2;
  EXPECT_GE(twos, 2) << end["slots"];
  EXPECT_EQ(Openings(box.Dumps("after"), "NewNeedleWindow"), 0);
  EXPECT_FALSE(Has(end["openWindows"], "NewNeedleWindow"));
  EXPECT_EQ(box.ReadSave().Int("MaxNeedleLevel"), 2);
}
