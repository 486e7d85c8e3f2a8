/*
 * Checks when the manager creates a waiting customer and how it draws the look. A customer appears
 * on a frame in GoIdle while isCreact is set; creating clears the flag, and the message that the
 * customer has left sets it again. The look comes from the shared random generator, and mainData
 * shifts the balance between men and women so that neither sex can run on for long. Seeding the
 * generator makes the draws repeatable.
 */
#include "simulation/CustomerMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "platform/core/Random.h"
#include "support/SimFixture.h"

namespace {

class CustomerMgrTest : public SimFixture {
 protected:
  // Init has to come before the tests send anything, since the manager hears DeleCustomerIdle
  // through its subscription.
  CustomerMgrTest() { Mgr().Init(); }

  static CustomerMgr& Mgr() { return CustomerMgr::Instance(); }
  static void Tick() {
    plat::Time::BeginFrame(1 / 60.f);
    Mgr().Updata(1);
  }
  // The waiting customer leaves, and the next frame in GoIdle brings the next one.
  CustomerInfo NextCustomer() {
    Send::SendMsg(SendType::DeleCustomerIdle, {});
    Tick();
    EXPECT_TRUE(Mgr().customerInfo.has_value());
    return *Mgr().customerInfo;
  }
  // Counts since the bus was last cleared, so the expected numbers in a test add up.
  int Created() const { return bus.Count(SendType::CreactCustomerIdle); }
};

TEST_F(CustomerMgrTest, FirstFrameInGoIdleCreatesExactlyOneCustomer) {
  ASSERT_EQ(BattleMgr::Instance().battleState, BattleState::GoIdle);
  EXPECT_FALSE(Mgr().customerInfo.has_value());
  Tick();
  EXPECT_EQ(Created(), 1);
  // The message carries nothing; a receiver reads customerInfo from the manager, which therefore
  // has to be filled before the message goes out.
  EXPECT_TRUE(bus.Last(SendType::CreactCustomerIdle).empty());
  EXPECT_TRUE(Mgr().customerInfo.has_value()) << "the look is there when the views read it";
  EXPECT_FALSE(Mgr().isCreact);
  for (int i = 0; i < 600; ++i) Tick();
  EXPECT_EQ(Created(), 1);
}

TEST_F(CustomerMgrTest, NoCustomerOutsideGoIdle) {
  for (BattleState s : {BattleState::Idle, BattleState::GoBed, BattleState::Treat, BattleState::GoDownBed,
                        BattleState::TreatEnd}) {
    BattleMgr::Instance().battleState = s;
    for (int i = 0; i < 60; ++i) Tick();
    EXPECT_EQ(Created(), 0) << EnumToString(s);
  }
}

TEST_F(CustomerMgrTest, OneCustomerPerCycleEvenWhenGoIdleReturnsBeforeTheCustomerLeft) {
  Tick();
  const CustomerInfo* record = &*Mgr().customerInfo;
  BattleMgr::Instance().battleState = BattleState::Treat;
  Tick();
  BattleMgr::Instance().battleState = BattleState::GoIdle;
  // GoIdle came back without a DeleCustomerIdle, so a full second of frames brings nobody new.
  for (int i = 0; i < 60; ++i) Tick();
  EXPECT_EQ(Created(), 1);

  Send::SendMsg(SendType::DeleCustomerIdle, {});
  // The flag is up at once, while the new customer waits for the next frame.
  EXPECT_TRUE(Mgr().isCreact);
  Tick();
  EXPECT_EQ(Created(), 2);
  EXPECT_EQ(&*Mgr().customerInfo, record) << "one record, reused";
}

TEST_F(CustomerMgrTest, SceneChangeAloneBringsNoCustomerAndClearStopsListening) {
  Tick();
  Send::SendMsg(SendType::ChangeScnen, {2});
  Tick();
  EXPECT_EQ(Created(), 1);

  Mgr().Clear();
  Send::SendMsg(SendType::DeleCustomerIdle, {});
  EXPECT_FALSE(Mgr().isCreact);
}

TEST_F(CustomerMgrTest, DrawsSexThenHairstyleThenClothingFromTheSharedGenerator) {
  for (std::uint64_t seed : {1u, 7u, 42u, 1234u}) {
    plat::Random::Seed(seed);
    // The same three draws are made here first, with the ranges the manager uses: four values for
    // the sex, seven hairstyles, two kinds of clothing. After reseeding, the manager must meet the
    // same numbers, so an extra draw or another order shows up as a different look.
    const int r = plat::Random::RangeInclusive(0, 3);
    const int hair = plat::Random::RangeInclusive(0, 6);
    const int cloth = plat::Random::RangeInclusive(0, 1);
    plat::Random::Seed(seed);
    // The balance shifts the odds, so it is put back to the middle for each seed. There 0 and 1
    // give a man, 2 and 3 a woman.
    Mgr().mainData = 2;
    const CustomerInfo c = NextCustomer();
    EXPECT_EQ(c.sexState, r < 2 ? SexState::Man : SexState::Women) << seed;
    EXPECT_EQ(static_cast<int>(c.hairstyle), hair) << seed;
    EXPECT_EQ(static_cast<int>(c.clothing), cloth) << seed;
  }
}

TEST_F(CustomerMgrTest, BalanceAtItsEndsForcesTheOtherSex) {
  struct Case {
    int mainData;
    SexState sex;
    int after;
  };
  // A woman raises mainData by one and a man lowers it. At 0 the next must be a woman, giving 1;
  // at 4 a man, giving 3. This keeps the value within 0 to 4.
  for (const Case& k : {Case{0, SexState::Women, 1}, Case{4, SexState::Man, 3}}) {
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
      plat::Random::Seed(seed);
      Mgr().mainData = k.mainData;
      EXPECT_EQ(NextCustomer().sexState, k.sex) << "mainData " << k.mainData << " seed " << seed;
      EXPECT_EQ(Mgr().mainData, k.after);
    }
  }
}

