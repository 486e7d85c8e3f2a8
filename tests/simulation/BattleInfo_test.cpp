/*
 * Checks a scene's saved record: its prices, purchase counts, money, unlock state and highest
 * needle level. Constructing a record reads the preference store under keys ending in the scene
 * id, and its methods write changes back there, so a second record for the same id shows what was
 * persisted. Tests that pay go through the booted simulation, because the money comes from the
 * current scene. Bus records and analytics events show which steps took place and in what order.
 */
#include <gtest/gtest.h>

#include <string>

#include "frame/save/LocalSave.h"
#include "support/SimFixture.h"

namespace {

// Rows lie around the points where the rules change. The add price is the count times a factor
// that grows: 12 purchases give 12 × 5 = 60, but 13 give 13 × 15 = 195. The merge price grows by
// 300 up to the third purchase, by 1000 from the fourth and by 6000 from the thirteenth.
struct PriceRow {
  int count;
  // From the first purchase on, the upgrade price is the merge price plus 100. With none made,
  // adding and merging are free while an upgrade costs 100.
  double add, merge, upgrade;  // scene 1
};

// Next prices with `count` purchases of each kind already made, scene 1.
const PriceRow kPrices[] = {
    {0, 0, 0, 100},          {1, 5, 300, 400},        {2, 10, 600, 700},       {3, 15, 900, 1000},
    {4, 20, 1900, 2000},     {5, 25, 2900, 3000},     {11, 55, 8900, 9000},    {12, 60, 9900, 10000},
    {13, 195, 15900, 16000}, {14, 210, 21900, 22000}, {24, 360, 81900, 82000}, {25, 625, 87900, 88000},
    {39, 1365, 171900, 172000}, {40, 1400, 213900, 214000},
};

class BattleInfoTest : public SimFixture {};

TEST_F(BattleInfoTest, StoredCountsGiveThePriceTableInBothScenes) {
  for (const PriceRow& row : kPrices) {
    for (int id : {1, 2}) {
      const std::string suffix = "_" + std::to_string(id);
      // The counts must be stored before the record is built, because the constructor derives the
      // prices from them.
      LocalSave::SetInt("SaveAddNeedleCount" + suffix, row.count);
      LocalSave::SetInt("SaveMergeNeedleCount" + suffix, row.count);
      LocalSave::SetInt("SaveUpgradeIcomeCount" + suffix, row.count);
      const BattleInfo info(id);
      const double factor = id == 1 ? 1 : 3;
      SCOPED_TRACE("scene " + std::to_string(id) + ", count " + std::to_string(row.count));
      // Exact comparison of doubles is fine here: the prices are whole numbers, far below the
      // limit of exact integers.
      EXPECT_EQ(info.addNeedleMoney, row.add * factor);
      EXPECT_EQ(info.mergeNeedleMoney, row.merge * factor);
      EXPECT_EQ(info.upgradeIcomeMoney, row.upgrade * factor);
    }
  }
}

TEST_F(BattleInfoTest, EachPurchaseRaisesItsOwnPriceAlongTheTable) {
  for (int id : {1, 2}) {
    BattleInfo info(id);
    const double factor = id == 1 ? 1 : 3;
    // Carried from row to row, so one record climbs the whole table and its prices are updated by
    // the purchases themselves, not by loading.
    int made = 0;
    for (const PriceRow& row : kPrices) {
      while (made < row.count) {
        info.UpdataAddNeedleCount();
        info.UpdataMergeNeedleCount();
        // True makes the upgrade free, so the count can rise without any money in the scene.
        info.UpgradeUpgradeIcome(true);
        ++made;
      }
      SCOPED_TRACE("scene " + std::to_string(id) + " after " + std::to_string(made) + " purchases");
      EXPECT_EQ(info.addNeedleMoney, row.add * factor);
      EXPECT_EQ(info.mergeNeedleMoney, row.merge * factor);
      EXPECT_EQ(info.upgradeIcomeMoney, row.upgrade * factor);
    }
    // Each kind counts and persists only its own purchases.
    const std::string suffix = "_" + std::to_string(id);
    // The last row brings the count to 40, and the fallback of -1 would expose a key that was not
    // written.
    EXPECT_EQ(LocalSave::GetInt("SaveAddNeedleCount" + suffix, -1), 40);
    EXPECT_EQ(LocalSave::GetInt("SaveMergeNeedleCount" + suffix, -1), 40);
    EXPECT_EQ(LocalSave::GetInt("SaveUpgradeIcomeCount" + suffix, -1), 40);
  }
  // The purchases take no money: the callers pay.
  EXPECT_EQ(bus.Count(SendType::MoneyChange), 0);
}

TEST_F(BattleInfoTest, FreshInstallationUnlocksOnlySceneOneAndCopiesTheRow) {
  const BattleInfo one(1);
  const BattleInfo two(2);
  EXPECT_TRUE(one.IsUnlock());
  EXPECT_FALSE(two.IsUnlock());
  EXPECT_EQ(one.name, "Clinic_1");
  EXPECT_EQ(two.sceneType, SceneType::Face);
  EXPECT_EQ(one.needleMaxCount, SimScenes::kScene1Slots);
  EXPECT_EQ(two.needleMaxCount, SimScenes::kScene2Slots);
  EXPECT_EQ(two.unlcokMoney, SimScenes::kScene2UnlockMoney);
  for (const BattleInfo* info : {&one, &two}) {
    EXPECT_EQ(info->AddNeedleCount() + info->MergeNeedleCount() + info->UpgradeIcomeCount(), 0);
    EXPECT_EQ(info->MaxNeedleLevel(), 0);
    EXPECT_EQ(info->TreatCount(), 0);
    EXPECT_EQ(info->CurrentScenenMoney(), 0);
  }
  // Reading builds nothing in the store but the one-time flag.
  EXPECT_FALSE(LocalSave::HasKey("SaveBattleUnlock_1"));
  EXPECT_FALSE(LocalSave::HasKey("SaveCurrentSceneMoney_1"));
}

TEST_F(BattleInfoTest, ASceneIdWithoutARowStillGivesAWorkingRecord) {
  const BattleInfo info(7);
  EXPECT_TRUE(log.Contains(plat::LogLevel::Error, "error RefScene key:7"));
  EXPECT_EQ(info.needleMaxCount, 0);
  // Prices still follow the id when the row is missing: scene 7 has the factor 3^6 = 729, so the
  // first upgrade costs 72900.
  EXPECT_EQ(info.upgradeIcomeMoney, 100 * 729);
}

TEST_F(BattleInfoTest, MoneyIsStoredAsWholeNumberTextAndReadBack) {
  const struct {
    double money;
    const char* text;
  } cases[] = {{1234.6, "1235"},  {1234.5, "1235"}, {1234.4, "1234"}, {-1234.5, "-1235"}, {0.4, "0"},
               {-0.4, "0"},       {2.5, "3"},       {0, "0"},         {1e15, "1000000000000000"},
               {123456789.0, "123456789"}};
  // Halves round away from zero, so 2.5 is stored as 3 and -1234.5 as -1235. A small negative such
  // as -0.4 gives "0" without a minus sign, and 1e15 is written out in full, without an exponent.
  for (const auto& c : cases) {
    BattleInfo info(1);
    info.SetCurrentScenenMoney(c.money);
    EXPECT_EQ(info.CurrentScenenMoney(), c.money) << "the running record keeps the exact value";
    EXPECT_EQ(LocalSave::GetString("SaveCurrentSceneMoney_1", "?"), c.text) << c.money;
    // A new record sees only the stored text, so the fraction is lost on reload.
    EXPECT_EQ(BattleInfo(1).CurrentScenenMoney(), std::stod(c.text)) << c.money;
  }
}

TEST_F(BattleInfoTest, MoneyTextThatDoesNotParseGivesZeroAndSaysWhichKey) {
  // A number followed by letters is rejected as a whole and not read as 12, whereas surrounding
  // spaces and a thousands comma are accepted.
  LocalSave::SetString("SaveCurrentSceneMoney_2", "12abc");
  LocalSave::SetString("SaveCurrentSceneMoney_1", " 1,250.5 ");
  EXPECT_EQ(BattleInfo(2).CurrentScenenMoney(), 0);
  EXPECT_TRUE(log.Contains(plat::LogLevel::Error, "SaveCurrentSceneMoney_2 holds no number"));
  log.Clear();
  EXPECT_EQ(BattleInfo(1).CurrentScenenMoney(), 1250.5);
  EXPECT_EQ(log.Count(plat::LogLevel::Error), 0);
}

TEST_F(BattleInfoTest, UnlockSceneEventAtConstructionIsSentOncePerInstallation) {
  BattleInfo one(1);
  BattleInfo two(2);
  BattleInfo again(1);
  EXPECT_EQ(AnalyticsEvents(), std::vector<std::string>{"UnlockScene:1"});
  // Falling back to true while expecting false proves that the flag was written. The flag has no
  // scene suffix, so it covers the whole installation.
  EXPECT_FALSE(LocalSave::GetBool("UnlockScene", true));
}

TEST_F(BattleInfoTest, UnlockNeedsTheCurrentScenesMoneyAndPersists) {
  BootSimulation();
  // The list follows scene order, so index 1 is scene 2.
  BattleInfo& two = *BattleMgr::Instance().GetIsChangerBattleInfo()[1];
  // Booting has already sent the event for scene 1; without this the check for no events would
  // find it.
  log.Clear();
  bus.Clear();
  SetMoney(SimScenes::kScene2UnlockMoney - 1);
  // Setting the balance can itself leave records on the bus, so it is cleared again to show only
  // what the unlock sends.
  bus.Clear();
  two.UnlockScene();
  EXPECT_FALSE(two.IsUnlock());
  EXPECT_TRUE(bus.Records().empty());
  EXPECT_TRUE(AnalyticsEvents().empty());
  EXPECT_FALSE(LocalSave::HasKey("SaveBattleUnlock_2"));

  SetMoney(SimScenes::kScene2UnlockMoney);
  bus.Clear();
  two.UnlockScene();
  EXPECT_TRUE(two.IsUnlock());
  // The price is taken from the current scene, scene 1, and not from the scene being unlocked.
  EXPECT_EQ(Money(), 0);
  EXPECT_EQ(LocalSave::GetInt("SaveBattleUnlock_2", -1), 1);
  EXPECT_EQ(LocalSave::GetString("SaveCurrentSceneMoney_1", "?"), "0");
  EXPECT_EQ(two.CurrentScenenMoney(), 0) << "scene 2 starts with its own stored money";
  // The payment is announced before the unlock, so listeners to the unlock already find the
  // reduced balance.
  EXPECT_EQ(bus.Types(), (std::vector<SendType>{SendType::MoneyChange, SendType::UnlockScene}));
  EXPECT_EQ(AnalyticsEvents(), std::vector<std::string>{"UnlockScene:2"});
}

// A second tap on an unlock (a stale map entry) must not charge again.
TEST_F(BattleInfoTest, UnlockingAnUnlockedSceneChargesNothing) {
  BootSimulation();
  BattleInfo& one = Record();
  BattleInfo& two = *BattleMgr::Instance().GetIsChangerBattleInfo()[1];
  // Three times the price leaves enough for two more charges, so a repeated payment would succeed
  // and show up in the balance.
  SetMoney(3 * SimScenes::kScene2UnlockMoney);
  two.UnlockScene();
  ASSERT_TRUE(two.IsUnlock());
  ASSERT_EQ(Money(), 2 * SimScenes::kScene2UnlockMoney);
  for (BattleInfo* record : {&two, &one}) {
    SCOPED_TRACE(record->id);
    log.Clear();
    bus.Clear();
    record->UnlockScene();
    EXPECT_TRUE(record->IsUnlock());
    EXPECT_EQ(Money(), 2 * SimScenes::kScene2UnlockMoney);
    EXPECT_TRUE(bus.Records().empty());
    EXPECT_TRUE(AnalyticsEvents().empty());
  }
}

TEST_F(BattleInfoTest, AFailedPaidUpgradeChangesNothing) {
  BootSimulation();
  BattleInfo& info = Record();
  // Rounded to a whole number this would be 100, the price of the first upgrade. The refusal shows
  // that the exact balance is compared.
  SetMoney(99.9);
  bus.Clear();
  info.UpgradeUpgradeIcome(false);
  EXPECT_EQ(info.UpgradeIcomeCount(), 0);
  EXPECT_EQ(info.upgradeIcomeMoney, 100);
  EXPECT_EQ(Money(), 99.9);
  EXPECT_FALSE(LocalSave::HasKey("SaveUpgradeIcomeCount_1"));
  EXPECT_TRUE(bus.Records().empty());
}

TEST_F(BattleInfoTest, APaidUpgradeWithExactMoneyLeavesZero) {
  BootSimulation();
  BattleInfo& info = Record();
  SetMoney(100);
  bus.Clear();
  info.UpgradeUpgradeIcome(false);
  // A balance equal to the price is accepted. The next price is then 400, as in the table's row
  // for one purchase.
  EXPECT_EQ(Money(), 0);
  EXPECT_EQ(info.UpgradeIcomeCount(), 1);
  EXPECT_EQ(LocalSave::GetInt("SaveUpgradeIcomeCount_1", -1), 1);
  EXPECT_EQ(info.upgradeIcomeMoney, 400);
  EXPECT_EQ(bus.Types(), (std::vector<SendType>{SendType::MoneyChange, SendType::UpgradeIcome}));
  // A free upgrade takes nothing.
  bus.Clear();
  // Counts and is announced like a paid upgrade, but sends no MoneyChange.
  info.UpgradeUpgradeIcome(true);
  EXPECT_EQ(Money(), 0);
  EXPECT_EQ(info.UpgradeIcomeCount(), 2);
  EXPECT_EQ(bus.Types(), std::vector<SendType>{SendType::UpgradeIcome});
}

TEST_F(BattleInfoTest, EqualMoneyIsEnoughForAddAndMerge) {
  BootSimulation();
  BattleInfo& info = Record();
  // With no purchases both prices are zero and no balance would be too small. One of each raises
  // them to 5 and 300.
  info.UpdataAddNeedleCount();
  info.UpdataMergeNeedleCount();
  SetMoney(5);
  EXPECT_TRUE(info.IsEnoughMoneyAddNeedle());
  EXPECT_FALSE(info.IsEnoughMoneyMergeNeedle());
  SetMoney(299.99);
  EXPECT_FALSE(info.IsEnoughMoneyMergeNeedle());
  SetMoney(300);
  EXPECT_TRUE(info.IsEnoughMoneyMergeNeedle());
}

TEST_F(BattleInfoTest, RateWindowOpensAtTheFifthAddOncePerInstallation) {
  BattleInfo one(1);
  for (int i = 1; i <= 4; ++i) one.UpdataAddNeedleCount();
  EXPECT_EQ(rateWindows, 0);
  one.UpdataAddNeedleCount();
  EXPECT_EQ(rateWindows, 1);
  EXPECT_FALSE(LocalSave::GetBool("IsShowRate", true));
  // Neither more adds in this scene nor a fifth add in scene 2 may open the window again: the
  // stored flag is shared by the scenes.
  for (int i = 0; i < 10; ++i) one.UpdataAddNeedleCount();
  BattleInfo two(2);
  for (int i = 0; i < 5; ++i) two.UpdataAddNeedleCount();
  EXPECT_EQ(rateWindows, 1);
}

TEST_F(BattleInfoTest, SceneMaxLevelOnlyRises) {
  BattleInfo info(1);
  info.ChangerNewNeedleLevel(3);
  // A lower level must leave both the running value and the stored one at 3.
  info.ChangerNewNeedleLevel(2);
  EXPECT_EQ(info.MaxNeedleLevel(), 3);
  EXPECT_EQ(LocalSave::GetInt("SaveCurrentBattleMaxLevel_1", -1), 3);
  EXPECT_EQ(BattleInfo(1).MaxNeedleLevel(), 3);
}

TEST_F(BattleInfoTest, SceneFactorIsThreeToTheIdMinusOne) {
  // The same factor scales the prices, which is why scene 2 costs three times as much as scene 1
  // in the tests above.
  EXPECT_EQ(BattleInfo::SceneFactor(1), 1);
  EXPECT_EQ(BattleInfo::SceneFactor(2), 3);
  EXPECT_EQ(BattleInfo::SceneFactor(3), 9);
}

}  // namespace
