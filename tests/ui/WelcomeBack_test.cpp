// The return card: what it pays, when it refuses to, and its two buttons.
#include "ui/WelcomeBack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "HudTestFixture.h"
#include "frame/save/LocalSave.h"
#include "frame/util/ToolMgr.h"
#include "platform/log/Log.h"
#include "simulation/CurrencyMgr.h"
#include "ui/WelcomeBackWindow.h"

namespace {

constexpr double kDay = 86400;

// Pay is a tenth of the speed times the time away, with the time cut at 7200 s: 29 days at 2.5 a
// second gives 0.1 * 2.5 * 7200 = 1800.
TEST(WelcomeBackPay, TenPercentOfTheLastIncomeForTheTimeAwayUpToTwoHours) {
  struct Case {
    double away, speed, money;
    const char* log;  // a warning it must give, or none
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {119, 10, 0, nullptr},          // under two minutes: no card
      {120, 10, 120, nullptr},        // 10 % of 10 a second for 120 s
      {3600, 10, 3600, nullptr},
      {7200, 10, 7200, nullptr},
      {5 * 3600, 10, 7200, nullptr},  // counted up to two hours
      {29 * kDay, 2.5, 1800, nullptr},
      {3600, 0, 0, nullptr},          // nothing earned in the last treatment
      {3600, nan, 0, nullptr},
      {31 * kDay, 10, 0, "past the 30-day limit of the clock; nothing paid"},
      {-60, 10, 0, "the clock went back 60 s since the last save; nothing paid"},
      {-40 * kDay, 10, 0, "the clock went back"},
      {nan, 10, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "away " << c.away << " s at " << c.speed << "/s");
    // A new capture for each row, so that a warning from one row cannot satisfy the check of the
    // next.
    plat::LogCapture log;
    const WelcomeBack::Pay pay = WelcomeBack::Compute(c.away, c.speed);
    EXPECT_DOUBLE_EQ(pay.money, c.money);
    // Rows with a null log check the pay alone.
    if (c.log) {
      EXPECT_TRUE(log.Contains(c.log));
    }
  }
}

class WelcomeBackTest : public HudTest {
 protected:
  static constexpr std::int64_t kNow = 1'800'000'000;

  // A player who last played `away` seconds ago at `speed` money a second.
  void Left(double away, double speed) {
    // A negative `away` stores a time later than kNow, which is how a clock set back looks on
    // return: -3600 saves 1800003600.
    LocalSave::SetString(WelcomeBack::LastSaveTimeName, std::to_string(kNow - static_cast<std::int64_t>(away)));
    LocalSave::SetFloat(WelcomeBack::LastIncomeSpeedName, static_cast<float>(speed));
  }
  void StartWith(bool wallClock, std::optional<double> awaySeconds = std::nullopt) {
    WelcomeBack::Options o;
    o.wallClock = wallClock;
    o.awaySeconds = awaySeconds;
    // The clock reads the member on each call, so a test can move `now` after Configure and the
    // running game sees the new time.
    o.clock = [this] { return now; };
    WelcomeBack::Configure(std::move(o));
    Advance(0.5f);
  }
  WelcomeBackWindow* Card() { return WelcomeBackWindow::Instance(); }

  std::int64_t now = kNow;
};

}  // namespace

TEST_F(WelcomeBackTest, AReturnAfterAnHourOffersTheCardAndCollectPaysItOnce) {
  Left(3600, 10);
  const double before = CurrencyMgr::Instance().Money();
  StartWith(true);
  ASSERT_TRUE(IsOpen("WelcomeBackWindow"));
  EXPECT_DOUBLE_EQ(Card()->money, 3600);
  EXPECT_EQ(Label(Card()->txtMoney), "+" + ToolMgr::Instance().ACNum(3600, false, 3));
  EXPECT_EQ(Label(Card()->txtAway), "You were away 1 h 00 min");
  Tap(Card()->btnCollect);
  // The second tap comes while the card may still be closing. The balance below must rise by 3600,
  // not 7200.
  Tap(Card()->btnCollect);
  EXPECT_DOUBLE_EQ(CurrencyMgr::Instance().Money(), before + 3600);
  Advance(0.5f);
  EXPECT_FALSE(IsOpen("WelcomeBackWindow"));

  // The clock is kept as the game runs, for the next return.
  now += 5;
  Advance(1.5f);
  EXPECT_EQ(LocalSave::GetString(WelcomeBack::LastSaveTimeName, ""), std::to_string(now));
}

TEST_F(WelcomeBackTest, TimesTwoPaysDoubleAfterTheRewardedAd) {
  Left(600, 10);
  const double before = CurrencyMgr::Instance().Money();
  StartWith(true);
  ASSERT_TRUE(IsOpen("WelcomeBackWindow"));
  Tap(Card()->btnDouble);
  // The base sum is 0.1 * 10 * 600 = 600, so the balance must end 1200 higher. A collect that paid
  // here as well would make it 1800.
  Tap(Card()->btnCollect);  // while the ad plays: the doubled sum is on its way
  Advance(static_cast<float>(LocalAdLayer::kRewardViewSeconds) + 0.5f);
  EXPECT_DOUBLE_EQ(CurrencyMgr::Instance().Money(), before + 2 * 600);
  EXPECT_FALSE(IsOpen("WelcomeBackWindow"));
}

TEST_F(WelcomeBackTest, NoCardWhenSwitchedOffShortAwayScriptedOrTheClockJumped) {
  struct Case {
    const char* what;
    double away;
    bool wallClock;
    bool enabled;
  };
  // Each row spoils one condition and leaves the others good: 3600 s away at 10 a second would
  // otherwise open the card.
  const Case cases[] = {
      {"switched off in the settings", 3600, true, false},
      {"back within two minutes", 100, true, true},
      {"a headless or offscreen run without --away-seconds", 3600, false, true},
      {"the clock set back", -3600, true, true},
      {"the clock set forward by 40 days", 40 * kDay, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows share one WelcomeBack state, so it is reset before the switch, the saved values and
    // the options of the next row are set.
    WelcomeBack::ResetForTests();
    WelcomeBack::SetEnabled(c.enabled);
    Left(c.away, 10);
    StartWith(c.wallClock);
    EXPECT_FALSE(IsOpen("WelcomeBackWindow"));
  }
}

TEST_F(WelcomeBackTest, AwaySecondsOpenTheCardWithoutAClock) {
  // The income speed still comes from the save, but this test writes no save time: the 1800 s
  // passed in takes its place, and the pay is 720.
  LocalSave::SetFloat(WelcomeBack::LastIncomeSpeedName, 4.0f);
  StartWith(false, 1800.0);
  ASSERT_TRUE(IsOpen("WelcomeBackWindow"));
  EXPECT_DOUBLE_EQ(Card()->money, 0.1 * 4 * 1800);
}