TEST_F(CustomerMgrTest, TwoMenFromTheStartForceAWoman) {
  int hits = 0;
  for (std::uint64_t seed = 1; seed <= 200; ++seed) {
    plat::Random::Seed(seed);
    // From 2 a man leads to 1 and a second man to 0, where a woman is forced.
    Mgr().mainData = 2;
    const SexState a = NextCustomer().sexState;
    const SexState b = NextCustomer().sexState;
    const SexState c = NextCustomer().sexState;
    if (a == SexState::Man && b == SexState::Man) {
      ++hits;
      EXPECT_EQ(c, SexState::Women) << "seed " << seed;
    }
  }
  EXPECT_GT(hits, 0) << "no seed gave two men in a row; the case was never checked";
}

TEST_F(CustomerMgrTest, LongRunStaysBalancedAndEveryLookOccursForBothSexes) {
  plat::Random::Seed(99);
  std::set<std::pair<SexState, Hairstyle>> hair;
  std::set<std::pair<SexState, Clothing>> cloth;
  int run = 0, longest = 0, men = 0, women = 0;
  SexState last = SexState::Man;
  for (int i = 0; i < 3000; ++i) {
    const CustomerInfo c = NextCustomer();
    ASSERT_GE(Mgr().mainData, 0);
    ASSERT_LE(Mgr().mainData, 4);
    // The first customer starts a run of one even if it matches the preset value of last.
    run = (i > 0 && c.sexState == last) ? run + 1 : 1;
    longest = std::max(longest, run);
    last = c.sexState;
    (c.sexState == SexState::Man ? men : women) += 1;
    hair.insert({c.sexState, c.hairstyle});
    cloth.insert({c.sexState, c.clothing});
  }
  // The longest run goes from one end to the other: from 4, four men lead through 3, 2 and 1 to 0,
  // and the fifth customer must be a woman.
  EXPECT_LE(longest, 4);
  // The balance is never set in this test, so it starts at the 2 that Init leaves, and the sum
  // proves that it moved by exactly one per customer.
  EXPECT_EQ(Mgr().mainData, 2 + women - men);
  EXPECT_EQ(hair.size(), 2u * 7u);
  EXPECT_EQ(cloth.size(), 2u * 2u);
}

}  // namespace
