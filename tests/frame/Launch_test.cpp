/*
 * Runs a Launch component through hand-stepped frames and checks what it asks of the callbacks it
 * was given. The fixture installs recording callbacks and then adds the component to a new scene
 * object, so a test only has to run frames or broadcast an application event and compare the
 * recorded calls, speeds and save count. The game state is read from the shared GameStateMgr,
 * which moves from Loading to Main as the frames pass.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/boot/CoDelegator.h"
#include "frame/boot/GameStateMgr.h"
#include "frame/boot/Launch.h"
#include "frame/tables/RefScene.h"
#include "frame/tables/RefUnits.h"
#include "platform/log/Log.h"
#include "platform/loop/FrameLoop.h"
#include "platform/scene/Scene.h"
#include "support/FreshWorld.h"

namespace {
struct LaunchFixture : FreshWorldTest {
  std::vector<std::string> calls;
  std::vector<float> speeds;
  bool fast = false;
  int saves = 0;
  Launch* launch = nullptr;

  void SetUp() override {
    Launch::GameLogic logic;
    // Records the state at the moment of the call, so "init:Loading" shows that the managers were
    // set up before the switch to Main.
    logic.initManagers = [this] { calls.push_back("init:" + std::string(EnumToString(GameStateMgr::Instance().curState))); };
    logic.isDoubleSpeed = [this] { return fast; };
    logic.tickManagers = [this](float s) { speeds.push_back(s); };
    logic.saveStore = [this] { ++saves; };
    // Installed before the component is added, so the callbacks are in place when Launch first
    // runs.
    Launch::Install(std::move(logic));
    launch = plat::SceneObject::Create("Launch")->AddComponent<Launch>();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) plat::FrameLoop::RunFrame(1.0f / 60);
  }
};
}  // namespace

TEST_F(LaunchFixture, PreparesTheBootObjectAndBootsThroughLoadingIntoMain) {
  EXPECT_NE(launch->sceneObject().GetComponent<CoDelegator>(), nullptr);
  EXPECT_TRUE(launch->sceneObject().keepAcrossLoads());
  auto& gs = GameStateMgr::Instance();
  plat::FrameLoop::RunFrame(1.0f / 60);  // Start: the boot routine's first step
  EXPECT_EQ(gs.curState, GameState::Loading);
  EXPECT_TRUE(calls.empty());
  // One frame has already run. The limit of 10 ends the loop if Main is not reached, and the state
  // check after it then fails.
  int frames = 1;
  while (gs.curState != GameState::Main && frames < 10) {
    EXPECT_TRUE(speeds.empty()) << "no manager ticks before Main";
    Frames(1);
    ++frames;
  }
  EXPECT_EQ(gs.curState, GameState::Main);
  EXPECT_EQ(gs.preState, GameState::Loading);
  EXPECT_EQ(calls, std::vector<std::string>{"init:Loading"});  // managers first, then Main
  EXPECT_FALSE(RefScene::cacheMap.empty());
  EXPECT_FALSE(RefUnits::cacheMap.empty());
}

TEST_F(LaunchFixture, TheSpeedFactorIsDecidedAtTheStartOfEachTick) {
  Frames(6);
  ASSERT_EQ(GameStateMgr::Instance().curState, GameState::Main);
  // Drops the ticks recorded while booting, so only the three frames below are compared.
  speeds.clear();
  fast = true;
  Frames(2);
  fast = false;
  Frames(1);
  EXPECT_EQ(speeds, (std::vector<float>{3.0f, 3.0f, 1.0f}));
}

TEST_F(LaunchFixture, LosingFocusAndQuittingSaveTheStore) {
  plat::Scene::Current().BroadcastFocus(false);
  // A second loss of focus with no regain in between saves again.
  plat::Scene::Current().BroadcastFocus(false);
  EXPECT_EQ(saves, 2);
  plat::Scene::Current().BroadcastFocus(true);
  EXPECT_EQ(saves, 2);
  plat::Scene::Current().BroadcastQuit();
  EXPECT_EQ(saves, 3);
}
