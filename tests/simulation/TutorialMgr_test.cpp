/*
 * Checks how the tutorial step moves, is saved and is announced as the player starts treatments,
 * adds needles and merges them. Tests that need a later step write it to the save before booting,
 * because the manager takes its step from there when it initializes. The recorded bus messages
 * then show the order in which a step change and the action that caused it are announced.
 */
#include <gtest/gtest.h>

#include "frame/save/LocalSave.h"
#include "support/SimFixture.h"

namespace {

class TutorialMgrTest : public SimFixture {
 protected:
  static TutorialMgr& T() { return TutorialMgr::Instance(); }
  static int Step() { return T().TutorialProgress(); }
  // Fills `count` slots with earning needles of `level`.
  static void Fill(int count, int level) {
    for (int i = 0; i < count; ++i) NeedleMgr::Instance().DesignateAddNeedle(level);
    PlaceNeedles();
  }
};

TEST_F(TutorialMgrTest, FreshInstallationStartsAtTheFirstStepAndLogsIt) {
  BootSimulation();
  EXPECT_EQ(Step(), 1);
  EXPECT_TRUE(T().IsEqualsTutorial(TutorialType::IdleMoveTrigger));
  EXPECT_TRUE(log.Contains(plat::LogLevel::Info, "TutorialProgress:1"));
  // Starting at step 1 writes nothing; the key first appears when a step is taken.
  EXPECT_FALSE(LocalSave::HasKey("TutorialProgressName"));
}

TEST_F(TutorialMgrTest, StepsPersistAndAnnounceAndResumeAfterARestart) {
  BootSimulation();
  T().NextTutorial();
  EXPECT_EQ(Step(), 2);
  EXPECT_EQ(LocalSave::GetInt("TutorialProgressName", -1), 2);
  EXPECT_EQ(bus.Count(SendType::RefeshTutorial), 1);
  T().NextTutorial();
  T().BackTutorial();
  EXPECT_EQ(Step(), 2);
  EXPECT_EQ(bus.Count(SendType::RefeshTutorial), 3);
  T().NextTutorial();
  Restart();
  EXPECT_EQ(Step(), 3);
  // IsExceedTutorial also holds on the current step itself, whereas IsLessTutorial is strict: at
  // step 3, IdleTreat is exceeded and not less.
  EXPECT_TRUE(T().IsExceedTutorial(TutorialType::IdleTreat));
  EXPECT_TRUE(T().IsExceedTutorial(TutorialType::ClickStart));
  EXPECT_FALSE(T().IsExceedTutorial(TutorialType::ClickAddNeedle));
  EXPECT_TRUE(T().IsLessTutorial(TutorialType::ClickAddNeedle));
  EXPECT_FALSE(T().IsLessTutorial(TutorialType::IdleTreat));
}

TEST_F(TutorialMgrTest, StartAtClickStartAdvancesBeforeTheStateChanges) {
  LocalSave::SetInt("TutorialProgressName", 2);
  BootSimulation();
  BattleMgr::Instance().SwitchGoBed();
  EXPECT_EQ(Step(), 3);
  // The unfiltered list must match exactly, so an extra message fails as well as a swapped order.
  EXPECT_EQ(bus.Types(), (std::vector<SendType>{SendType::RefeshTutorial, SendType::ChangeBattleState}));
  // At any other step the start only changes the state.
  bus.Clear();
  BattleMgr::Instance().SwitchGoBed();
  EXPECT_EQ(Step(), 3);
  EXPECT_EQ(bus.Types(), std::vector<SendType>{SendType::ChangeBattleState});
}

TEST_F(TutorialMgrTest, AddingAdvancesOnlyAtClickAddNeedleAndOnlyByTheAddButton) {
  LocalSave::SetInt("TutorialProgressName", 4);
  BootSimulation();
  NeedleMgr::Instance().DesignateAddNeedle(2);
  EXPECT_EQ(Step(), 4) << "a needle from the offer window is no step";
  NeedleMgr::Instance().AddNeedle(true);
  EXPECT_EQ(Step(), 5);
  // The refresh comes after the needle is in its slot, before it is announced.
  auto types = bus.Types({SendType::RefeshTutorial, SendType::AddNeedle});
  // The first AddNeedle comes from DesignateAddNeedle; the refresh and the second AddNeedle come
  // from the button's call.
  EXPECT_EQ(types, (std::vector<SendType>{SendType::AddNeedle, SendType::RefeshTutorial, SendType::AddNeedle}));
  NeedleMgr::Instance().AddNeedle(true);
  EXPECT_EQ(Step(), 5);
}

TEST_F(TutorialMgrTest, MergingAdvancesFromClickMergerNeedleToEndAndNothingMovesAfter) {
  LocalSave::SetInt("TutorialProgressName", 6);
  BootSimulation();
  // A merge takes three needles, so six leave three alike and the second MergeNeedle call still
  // finds a match at the End step.
  Fill(6, 1);
  NeedleMgr::Instance().MergeNeedle(true);
  EXPECT_EQ(Step(), 7);
  EXPECT_TRUE(T().IsEqualsTutorial(TutorialType::End));
  NeedleMgr::Instance().MergeNeedle(true);
  NeedleMgr::Instance().AddNeedle(true);
  BattleMgr::Instance().SwitchGoBed();
  EXPECT_EQ(Step(), 7);
  EXPECT_EQ(LocalSave::GetInt("TutorialProgressName", -1), 7);
}

TEST_F(TutorialMgrTest, AStoredStepOffTheListIsPulledIntoItWithAnError) {
  // Steps run from 1 to 7: anything below becomes 1, anything above becomes 7.
  const struct {
    int stored, step;
  } cases[] = {{0, 1}, {-4, 1}, {8, 7}, {99, 7}};
  for (const auto& c : cases) {
    LocalSave::SetInt("TutorialProgressName", c.stored);
    log.Clear();
    // Drops the manager of the previous round so that Init reads the step anew; the value just
    // stored survives the reset.
    ResetAllSingletonsForTests();
    TutorialMgr::Instance().Init();
    EXPECT_EQ(Step(), c.step) << c.stored;
    EXPECT_TRUE(log.Contains(plat::LogLevel::Error, "TutorialProgressName holds " + std::to_string(c.stored)));
    // The correction stays in memory: with 99 stored, the step is 7 while the key still holds 99.
    EXPECT_EQ(LocalSave::GetInt("TutorialProgressName", -1), c.stored) << "the save is not rewritten on reading";
  }
}

}  // namespace
