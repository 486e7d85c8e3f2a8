/*
 * Boots the wired game on a fresh world and drives it one fixed step at a time through the frame
 * loop. SetUp installs the wiring, adds the Launch component and runs frames until the state is
 * Main, so each test starts after the managers' Init. The tests then check the order of the
 * managers, the speed one frame hands to them, and that a second install leaves no doubled work.
 */
#include "app/Wiring.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frame/boot/GameStateMgr.h"
#include "frame/boot/Launch.h"
#include "platform/core/Time.h"
#include "platform/loop/FrameLoop.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "services/AdLayer.h"
#include "services/LanguageMgr.h"
#include "services/SideServices.h"
#include "services/SoundMgr.h"
#include "simulation/AdMgr.h"
#include "simulation/NeedleMgr.h"
#include "support/FreshWorld.h"

namespace {
constexpr float kStep = 1.0f / 60;

// The game as `clinic` wires it, on an in-memory store, booted into Main.
struct Wired : FreshWorldTest {
  Launch* launch = nullptr;

  void SetUp() override {
    InstallWiring();
    launch = plat::SceneObject::Create("Launch")->AddComponent<Launch>();
    // The limit of ten frames turns a boot that never reaches Main into a failed assertion instead
    // of an endless loop.
    for (int i = 0; i < 10 && GameStateMgr::Instance().curState != GameState::Main; ++i) Frame();
    ASSERT_EQ(GameStateMgr::Instance().curState, GameState::Main);
  }
  static void Frame() { plat::FrameLoop::RunFrame(kStep); }
};

// Counts its frame updates; never has an ad.
struct CountingAdLayer : AdLayer {
  // The count lives in the test, because the layer itself is handed over to AdLayer::SetCurrent.
  // It has to outlive the last Update.
  int* updates;
  explicit CountingAdLayer(int* u) : updates(u) {}
  bool IsRewardADReady() const override { return false; }
  void ShowRewardAD(const std::string&, Callback, Callback) override {}
  void ShowInterstitialAD() override {}
  bool IsInterstitialADReady() const override { return false; }
  bool IsPlayingAD() const override { return false; }
  void Update() override { ++*updates; }
};
}  // namespace

TEST_F(Wired, TheBootComponentGetsTheManagersInTheirInitAndTickOrder) {
  // BattleMgr stands in the list twice, third and again after AdMgr, so both places are part of
  // the expected order.
  EXPECT_EQ(BootInitOrder(), (std::vector<std::string>{"LanguageMgr", "ObjectPool", "BattleMgr", "GradeMgr",
                                                       "CurrencyMgr", "ScoreMgr", "ShopMgr", "TaskMgr", "SignMgr",
                                                       "SettingsMgr", "TutorialMgr", "AdMgr", "BattleMgr",
                                                       "CustomerMgr", "NeedleMgr", "BattleViewMgr",
                                                       "CustomerViewMgr", "NeedleViewMgr", "CameraViewMgr"}));
  // AdMgr ticks before NeedleMgr, so a boost can end before the needles run in the same frame. The
  // next test relies on this order.
  EXPECT_EQ(BootTickOrder(), (std::vector<std::string>{"AdMgr", "BattleMgr", "CustomerMgr", "BattleViewMgr",
                                                       "NeedleMgr", "NeedleViewMgr", "CameraViewMgr"}));

  // What the boot ran is that list.
  EXPECT_TRUE(GradeMgr::Instance().initialised);
  EXPECT_TRUE(ScoreMgr::Instance().initialised);
  EXPECT_TRUE(ShopMgr::Instance().initialised);
  EXPECT_TRUE(TaskMgr::Instance().initialised);
  EXPECT_TRUE(SignMgr::Instance().initialised);
  EXPECT_TRUE(SettingsMgr::Instance().initialised);
  EXPECT_NE(plat::Scene::Current().Find("Pool"), nullptr) << "ObjectPool.Init makes the pool root";
  EXPECT_FALSE(NeedleMgr::Instance().currentNeedleInfoDic.empty());
  EXPECT_NE(launch->sceneObject().GetComponent<SoundMgr>(), nullptr);
}

// The speed factor is taken before AdMgr.Updata, so a boost that runs out inside this frame's
// ad timers still gives the whole frame triple speed; the next frame runs at 1.
TEST_F(Wired, ABoostEndingInsideTheFramesAdTimersStillRunsThatFrameAtSpeedThree) {
  auto& ads = AdMgr::Instance();
  auto& needles = NeedleMgr::Instance();
  ads.StartClickDouble();
  // Half a step is left, so the first frame's ad tick uses it up.
  ads.currentDoubleSpeedTime = kStep / 2;
  needles.isShowFlyText = false;  // its countdown runs on scaled time
  // Starting from zero, this timer shows which speed reached NeedleMgr: 3 steps' worth after the
  // first frame, then 3 + 1 = 4 after the second.
  needles.currentFlyTextTime = 0;

  Frame();
  EXPECT_FALSE(ads.IsDoubleSpeed()) << "the boost ended in this frame";
  EXPECT_FALSE(ads.isTemDoubleSpeed);
  EXPECT_EQ(launch->lastSpeed(), 3.0f);
  EXPECT_FLOAT_EQ(needles.currentFlyTextTime, 3 * plat::Time::deltaTime());

  Frame();
  EXPECT_EQ(launch->lastSpeed(), 1.0f);
  EXPECT_FLOAT_EQ(needles.currentFlyTextTime, 4 * plat::Time::deltaTime());
}

TEST_F(Wired, InstallingAgainReplacesThePhasesInsteadOfAddingToThem) {
  int updates = 0;
  AdLayer::SetCurrent(std::make_unique<CountingAdLayer>(&updates));
  // SetUp has already installed the wiring once, so this is the second time. Phases that piled up
  // would update the layer twice in the one frame below, and a doubled init list would hold 38
  // names instead of 19.
  InstallWiring();
  Frame();
  EXPECT_EQ(updates, 1) << "the ad layer is one late phase";
  EXPECT_EQ(BootInitOrder().size(), 19u);
}
