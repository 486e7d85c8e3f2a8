/*
 * Checks the manager that holds the current scene, the battle state and the progress of a
 * treatment. Tests boot a simulation, drive the manager by calls or by setting battleState
 * directly, then read the message bus, the analytics log and the local save for what came of it.
 * The order of messages counts as much as their content. Restarting builds the managers again from
 * the save, which shows what was really stored and what lived in memory.
 */
#include <gtest/gtest.h>

#include "frame/save/LocalSave.h"
#include "support/SimFixture.h"

namespace {

class BattleMgrTest : public SimFixture {
 protected:
  // Fetched anew at each use, because resetting the singletons or restarting in the middle of a
  // test would leave a kept reference behind.
  static BattleMgr& B() { return BattleMgr::Instance(); }
  // A treatment running with `needles` bought needles.
  void Treating(int needles = 1) {
    BootSimulation();
    for (int i = 0; i < needles; ++i) NeedleMgr::Instance().AddNeedle(true);
    StartTreat();
    // Booting, adding needles and entering Treat all leave messages and log lines. Clearing last
    // lets a test compare the complete list of what its own calls sent.
    bus.Clear();
    log.Clear();
  }
};

TEST_F(BattleMgrTest, InitTwiceKeepsTheRecordAndStartsInGoIdleSilently) {
  LocalSave::SetInt("SaveAddNeedleCount_1", 3);
  B().Init();
  // The address is kept as well as the value, so a record rebuilt with equal contents would still
  // be noticed.
  BattleInfo* first = &B().GetCurrentBattleInfo();
  first->SetAddNeedleCount(4);
  B().battleState = BattleState::Treat;
  B().Init();
  EXPECT_EQ(&B().GetCurrentBattleInfo(), first);
  EXPECT_EQ(first->AddNeedleCount(), 4);
  EXPECT_EQ(B().battleState, BattleState::GoIdle);
  EXPECT_EQ(B().battleInfoDic.size(), 1u);
  // Init put Treat back to GoIdle by itself, without the ChangeBattleState message that an
  // ordinary change sends.
  EXPECT_TRUE(bus.Records().empty());
  EXPECT_EQ(AnalyticsCount("UnlockScene:1"), 1);
  EXPECT_EQ(B().MaxTreatTime, 180);
}

TEST_F(BattleMgrTest, AStoredSceneWithoutARowFallsBackToSceneOne) {
  // The scene table here has rows 1 and 2, so 3 lies just past its end and 0 and -1 before its
  // start.
  for (int stored : {3, 0, -1}) {
    LocalSave::SetInt("CurrentSceneId", stored);
    log.Clear();
    // Init keeps an existing record, so each stored value needs a manager that has not been
    // initialised yet.
    ResetAllSingletonsForTests();
    BattleMgr::Instance().Init();
    EXPECT_EQ(B().SceneId(), 1) << stored;
    EXPECT_TRUE(log.Contains(plat::LogLevel::Error,
                             "CurrentSceneId " + std::to_string(stored) + " names no scene of the scene table"));
    EXPECT_EQ(B().GetCurrentBattleInfo().needleMaxCount, SimScenes::kScene1Slots);
    EXPECT_EQ(LocalSave::GetInt("CurrentSceneId", 99), stored) << "the save keeps what it held";
  }
}

TEST_F(BattleMgrTest, StateChangesAlwaysAnnounceTheirState) {
  BootSimulation();
  // The state is GoIdle already, yet the change is announced. Listeners must expect a state they
  // are in to be repeated.
  B().ChangeBattleState(BattleState::GoIdle);
  B().SwitchTreat();
  // Despite its name this call announces TreatEnd; GoDownBed is the state that the last treatment
  // step sets.
  B().SwitchGoDownBed();
  B().SwitchGoIdle();
  std::vector<BattleState> states;
  for (const Payload& p : bus.Payloads(SendType::ChangeBattleState)) states.push_back(PayloadAt<BattleState>(p, 0));
  EXPECT_EQ(states, (std::vector<BattleState>{BattleState::GoIdle, BattleState::Treat, BattleState::TreatEnd,
                                              BattleState::GoIdle}));
  EXPECT_EQ(B().battleState, BattleState::GoIdle);
}

TEST_F(BattleMgrTest, TreatControllerDoesNothingOutsideTreatOrWithoutNeedles) {
  BootSimulation();
  StartTreat();
  bus.Clear();
  B().TreatController();
  EXPECT_EQ(B().currentTreatTime, 0);
  // With a needle present the state is the sole reason left for the calls below to do nothing.
  NeedleMgr::Instance().AddNeedle(true);
  for (BattleState s : {BattleState::GoIdle, BattleState::Idle, BattleState::GoBed, BattleState::GoDownBed,
                        BattleState::TreatEnd}) {
    B().battleState = s;
    bus.Clear();
    B().TreatController();
    EXPECT_TRUE(bus.Records().empty()) << EnumToString(s);
    EXPECT_EQ(B().currentTreatTime, 0);
  }
}

TEST_F(BattleMgrTest, TheTwentiethStepEndsTheTreatmentInOrder) {
  Treating();
  // A step adds 9 to currentTreatTime out of a MaxTreatTime of 180, so 19 steps reach 171, a
  // progress of 0.95, one short of the end.
  for (int i = 1; i <= 19; ++i) B().TreatController();
  std::vector<float> progress;
  for (const Payload& p : bus.Payloads(SendType::UpdataTreatProgress)) progress.push_back(PayloadAt<float>(p, 0));
  ASSERT_EQ(progress.size(), 19u);
  for (int i = 1; i <= 19; ++i) EXPECT_FLOAT_EQ(progress[i - 1], i * 0.05f);
  EXPECT_EQ(bus.Count(SendType::ChangeBattleState), 0);
  EXPECT_TRUE(AnalyticsEvents().empty());

  bus.Clear();
  B().TreatController();
  // The state changes before the progress is sent, and that progress is 0 rather than 1: the
  // counter has been reset by then. A view that waits for a full bar would wait in vain and has to
  // go by the state.
  ASSERT_EQ(bus.Types(), (std::vector<SendType>{SendType::ChangeBattleState, SendType::UpdataTreatProgress}));
  EXPECT_EQ(PayloadAt<BattleState>(bus.Records()[0].payload, 0), BattleState::GoDownBed);
  EXPECT_EQ(PayloadAt<float>(bus.Records()[1].payload, 0), 0.0f);
  EXPECT_EQ(B().battleState, BattleState::GoDownBed);
  EXPECT_EQ(B().currentTreatTime, 0);
  EXPECT_EQ(Record().TreatCount(), 1);
  EXPECT_EQ(LocalSave::GetInt("SaveCurrentTreatCount_1", -1), 1);
  EXPECT_EQ(AnalyticsEvents(), std::vector<std::string>{"TreatCustomerCount:1:1"});

  // The next treatment counts from zero and adds to the scene's count.
  StartTreat();
  for (int i = 0; i < 20; ++i) B().TreatController();
  EXPECT_EQ(Record().TreatCount(), 2);
  EXPECT_EQ(AnalyticsCount("TreatCustomerCount:1:2"), 1);
}

TEST_F(BattleMgrTest, ChangeBattleToTheCurrentSceneDoesNothing) {
  BootSimulation();
  B().battleState = BattleState::Idle;
  B().ChangeBattle(1);
  EXPECT_TRUE(bus.Records().empty());
  EXPECT_EQ(B().battleState, BattleState::Idle);
  // Neither booting nor changing to the same scene writes the key, so a new save stays without it
  // until a real change.
  EXPECT_FALSE(LocalSave::HasKey("CurrentSceneId"));
}

TEST_F(BattleMgrTest, ChangeBattleSwitchesScenePersistsAndSurvivesARestart) {
  BootSimulation();
  // Belongs to scene 1. It must be gone from the manager in scene 2 and back after the return at
  // the end.
  NeedleMgr::Instance().AddNeedle(true);
  B().battleState = BattleState::Idle;
  bus.Clear();
  B().ChangeBattle(2);
  EXPECT_EQ(B().SceneId(), 2);
  EXPECT_EQ(LocalSave::GetInt("CurrentSceneId", -1), 2);
  // GoIdle comes first, so listeners have left the old state when they hear of the new scene.
  ASSERT_EQ(bus.Types(), (std::vector<SendType>{SendType::ChangeBattleState, SendType::ChangeScnen}));
  EXPECT_EQ(PayloadAt<BattleState>(bus.Records()[0].payload, 0), BattleState::GoIdle);
  EXPECT_EQ(PayloadAt<int>(bus.Records()[1].payload, 0), 2);
  EXPECT_EQ(Record().id, 2);
  EXPECT_EQ(B().battleInfoDic.size(), 2u);
  // The needle manager rebuilt its slots for scene 2.
  EXPECT_EQ(NeedleMgr::Instance().currentNeedleInfoDic.size(), static_cast<std::size_t>(SimScenes::kScene2Slots));
  EXPECT_EQ(NeedleMgr::Instance().currentNeedleCount, 0);

  Restart();
  EXPECT_EQ(B().SceneId(), 2);
  EXPECT_EQ(B().battleState, BattleState::GoIdle);
  EXPECT_EQ(Record().name, "Clinic_2");
  B().ChangeBattle(1);
  EXPECT_EQ(NeedleMgr::Instance().currentNeedleCount, 1) << "scene 1 kept its needle";
}

TEST_F(BattleMgrTest, TheMapScenesAreBuiltWithoutBecomingCurrent) {
  // Money is stored as text, and has to be there before the boot for scene 2's record to pick it
  // up.
  LocalSave::SetString("SaveCurrentSceneMoney_2", "4200");
  BootSimulation();
  const std::vector<BattleInfo*> scenes = B().GetIsChangerBattleInfo();
  ASSERT_EQ(scenes.size(), 2u);
  EXPECT_EQ(scenes[0]->id, 1);
  EXPECT_EQ(scenes[1]->id, 2);
  EXPECT_EQ(scenes[1]->CurrentScenenMoney(), 4200);
  EXPECT_EQ(scenes[0], &B().GetCurrentBattleInfo());
  EXPECT_EQ(B().SceneId(), 1);
  // Equal pointers mean that a second call hands out the same records, so callers may hold on to
  // them between calls.
  EXPECT_EQ(B().GetIsChangerBattleInfo()[1], scenes[1]) << "records are built once";
  EXPECT_TRUE(bus.Records().empty());
}

}  // namespace
