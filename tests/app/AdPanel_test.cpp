#include <gtest/gtest.h>

#include <string>

#include "app/Cli.h"
#include "app/Game.h"
#include "app/automation/Script.h"
#include "app/automation/ScriptRunner.h"
#include "app/automation/UiPaths.h"
#include "frame/boot/GameStateMgr.h"
#include "services/AdLayer.h"
#include "simulation/BattleMgr.h"
#include "simulation/MyAdManager.h"
#include "support/FreshWorld.h"
#include "support/TempDir.h"

namespace {

constexpr float kStep = 1.0f / 60;

// The game booted as `clinic --headless --ad-seconds 5` boots it, played by a script.
struct AdPanelGame : FreshWorldTest {
  TempDir dir;
  Game game;

  void SetUp() override {
    CliOptions o;
    o.headless = true;
    o.seed = 3;
    o.adSeconds = 5;
    o.savePath = dir.File("save.db");
    o.logLevel = plat::LogLevel::Warning;
    game.Boot(o);
    for (int i = 0; i < 10 && GameStateMgr::Instance().curState != GameState::Main; ++i) game.Frame(kStep);
    ASSERT_EQ(GameStateMgr::Instance().curState, GameState::Main);
  }
  void TearDown() override { game.Quit(); }

  // Plays the script to its end; its error, or empty.
  std::string Play(const std::string& text) {
    std::string error;
    auto script = ParseScript(text, "ad.txt", error);
    if (!script) return error;
    ScriptRunner runner(std::move(*script));
    for (int guard = 0; guard < 100000; ++guard) {
      const ScriptRunner::Status s = runner.BeforeFrame();
      if (s == ScriptRunner::Status::Failed) return runner.error();
      if (s != ScriptRunner::Status::Running) return {};
      game.Frame(kStep);
      runner.AfterFrame(kStep);
    }
    return "the script did not end";
  }
};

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

TEST_F(AdPanelGame, ABotsTapIfSkipsAButtonUnderThePanelWhereATapFails) {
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
