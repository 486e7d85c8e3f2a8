#include <gtest/gtest.h>

#include <glm/vec3.hpp>

#include "platform/ui/Text.h"
#include "ui/DialogTestWorld.h"
#include "ui/FlyRewardWindow.h"
#include "ui/NimboMsgTipWindow.h"

namespace {

class FlyRewardTest : public DialogTest {
 protected:
  static FlyRewardWindow& Fly() { return *FlyRewardWindow::Instance(); }
  static AdMgr& Ad() { return AdMgr::Instance(); }
  // The flying ad has been on offer: its countdown stopped, as when the HUD shows it.
  static void OfferFlyAd() {
    Ad().isFlyAd = false;
    Ad().currentShowFlyAdTime = 60;
  }
  static bool CountdownRestarted() { return Ad().isFlyAd && Ad().currentShowFlyAdTime == 0; }
  void Open(FlyAdType type, double money) {
    OfferFlyAd();
    Fly().ShowWindow(type, money);
    Run(0.3f);
  }
};

// A money offer of nothing is made the boost: an ad is never worth nothing.
TEST_F(FlyRewardTest, ShowsTheOfferItWasOpenedWith) {
  struct Case {
    FlyAdType type;
    double money;
    const char* title;
    const char* label;  // of the money, when shown
  };
  for (const Case& c : {Case{FlyAdType::Money, 1234, "MONEY", "1.23K"}, Case{FlyAdType::Money, 0, "BOOST", nullptr},
                        Case{FlyAdType::DoubleSpeed, 5000, "BOOST", nullptr}}) {
    SCOPED_TRACE(c.title);
    Open(c.type, c.money);
    EXPECT_EQ(Fly().txtTiele->text(), c.title);
    EXPECT_EQ(Fly().objGetMoney->activeSelf(), c.label != nullptr);
    EXPECT_EQ(Fly().objDoubleSpeed->activeSelf(), c.label == nullptr);
    if (c.label) {
      EXPECT_EQ(Fly().txtGetMoney->text(), c.label);
    }
    WindowMgr::Instance().CloseWindow<FlyRewardWindow>();
    Run(0.3f);
  }
}

TEST_F(FlyRewardTest, MoneyRewardPaysOnceFliesCoinsAndRestartsTheCountdown) {
  SetMoney(100);
  Open(FlyAdType::Money, 1234);
  Tap(Fly().btnGetMoney);
  Tap(Fly().btnGetMoney);  // while the ad plays: nothing more
  EXPECT_EQ(AdRequests(), 1);
  EXPECT_TRUE(log.Contains("Ad request: rewarded FlyAD"));
  Run(kAdSeconds);
  EXPECT_EQ(Money(), 1334);
  ASSERT_EQ(bus.Count(SendType::ShowFlyMoneyFx), 1);
  const Payload fx = bus.Last(SendType::ShowFlyMoneyFx);
  // From the money button, as it stood when the reward came (0, -262) on the canvas.
  const glm::vec3 from = PayloadAt<glm::vec3>(fx, 0);
  EXPECT_NEAR(from.x, 0.0f, 1e-4f);
  EXPECT_NEAR(from.y, -262 * plat::ui::UiRoot::kWorldPerUnit, 1e-4f);
  EXPECT_EQ(PayloadAt<int>(fx, 1), 15);
  EXPECT_TRUE(CountdownRestarted());
  Run(0.3f);
  EXPECT_FALSE(IsOpen("FlyRewardWindow"));
}

// Asked for a money offer of nothing (no income yet), the window offers the boost and grants it.
TEST_F(FlyRewardTest, ANothingOfferIsTheBoostInstead) {
  SetMoney(50);
  Open(FlyAdType::Money, 0);
  EXPECT_FALSE(Fly().objGetMoney->activeSelf());
  Tap(Fly().btnDoubleSpeed);
  Run(kAdSeconds);
  EXPECT_EQ(Money(), 50);
  EXPECT_TRUE(Ad().isDoubleSpeed);
  EXPECT_EQ(bus.Count(SendType::ShowFlyMoneyFx), 0);
  EXPECT_FALSE(IsOpen("FlyRewardWindow"));
}

TEST_F(FlyRewardTest, BoostRewardStartsTheTripleSpeed) {
  Open(FlyAdType::DoubleSpeed, 0);
  Tap(Fly().btnDoubleSpeed);
  Run(kAdSeconds);
  EXPECT_TRUE(Ad().isDoubleSpeed);
  EXPECT_GT(Ad().currentDoubleSpeedTime, AdMgr::DoubleSpeedTime - 1);
  EXPECT_TRUE(CountdownRestarted());
  EXPECT_EQ(bus.Count(SendType::ShowFlyMoneyFx), 0);
}

// A ShowWindow on the open window changes what it stores, not what the player sees and gets.
TEST_F(FlyRewardTest, TheRewardIsTheOfferOnScreenWhenTheAdWasAskedFor) {
  Open(FlyAdType::Money, 100);
  Fly().ShowWindow(FlyAdType::Money, 999);
  EXPECT_EQ(Fly().txtGetMoney->text(), "100");
  Tap(Fly().btnGetMoney);
  Fly().ShowWindow(FlyAdType::DoubleSpeed, 0);
  Run(kAdSeconds);
  EXPECT_EQ(Money(), 100);
  EXPECT_FALSE(Ad().isDoubleSpeed);
}

// The player closes the offer while the ad still runs, and a new offer opens: the late reward
// pays the old offer and leaves the new one open.
TEST_F(FlyRewardTest, LateRewardPaysItsOwnOfferAndLeavesTheNewOneOpen) {
  Open(FlyAdType::Money, 100);
  Tap(Fly().btnGetMoney);
  Tap(Fly().btnClear);
  EXPECT_TRUE(CountdownRestarted());
  Run(0.3f);
  Open(FlyAdType::Money, 500);
  Run(kAdSeconds);
  EXPECT_EQ(Money(), 100);
  EXPECT_TRUE(IsOpen("FlyRewardWindow"));
  EXPECT_EQ(Fly().txtGetMoney->text(), "500");
  EXPECT_FALSE(Ad().isFlyAd) << "the new offer's countdown stays stopped";
}

TEST_F(FlyRewardTest, NoAdShowsTheTipAndAFailedAdGrantsNothing) {
  SetMoney(10);
  Ads(LocalAdLayer::Mode::None);
  Open(FlyAdType::Money, 100);
  Tap(Fly().btnGetMoney);
  EXPECT_TRUE(IsOpen("NimboMsgTipWindow"));
  EXPECT_EQ(AdRequests(), 0);

  Ads(LocalAdLayer::Mode::Fail);
  Tap(Fly().btnGetMoney);
  Run(kAdSeconds);
  EXPECT_FALSE(Fly().adPending());
  Tap(Fly().btnGetMoney);  // may ask again
  Run(kAdSeconds);
  EXPECT_EQ(AdRequests(), 2);
  EXPECT_EQ(Money(), 10);
  EXPECT_TRUE(IsOpen("FlyRewardWindow"));
  EXPECT_FALSE(Ad().isFlyAd);
}

TEST_F(FlyRewardTest, EveryWayOutWithoutARewardRestartsTheCountdown) {
  struct Case {
    const char* name;
    void (*leave)(FlyRewardWindow&);
  };
  const Case cases[] = {
      {"close button", [](FlyRewardWindow& w) { Tap(w.btnClear); }},
      {"scene change", [](FlyRewardWindow&) {
         BattleMgr::Instance().GetBattleInfo(2).SetIsUnlock(true);
         BattleMgr::Instance().ChangeBattle(BattleMgr::Instance().SceneId() == 1 ? 2 : 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(FlyAdType::Money, 100);
    c.leave(Fly());
    EXPECT_TRUE(CountdownRestarted());
    Run(0.3f);
    EXPECT_FALSE(IsOpen("FlyRewardWindow"));
    EXPECT_FALSE(Fly().sceneObject().activeSelf());
    EXPECT_EQ(bus.Count(SendType::ShowFlyMoneyFx), 0);
  }
}

}  // namespace
