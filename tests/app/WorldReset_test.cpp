// What each layer above the platform registers for plat::ResetWorldForTests(): a fixture that
// calls it starts from a world in which nothing of an earlier test is left.
#include "platform/core/WorldReset.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <memory>
#include <string>

#include "app/QuitSignals.h"
#include "frame/boot/GameStateMgr.h"
#include "frame/boot/Launch.h"
#include "frame/tables/RefDataMgr.h"
#include "frame/tables/RefScene.h"
#include "frame/tables/RefUnits.h"
#include "services/AdLayer.h"
#include "services/Analytics.h"
#include "services/LocalAdLayer.h"
#include "simulation/BattleMgr.h"
#include "simulation/SimulationHooks.h"
#include "support/TempDir.h"

TEST(WorldResetAboveThePlatform, LeavesNothingOfTheLastTestBehind) {
  TempDir dir;
  const std::string events = dir.File("analytics.jsonl");
  // Clears what earlier tests left, so the checks after the second reset concern only the state
  // set up in between.
  plat::ResetWorldForTests();

  BattleMgr::Instance().MaxTreatTime = 1;
  // One counter serves the init hook and both window hooks, so a call to any of them after the
  // reset shows as non-zero.
  int calls = 0;
  Launch::GameLogic logic;
  logic.initManagers = [&calls] { ++calls; };
  Launch::Install(std::move(logic));
  GameStateMgr::InstallWindowHooks({[&calls](int) { ++calls; }, [&calls](const std::string&) { ++calls; }});
  SimulationHooks::Get().isHandBusy = [] { return true; };
  RefScene::cacheMap[1] = RefScene{};
  RefUnits::cacheMap[1] = RefUnits{};
  RefDataMgr::pendings = 3;
  AdLayer::SetCurrent(std::make_unique<LocalAdLayer>(LocalAdLayer::Mode::None));
  Analytics::Open(events);
  QuitSignals::Install();
  // The handler must be installed first, since the default action of SIGTERM would end the test
  // process.
  std::raise(SIGTERM);
  ASSERT_TRUE(QuitSignals::Requested());

  plat::ResetWorldForTests();
  EXPECT_NE(BattleMgr::Instance().MaxTreatTime, 1);
  EXPECT_FALSE(Launch::Logic().initManagers);
  // Switching state gives window hooks that survived the reset a chance to run and raise the
  // counter.
  GameStateMgr::Instance().SwitchState(GameState::Loading);
  EXPECT_EQ(calls, 0) << "window hooks left installed";
  EXPECT_FALSE(SimulationHooks::IsHandBusy());
  EXPECT_TRUE(RefScene::cacheMap.empty());
  EXPECT_TRUE(RefUnits::cacheMap.empty());
  EXPECT_EQ(RefDataMgr::pendings, 0);
  EXPECT_TRUE(AdLayer::Current().IsRewardADReady()) << "the default ready layer is back";
  // An event sent to a log still open would end up in the file. A file that does not exist also
  // reads as empty, so the check holds either way.
  Analytics::TrackCustomEvent("AfterReset", {1});
  std::ifstream in(events);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "");
  EXPECT_FALSE(QuitSignals::Requested());
  plat::ResetWorldForTests();
}
