#include <gtest/gtest.h>

#include "app/Cli.h"
#include "app/Game.h"
#include "frame/boot/GameStateMgr.h"
#include "platform/core/WorldReset.h"
#include "platform/prefs/PreferenceStore.h"
#include "simulation/AdMgr.h"
#include "simulation/BattleMgr.h"
#include "simulation/CurrencyMgr.h"
#include "simulation/CustomerMgr.h"
#include "simulation/NeedleMgr.h"
#include "platform/ui/Button.h"
#include "support/FreshWorld.h"
#include "ui/MainWindow.h"
#include "support/TempDir.h"

namespace {
// The whole game in this process, booted the way `clinic` boots it and played through its HUD.
struct GameSession : FreshWorldTest {
  TempDir dir;
  Game game;

  void Boot() {
    CliOptions o;
    o.headless = true;
    o.seed = 7;
    o.savePath = dir.File("save.db");
    o.logLevel = plat::LogLevel::Warning;
    game.Boot(o);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) game.Frame(1.0f / 60);
  }
  void Restart() {
    game.Quit();
    plat::ResetWorldForTests();
    game = Game();
    Boot();
    Frames(5);
  }
  void SetUp() override { Boot(); }
  void TearDown() override { game.Quit(); }
  // Frames until `done` holds; false after a minute of game time.
  template <class F>
  bool FramesUntil(F done) {
    for (int i = 0; i < 60 * 60; ++i) {
      if (done()) return true;
      game.Frame(1.0f / 60);
    }
    return done();
  }
};
}  // namespace

TEST_F(GameSession, BootsAllManagersAndCreatesTheFirstCustomerOnTheFirstTick) {
  int frames = 0;
  while (GameStateMgr::Instance().curState != GameState::Main && frames < 10) {
    EXPECT_TRUE(CustomerMgr::Instance().isCreact);
    Frames(1);
    ++frames;
  }
  ASSERT_EQ(GameStateMgr::Instance().curState, GameState::Main);
  Frames(1);
  EXPECT_FALSE(CustomerMgr::Instance().isCreact);
  EXPECT_TRUE(CustomerMgr::Instance().customerInfo.has_value());
  EXPECT_EQ(BattleMgr::Instance().battleState, BattleState::GoIdle);
  EXPECT_EQ(NeedleMgr::Instance().currentNeedleInfoDic.size(), 12u);
}

TEST_F(GameSession, ATreatmentEarnsAtTripleSpeedDuringTheBoostAndSurvivesARestart) {
  auto& battle = BattleMgr::Instance();
  auto& needles = NeedleMgr::Instance();
  ASSERT_TRUE(FramesUntil([&] { return battle.battleState == BattleState::Idle; })) << "the customer walks in";
  MainWindow::Instance()->btnStart->Click();
  ASSERT_TRUE(FramesUntil([&] { return battle.battleState == BattleState::Treat; }));
  needles.AddNeedle(false);  // the first needle is free
  const auto& first = needles.currentNeedleInfoDic.at(1);
  ASSERT_TRUE(FramesUntil([&] { return first->isGetMoney; })) << "the hand puts it in";
  EXPECT_EQ(CurrencyMgr::Instance().Money(), 0);

  Frames(60 * 10);  // 10 s: a tick of 1 every 120 frames, whatever the phase
  const double normal = CurrencyMgr::Instance().Money();
  EXPECT_EQ(normal, 5);

  AdMgr::Instance().StartDoubleSpeed();
  Frames(60 * 10);  // 10 s at triple speed: a tick every 40 frames
  const double boosted = CurrencyMgr::Instance().Money() - normal;
  EXPECT_EQ(boosted, 15);

  Restart();
  EXPECT_DOUBLE_EQ(CurrencyMgr::Instance().Money(), normal + boosted);
  EXPECT_EQ(NeedleMgr::Instance().currentNeedleCount, 1);  // a fresh manager, read from the file
  EXPECT_EQ(BattleMgr::Instance().battleState, BattleState::GoIdle);  // a restart never resumes a treatment
}

TEST_F(GameSession, ProgressReachesTheFileWithinHalfAMinuteWithoutAQuit) {
  Frames(5);
  NeedleMgr::Instance().AddNeedle(false);
  auto onDisk = [&] {
    plat::PreferenceStore reader;
    reader.Open(dir.File("save.db"));
    return reader.GetInt("SaveAddNeedleCount_1", 0);
  };
  EXPECT_EQ(onDisk(), 0);
  Frames(60 * 31);  // no quit, no focus change: as if the process were killed now
  EXPECT_EQ(onDisk(), 1);
}
