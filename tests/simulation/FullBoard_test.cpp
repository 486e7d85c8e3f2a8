// Every full board of the shipped scenes has a way on: a merge of three, a merge of a pair, or
// steps by time. Played from each one to the end of its treatment.
#include <gtest/gtest.h>

#include <functional>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "frame/tables/RefDataMgr.h"
#include "frame/tables/RefScene.h"
#include "platform/resources/Resources.h"
#include "support/SimFixture.h"

namespace {

class FullBoardTest : public SimFixture {
 protected:
  void SetUp() override { BootSimulation(); }
  static NeedleMgr& N() { return NeedleMgr::Instance(); }
  static BattleMgr& B() { return BattleMgr::Instance(); }

  // Every multiset of `size` levels from 1 to 9, as a non-decreasing list.
  static void ForEachBoard(int size, const std::function<void(const std::vector<int>&)>& visit) {
    std::vector<int> levels(static_cast<std::size_t>(size));
    const std::function<void(std::size_t, int)> fill = [&](std::size_t at, int from) {
      if (at == levels.size()) {
        visit(levels);
        return;
      }
      for (int level = from; level <= NeedleMgr::MaxNeedleLevel; ++level) {
        levels[at] = level;
        fill(at + 1, level);
      }
    };
    fill(0, 1);
  }

  // What a treatment on this board sees, played by the first purchase that gives a step (all
  // free: money only decides when, not whether) or by the clock when none can.
  struct Played {
    int steps = 0;
    int stepsByTime = 0;
    bool stuck = false;
  };
  Played PlayTreatment(const std::vector<int>& levels) {
    int slot = 1;
    for (int level : levels) {
      NeedleInfo& s = Slot(slot++);
      s.SetLevel(level);
      s.isGetMoney = true;
    }
    N().RefData();
    B().battleState = BattleState::Treat;  // without the re-announcing: the needles are in
    B().currentTreatTime = 0;
    Played played;
    while (B().battleState == BattleState::Treat && played.steps < 40) {
      const float before = B().currentTreatTime;
      bus.Clear();
      if (!N().GetMergeNeedle().empty()) {
        N().MergeNeedle(true);
        if (bus.Count(SendType::MergeNeedle) == 1)
          PayloadAt<std::function<void()>>(bus.Last(SendType::MergeNeedle), 1)();
      } else if (NeedleInfo* empty = N().GetLockNeedle()) {
        N().AddNeedle(true);
        empty->isGetMoney = true;  // what the views do when the hand has put it in
        B().TreatController();
      } else if (N().IsFullHouse()) {
        for (int frame = 0; frame < 8; ++frame) Frame(NeedleMgr::GetMoneyCd / 8);  // one income tick
        ++played.stepsByTime;
      }
      if (B().battleState == BattleState::Treat && B().currentTreatTime == before) {
        played.stuck = true;
        break;
      }
      ++played.steps;
    }
    return played;
  }
};

TEST_F(FullBoardTest, EveryFullBoardOfTheShippedScenesEndsItsTreatment) {
  plat::Resources::SetRoot(CLINIC_ASSETS_DIR);
  RefScene::cacheMap.clear();
  RefDataMgr::LoadGeneric(RefScene::cacheMap);
  ASSERT_FALSE(RefScene::cacheMap.empty());
  B().battleInfoDic.clear();  // rebuilt from the shipped rows
  plat::Log::SetLevel(plat::LogLevel::Warning);  // not a line per treatment, but any fault still shows
  std::set<int> slotCounts;
  for (const auto& [id, row] : RefScene::cacheMap) slotCounts.insert(row.NeeleMaxCount);
  // The scene of each slot count, so its boards are played on its own slots.
  for (int count : slotCounts) {
    SCOPED_TRACE(testing::Message() << count << " slots");
    for (const auto& [id, row] : RefScene::cacheMap)
      if (row.NeeleMaxCount == count) {
        B().SetSceneId(id);
        break;
      }
    N().InitNeedleInfo();
    ASSERT_EQ(static_cast<int>(N().currentNeedleInfoDic.size()), count);
    long boards = 0, fullHouses = 0;
    int mostStepsByTime = 0;
    ForEachBoard(count, [&](const std::vector<int>& levels) {
      ++boards;
      const Played played = PlayTreatment(levels);
      fullHouses += played.stepsByTime > 0;
      mostStepsByTime = std::max(mostStepsByTime, played.stepsByTime);
      if (played.stuck || played.steps != 20) {
        std::string board;
        for (int level : levels) board += std::to_string(level) + " ";
        FAIL() << "board " << board << (played.stuck ? "has no step" : "took " + std::to_string(played.steps) + " steps");
      }
    });
    EXPECT_GT(boards, 0);
    // Only boards with no pair below the top need the clock, and those need it all the way.
    EXPECT_GT(fullHouses, 0);
    EXPECT_EQ(mostStepsByTime, 20);
    RecordProperty("boards_" + std::to_string(count), std::to_string(boards));
  }
}

}  // namespace
