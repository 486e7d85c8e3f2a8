// The rewarded-ad flow the windows share: an ad the player closes before its reward frees the
// window's ad buttons, so the next tap plays an ad again.
#include <gtest/gtest.h>

#include <functional>

#include "ui/AcupunctureWindow.h"
#include "ui/DialogTestWorld.h"
#include "ui/FlyRewardWindow.h"

namespace {

class RewardAdRequestTest : public DialogTest {};

TEST_F(RewardAdRequestTest, AnAdClosedEarlyLetsTheNextTapPlayOne) {
  struct Case {
    const char* window;
    std::function<void()> open;
    std::function<plat::ui::Button*()> button;
    std::function<bool()> rewarded;
  };
  const Case cases[] = {
      {"FlyRewardWindow", [] { FlyRewardWindow::Instance()->ShowWindow(FlyAdType::Money, 500); },
       [] { return FlyRewardWindow::Instance()->btnGetMoney; }, [] { return CurrencyMgr::Instance().Money() == 500; }},
      {"AcupunctureWindow", [] { AcupunctureWindow::Instance()->ShowWindow(3); },
       [] { return AcupunctureWindow::Instance()->btnAddNeedle; },
       [] { return NeedleMgr::Instance().currentNeedleCount == 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    Ads(LocalAdLayer::Mode::Ready);
    log.Clear();
    c.open();
    Run(0.3f);
    Tap(c.button());
    Run(0.5f);
    ASSERT_TRUE(AdLayer::Current().IsPlayingAD());
    AdLayer::Current().ClosePanel();  // the player closes it before the reward
    Run(static_cast<float>(LocalAdLayer::kReloadSeconds) + 0.1f);
    EXPECT_FALSE(c.rewarded());

    Tap(c.button());
    EXPECT_EQ(AdRequests(), 2);
    EXPECT_TRUE(AdLayer::Current().IsPlayingAD()) << "the ad plays";
    Run(kAdSeconds);
    EXPECT_TRUE(c.rewarded());
    EXPECT_FALSE(IsOpen(c.window)) << "the reward closes the window";
    Run(0.3f);
  }
}

}  // namespace
