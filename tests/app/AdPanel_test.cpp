#include <gtest/gtest.h>

#include <string>

#include "app/automation/UiPaths.h"
#include "services/AdLayer.h"
#include "simulation/BattleMgr.h"
#include "simulation/MyAdManager.h"
#include "support/BootedGame.h"

namespace {

// The game booted as `clinic --headless --ad-seconds 5` boots it, played by a script.
using AdPanelGame = BootedGame;

TEST_F(AdPanelGame, AScriptClosesTheAdEarlyByItsPathAndNoRewardComes) {
  int rewards = 0;
  ASSERT_TRUE(MyAdManager::IsRewardADReady());
  MyAdManager::ShowRewardAD(AdType::FlyAD, [&] { ++rewards; });
  game.Frame(kStep);
  EXPECT_TRUE(MyAdManager::IsShowAD());
  ASSERT_FALSE(ActiveButtonPaths().empty());
  EXPECT_EQ(ActiveButtonPaths().front(), "Win_AdPanel/Root/Close") << "the topmost button comes first";

  EXPECT_EQ(Play("wait 2\ntap Win_AdPanel/Root/Close\nwait 8\n"), "");
  EXPECT_FALSE(MyAdManager::IsShowAD());
  EXPECT_EQ(rewards, 0);
  EXPECT_EQ(Play("tap Win_AdPanel/Root/Close\n"), "ad.txt:1: tap Win_AdPanel/Root/Close: the object is not shown");

  // Watched to the end, the same way, it pays once.
  ASSERT_TRUE(MyAdManager::IsRewardADReady());
  MyAdManager::ShowRewardAD(AdType::FlyAD, [&] { ++rewards; });
  EXPECT_EQ(Play("wait 10\n"), "");
  EXPECT_EQ(rewards, 1);
}

// An ad that outlasts the few seconds a tap waits for its target to come free.
struct LongAdPanelGame : BootedGame {
  LongAdPanelGame() { adSeconds = 30; }
};

TEST_F(LongAdPanelGame, ABotsTapIfSkipsAButtonUnderThePanelWhereATapFails) {
  ASSERT_EQ(Play("wait-state Idle\nwait 1.5\n"), "");
  MyAdManager::ShowRewardAD(AdType::FlyAD, [] {});
  game.Frame(kStep);
  ASSERT_TRUE(MyAdManager::IsShowAD());
  EXPECT_EQ(Play("tap-if Win_MainWindow/Root/MainBottom/Start\n"), "");
  EXPECT_EQ(BattleMgr::Instance().battleState, BattleState::Idle) << "nothing was pressed";
  const std::string error = Play("tap Win_MainWindow/Root/MainBottom/Start\n");
  EXPECT_EQ(error.rfind("ad.txt:1: tap Win_MainWindow/Root/MainBottom/Start: covered at its centre by Win_AdPanel", 0), 0u)
      << error;
}

}  // namespace
