// What the HUD and the income do many times a second, in a steady treatment, allocates nothing.
#include <gtest/gtest.h>

#include <vector>

#include "support/HeapCounter.h"
#include "support/SimFixture.h"

namespace {

class SteadyAllocations : public SimFixture {
 protected:
  void SetUp() override { BootSimulation(); }
  static NeedleMgr& N() { return NeedleMgr::Instance(); }
};

// The HUD asks on every money change, so asking must cost no allocation.
TEST_F(SteadyAllocations, AskingForAMergeAllocatesNothing) {
  const std::vector<std::vector<int>> boards = {
      {3, 3, 3, 1, 2, 0, 0, 0, 0, 0, 0, 0},   // three alike
      {7, 5, 5, 3, 7, 3, 6, 2, 2, 1, 6, 1},   // a pair
      {9, 1, 9, 2, 3, 9, 4, 5, 6, 9, 7, 8},   // a full house
      {1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};  // nothing
  for (const auto& levels : boards) {
    for (std::size_t i = 0; i < levels.size(); ++i) {
      NeedleInfo& s = Slot(static_cast<int>(i) + 1);
      s.SetLevel(levels[i]);
      s.isGetMoney = levels[i] > 0;
    }
    const heap_counter::Since since;
    std::size_t offered = N().GetMergeNeedle().size();
    offered += N().GetLockNeedle() != nullptr;
    offered += N().IsFullHouse();
    EXPECT_EQ(since.allocations(), 0) << "board starting " << levels[0] << ", " << offered;
  }
}

// Each earning needle pays at every tick, and each payment writes the scene's money through.
TEST_F(SteadyAllocations, AnIncomeTickAllocatesNothing) {
  for (int slot = 1; slot <= SimScenes::kScene1Slots; ++slot) Slot(slot).SetLevel(1 + slot % 5);
  N().RefData();
  StartTreat();
  PlaceNeedles();
  const auto tick = [] {
    for (int frame = 0; frame < 8; ++frame) Frame(NeedleMgr::GetMoneyCd / 8);
  };
  tick();  // with flying texts, whose messages carry values
  bus.Clear();  // keeps the recorder's room
  const double before = Money();
  const heap_counter::Since since;
  tick();
  const long long made = since.allocations();
  ASSERT_GT(Money(), before) << "the tick paid";
  EXPECT_EQ(made, 0);
}

}  // namespace
