/*
 * Checks that money belongs to the current scene, and that a change is written to that scene's
 * save key and announced on the bus. The manager keeps fractions while the save holds whole
 * numbers as text. It sets no lower limit, so callers check the price before they spend.
 */
#include <gtest/gtest.h>

#include "frame/save/LocalSave.h"
#include "support/SimFixture.h"

namespace {

class CurrencyMgrTest : public SimFixture {
 protected:
  void SetUp() override { BootSimulation(); }
};

TEST_F(CurrencyMgrTest, EveryChangeWritesTheCurrentSceneAndAnnouncesIt) {
  CurrencyMgr& c = CurrencyMgr::Instance();
  c.AddMoney(0);
  EXPECT_EQ(LocalSave::GetString("SaveCurrentSceneMoney_1", "?"), "0");
  EXPECT_EQ(bus.Count(SendType::MoneyChange), 1);
  c.AddMoney(250.4);
  c.MinusMoney(50);
  EXPECT_DOUBLE_EQ(c.Money(), 200.4);
  // 250.4 less 50 leaves 200.4 in memory, but the save gets 200.
  EXPECT_EQ(LocalSave::GetString("SaveCurrentSceneMoney_1", "?"), "200");
  EXPECT_EQ(bus.Count(SendType::MoneyChange), 3);
  c.MinusMoney(c.Money());
  EXPECT_EQ(c.Money(), 0);
}

TEST_F(CurrencyMgrTest, EachSceneKeepsItsOwnMoney) {
  CurrencyMgr& c = CurrencyMgr::Instance();
  c.SetMoney(1000);
  BattleMgr::Instance().ChangeBattle(2);
  EXPECT_EQ(c.Money(), 0);
  c.AddMoney(7);
  EXPECT_EQ(LocalSave::GetString("SaveCurrentSceneMoney_2", "?"), "7");
  EXPECT_EQ(LocalSave::GetString("SaveCurrentSceneMoney_1", "?"), "1000");
  BattleMgr::Instance().ChangeBattle(1);
  EXPECT_EQ(c.Money(), 1000);
}

TEST_F(CurrencyMgrTest, SpendingBelowZeroIsTheCallersBusiness) {
  CurrencyMgr::Instance().MinusMoney(12.5);
  EXPECT_EQ(Money(), -12.5);
  // -12.5 is written as -13, not cut off to -12.
  EXPECT_EQ(LocalSave::GetString("SaveCurrentSceneMoney_1", "?"), "-13");
}

}  // namespace
