/*
 * Checks the slots of needles: their levels and pay, buying, granting, merging, income over time
 * and the treatment steps that come of it. A slot holds a level, 0 meaning empty, and isGetMoney,
 * which is true once the needle is in place and earning. Merging happens in two parts: the manager
 * takes the price and sends the slots with a completion function, and the views call that function
 * when their animation ends. Income depends on frames spent in Treat, so tests set up slots, start
 * the treatment, place the needles and then run frames of a chosen length. Levels, counts and
 * prices are kept per scene.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "frame/save/LocalSave.h"
#include "simulation/AdMgr.h"
#include "support/SimFixture.h"

namespace {

// One slot as a test wants it. A level with earning false is a needle still on its way in: it
// fills the slot but neither pays nor merges.
struct SlotSetup {
  int level;
  bool earning;
};

class NeedleMgrTest : public SimFixture {
 protected:
  void SetUp() override { BootSimulation(); }
  static NeedleMgr& N() { return NeedleMgr::Instance(); }

  // Slot i + 1 gets setup[i]; the rest stay as they are.
  static void SetSlots(const std::vector<SlotSetup>& setup) {
    for (std::size_t i = 0; i < setup.size(); ++i) {
      NeedleInfo& s = Slot(static_cast<int>(i) + 1);
      // SetLevel also saves the level and works out the pay. The manager's count and speed are
      // brought up to date by the RefData after the loop.
      s.SetLevel(setup[i].level);
      s.isGetMoney = setup[i].earning;
    }
    N().RefData();
  }
  static std::vector<int> Indices(std::span<NeedleInfo* const> list) {
    std::vector<int> out;
    for (const NeedleInfo* n : list) out.push_back(n->index);
    return out;
  }
  // Starts a merge and hands back what the needle views would get.
  std::pair<std::vector<NeedleInfo*>, std::function<void()>> StartMerge(bool isfree) {
    bus.Clear();
    N().MergeNeedle(isfree);
    // A refused merge sends nothing, so the caller gets an empty list and an empty function and
    // has to test the function before calling it.
    if (bus.Count(SendType::MergeNeedle) != 1) return {};
    const Payload p = bus.Last(SendType::MergeNeedle);
    std::vector<NeedleInfo*> list;
    // Plain pointers without ownership, good for comparing with the slots while these exist.
    for (const auto& n : PayloadAt<std::vector<std::shared_ptr<NeedleInfo>>>(p, 0)) list.push_back(n.get());
    return {list, PayloadAt<std::function<void()>>(p, 1)};
  }
  // Frames of `step` seconds until `seconds` have passed.
  static void Run(float seconds, float step, float speed = 1) {
    // The number of frames comes from adding floats, so it is exact for steps such as 0.25, where
    // 2 seconds make 8 frames. A step of 1/60 could end up a frame off.
    for (float t = 0; t < seconds; t += step) Frame(step, speed);
  }
};

TEST_F(NeedleMgrTest, GainLadderShiftsByOneLevelPerScene) {
  // Ten values for nine levels, because scene 2 starts one place further up. Level 4 pays 100 in
  // scene 1 and 500 in scene 2, and level 9 in scene 2 needs the tenth value.
  const double ladder[] = {1, 5, 20, 100, 500, 2000, 10000, 50000, 200000, 1000000};
  for (int lv = 1; lv <= 10; ++lv) EXPECT_EQ(NeedleInfo::CountGain(lv), ladder[lv - 1]) << lv;
  EXPECT_EQ(NeedleInfo::CountGain(0), 1);
  for (int scene : {1, 2})
    for (int level = 1; level <= 9; ++level) {
      // The save is written first, since the constructor reads the level from the key made of
      // scene and slot.
      LocalSave::SetInt("SaveNeedleLevelName_" + std::to_string(scene) + "_4", level);
      const NeedleInfo info(scene, 4);
      EXPECT_EQ(info.Level(), level);
      EXPECT_EQ(info.getMoney, ladder[level + scene - 2]) << "scene " << scene << " level " << level;
      EXPECT_FALSE(info.isGetMoney);
    }
  NeedleInfo slot(1, 2);
  slot.SetLevel(6);
  EXPECT_EQ(slot.getMoney, 2000);
  EXPECT_EQ(LocalSave::GetInt("SaveNeedleLevelName_1_2", -1), 6);
  LocalSave::SetInt("SaveNeedleLevelName_2_2", 3);
  // RefData moves the same slot to another scene: it reads level 3 from scene 2's key and pays
  // 100, where scene 1 would pay 20.
  slot.RefData(2);
  EXPECT_EQ(slot.Level(), 3);
  EXPECT_EQ(slot.getMoney, 100);
}

TEST_F(NeedleMgrTest, StoredLevelsOffTheLadderAreEmptySlotsWithAnError) {
  LocalSave::SetInt("SaveNeedleLevelName_1_3", 57);
  LocalSave::SetInt("SaveNeedleLevelName_1_5", -2);
  // Reads the slots from the save again. A bad level counts as 0, so it cannot reach the pay
  // ladder or the count.
  N().InitNeedleInfo();
  EXPECT_TRUE(log.Contains(plat::LogLevel::Error, "SaveNeedleLevelName_1_3 holds level 57"));
  EXPECT_TRUE(log.Contains(plat::LogLevel::Error, "SaveNeedleLevelName_1_5 holds level -2"));
  EXPECT_EQ(Slot(3).Level(), 0);
  EXPECT_EQ(Slot(5).Level(), 0);
  EXPECT_EQ(N().currentNeedleCount, 0);
}

TEST_F(NeedleMgrTest, IncomeSpeedCountsFilledSlotsAndUpgrades) {
  // Four of five slots are filled, which gives a speed of 2. Needles not yet in place count here,
  // though they earn nothing.
  SetSlots({{1, true}, {9, false}, {0, false}, {4, true}, {2, false}});
  EXPECT_EQ(N().currentNeedleCount, 4);
  EXPECT_EQ(N().currentNeedleSpeed, 2) << "without upgrades: half the filled slots, whatever their levels";
  SetSlots({{1, true}, {2, true}, {0, false}, {0, false}, {0, false}});
  // No RefData follows, so the upgrade itself has to bring the speed up to date. The 1 and the 5
  // in the sum are the pay of levels 1 and 2.
  Record().UpgradeUpgradeIcome(true);
  EXPECT_EQ(N().currentNeedleSpeed, 4) << "(1 + 1) + (1 + 5), over 2";
}

TEST_F(NeedleMgrTest, AddingFillsTheFirstEmptySlotAndPaysTheRisingPrice) {
  EXPECT_EQ(N().GetLockNeedle(), &Slot(1));
  // The first needle costs nothing: a paid purchase succeeds with no money at all, and the price
  // then goes to 5 and on to 10.
  N().AddNeedle(false);
  EXPECT_EQ(Slot(1).Level(), 1);
  EXPECT_EQ(Money(), 0);
  EXPECT_EQ(Record().addNeedleMoney, 5);
  const Payload first = bus.Last(SendType::AddNeedle);
  EXPECT_EQ(PayloadAt<std::shared_ptr<NeedleInfo>>(first, 0).get(), &Slot(1));
  // True marks a needle that is new. Needles announced again at the start of a treatment carry
  // false.
  EXPECT_TRUE(PayloadAt<bool>(first, 1));

  SetMoney(7);
  bus.Clear();
  N().AddNeedle(false);
  EXPECT_EQ(Slot(2).Level(), 1);
  EXPECT_EQ(Money(), 2);
  EXPECT_EQ(LocalSave::GetInt("SaveNeedleLevelName_1_2", -1), 1);
  EXPECT_EQ(Record().AddNeedleCount(), 2);
  EXPECT_EQ(N().currentNeedleCount, 2);
  EXPECT_EQ(N().currentNeedleSpeed, 1);
  // The money has changed before the needle is announced, so a listener to AddNeedle already reads
  // the reduced sum.
  EXPECT_EQ(bus.Types(), (std::vector<SendType>{SendType::MoneyChange, SendType::AddNeedle}));

  // Short of the price of 10: nothing changes and nothing is sent.
  bus.Clear();
  N().AddNeedle(false);
  EXPECT_TRUE(bus.Records().empty());
  EXPECT_EQ(Slot(3).Level(), 0);
  EXPECT_EQ(Record().AddNeedleCount(), 2);
  EXPECT_EQ(Money(), 2);
}

TEST_F(NeedleMgrTest, AFullSceneTakesNoMoreNeedles) {
  for (int i = 0; i < SimScenes::kScene1Slots; ++i) N().AddNeedle(true);
  EXPECT_EQ(N().GetLockNeedle(), nullptr);
  const int adds = Record().AddNeedleCount();
  bus.Clear();
  // Neither a free purchase nor a grant gets past a full board, and neither raises the count that
  // drives the price.
  N().AddNeedle(true);
  N().DesignateAddNeedle(4);
  EXPECT_TRUE(bus.Records().empty());
  EXPECT_EQ(Record().AddNeedleCount(), adds);
}

// A level off the ladder would be saved and announced, then dropped as damage at the next start.
TEST_F(NeedleMgrTest, AGrantedNeedleMustHaveALevelOfTheLadder) {
  // Takes the values just outside 1 to 9 and the extremes of int. 0 would mean an empty slot, so
  // it cannot be granted either.
  for (int level : {0, -1, 10, INT_MAX, INT_MIN}) {
    SCOPED_TRACE(level);
    bus.Clear();
    log.Clear();
    N().DesignateAddNeedle(level);
    EXPECT_TRUE(bus.Records().empty());
    EXPECT_EQ(Slot(1).Level(), 0);
    EXPECT_FALSE(LocalSave::HasKey("SaveNeedleLevelName_1_1"));
    EXPECT_EQ(Record().AddNeedleCount(), 0);
    EXPECT_EQ(Record().MaxNeedleLevel(), 0);
    EXPECT_EQ(log.Count(plat::LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(plat::LogLevel::Error, std::to_string(level)));
  }
  // Both ends of the range are accepted, and a grant raises the same count as a purchase.
  N().DesignateAddNeedle(1);
  N().DesignateAddNeedle(9);
  EXPECT_EQ(Slot(1).Level(), 1);
  EXPECT_EQ(Slot(2).Level(), 9);
  EXPECT_EQ(Record().AddNeedleCount(), 2);
}

// One board with the merge expected from it. Slot numbers start at 1, and the first slot taken is
// the one that keeps the raised needle.
struct MergeCase {
  const char* name;
  std::vector<SlotSetup> slots;
  std::vector<int> taken;      // empty: no merge offered
  std::vector<int> levelsAfter;  // slots 1 .. slots.size() after completion
};

TEST_F(NeedleMgrTest, MergeTakesTheHighestLevelWithThreePlacedNeedlesInTheLowestSlots) {
  // In the first case level 3 has three needles and level 2 has four. The higher level wins, slot
  // 1 rises to 4, and slots 3 and 6 become empty. Level 9 is the top and stays out of merges,
  // however many there are.
  const MergeCase cases[] = {
      {"level 3 before level 2",
       {{3, true}, {2, true}, {3, true}, {2, true}, {2, true}, {3, true}, {2, true}},
       {1, 3, 6},
       {4, 2, 0, 2, 2, 0, 2}},
      {"a fourth needle stays",
       {{0, false}, {2, true}, {0, false}, {2, true}, {2, true}, {0, false}, {2, true}},
       {2, 4, 5},
       {0, 3, 0, 0, 0, 0, 2}},
      {"level 9 never merges", {{9, true}, {9, true}, {9, true}}, {}, {9, 9, 9}},
      {"level 8 becomes 9", {{9, true}, {8, true}, {8, true}, {8, true}}, {2, 3, 4}, {9, 9, 0, 0}},
      {"a needle still being placed", {{2, true}, {2, false}, {2, true}}, {}, {2, 2, 2}},
      {"placed ones of a lower level win over unplaced higher ones",
       {{3, true}, {3, true}, {3, false}, {1, true}, {1, true}, {1, true}},
       {4, 5, 6},
       {3, 3, 3, 2, 0, 0}},
      {"empty scene", {}, {}, {}},
  };
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // SetSlots touches as many slots as a case lists, so needles left from the case before would
    // otherwise join in.
    for (auto& [slot, info] : N().currentNeedleInfoDic) info->SetLevel(0);
    SetSlots(c.slots);
    EXPECT_EQ(Indices(N().GetMergeNeedle()), c.taken);
    // A free merge keeps the price out of it, leaving the choice of slots as the thing tested.
    auto [list, complete] = StartMerge(true);
    EXPECT_EQ(Indices(list), c.taken);
    if (complete) complete();
    std::vector<int> levels = SlotLevels();
    levels.resize(c.slots.size());
    EXPECT_EQ(levels, c.levelsAfter);
  }
}

// Placed needles of the given levels in slots 1, 2, ...; the rest of the board empty.
std::vector<SlotSetup> Placed(const std::vector<int>& levels) {
  std::vector<SlotSetup> out;
  for (int level : levels) out.push_back({level, level > 0});
  return out;
}

TEST_F(NeedleMgrTest, AFullBoardWithoutThreeAlikeMergesItsLowestPair) {
  // The boards below fill exactly 12 slots. With another slot count they would no longer be full,
  // and the rule for pairs would not apply. Setting all slots also makes clearing between cases
  // unnecessary.
  static_assert(SimScenes::kScene1Slots == 12);
  std::vector<SlotSetup> lowestUnplaced = Placed({7, 5, 5, 3, 7, 3, 6, 2, 2, 1, 6, 1});
  // Index 9 is slot 10, one of the two level 1 needles. With it not yet in place the choice moves
  // on to the level 2 pair in slots 8 and 9.
  lowestUnplaced[9].earning = false;
  std::vector<SlotSetup> tripleUnplaced = Placed({4, 4, 4, 1, 1, 2, 3, 5, 6, 7, 8, 9});
  // Index 2 is slot 3, the third needle of level 4. The level 1 pair is ready, yet no merge is
  // offered, because spending it would get ahead of the better merge about to come.
  tripleUnplaced[2].earning = false;
  // Threes are taken from the highest level down, pairs from the lowest up. In the first case the
  // 1s in slots 10 and 12 go before the 2s, 3s, 5s, 6s and 7s: slot 10 becomes 2 and slot 12
  // empties. A pair needs a full board, so the single empty slot in the last case is enough to
  // stop all five pairs.
  const MergeCase cases[] = {
      {"the lowest pair, its lowest slots",
       Placed({7, 5, 5, 3, 7, 3, 6, 2, 2, 1, 6, 1}),
       {10, 12},
       {7, 5, 5, 3, 7, 3, 6, 2, 2, 2, 6, 0}},
      {"a pair still being placed gives way to the next one", lowestUnplaced, {8, 9}, {7, 5, 5, 3, 7, 3, 6, 3, 0, 1, 6, 1}},
      {"three alike win over a lower pair",
       Placed({1, 1, 2, 2, 3, 3, 3, 4, 5, 6, 7, 8}),
       {5, 6, 7},
       {1, 1, 2, 2, 4, 0, 0, 4, 5, 6, 7, 8}},
      {"three alike still being placed: no pair meanwhile", tripleUnplaced, {}, {4, 4, 4, 1, 1, 2, 3, 5, 6, 7, 8, 9}},
      {"a pair of the top level never merges",
       Placed({9, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9}),
       {},
       {9, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9}},
      {"a pair of level 8 becomes a 9",
       Placed({8, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 8}),
       {1, 12},
       {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 0}},
      {"with an empty slot a pair waits for a third", Placed({1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 0}), {}, {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 0}},
  };
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetSlots(c.slots);
    EXPECT_EQ(Indices(N().GetMergeNeedle()), c.taken);
    auto [list, complete] = StartMerge(true);
    EXPECT_EQ(Indices(list), c.taken);
    if (complete) complete();
    EXPECT_EQ(SlotLevels(), c.levelsAfter);
  }
}

// Everything a merge of three does, with two: the price, the pause in earning, one step, one
// completion.
TEST_F(NeedleMgrTest, APairMergeIsPaidAndCompletedLikeAnyMerge) {
  // The two 1s in slots 2 and 12 are the only needles that can merge; the three 9s are at the top
  // already.
  SetSlots(Placed({3, 1, 2, 4, 5, 6, 7, 8, 9, 9, 9, 1}));
  StartTreat();
  PlaceNeedles();
  SetMoney(1000);
  Record().UpdataMergeNeedleCount();  // the next merge costs 300
  auto [list, complete] = StartMerge(false);
  ASSERT_EQ(Indices(list), (std::vector<int>{2, 12}));
  EXPECT_EQ(Money(), 700);
  EXPECT_EQ(Record().MergeNeedleCount(), 2);
  EXPECT_FALSE(Slot(2).isGetMoney);
  EXPECT_FALSE(Slot(12).isGetMoney);
  // Starting a merge clears isGetMoney, and the search skips needles without it. The same flag
  // thus stops the pay and prevents a second merge of the same slots.
  EXPECT_TRUE(N().GetMergeNeedle().empty()) << "merging needles cannot be chosen again";
  bus.Clear();
  std::function<void()> copy = complete;
  complete();
  log.Clear();
  copy();
  EXPECT_EQ(log.Count(plat::LogLevel::Warning), 1) << "a second completion is ignored";
  EXPECT_EQ(Slot(2).Level(), 2);
  EXPECT_TRUE(Slot(2).isGetMoney);
  EXPECT_EQ(Slot(12).Level(), 0);
  EXPECT_EQ(N().currentNeedleCount, 11);
  // One step is 9 of the 180 that make up a treatment. The ignored second call added nothing to
  // it.
  EXPECT_EQ(BattleMgr::Instance().currentTreatTime, 9) << "one step";
  EXPECT_EQ(bus.Count(SendType::UpdataNeedleCount), 1);
  EXPECT_EQ(N().GetLockNeedle(), &Slot(12));
}

// With no empty slot and no pair below the top, nothing a player buys moves the treatment on:
// the income ticks do, one step each, and twenty of them end it.
TEST_F(NeedleMgrTest, EveryIncomeTickOfAFullHouseIsAStep) {
  struct Case {
    const char* name;
    std::vector<int> levels;
    bool fullHouse;
  };
  // A full house needs all slots filled and no two alike below level 9. Two 7s or one empty slot
  // are enough to break it, since a merge or a purchase is then still possible.
  const Case cases[] = {
      {"the end game: four at the top and one of each below", {9, 1, 9, 2, 3, 9, 4, 5, 6, 9, 7, 8}, true},
      {"all at the top", std::vector<int>(12, 9), true},
      {"a pair to merge", {9, 1, 9, 2, 3, 9, 4, 5, 6, 9, 7, 7}, false},
      {"an empty slot", {9, 1, 9, 2, 3, 9, 4, 5, 6, 9, 7, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetSlots(Placed(c.levels));
    EXPECT_EQ(N().IsFullHouse(), c.fullHouse);
    StartTreat();
    PlaceNeedles();
    // The case before may have left progress behind, and the sums below count from zero.
    BattleMgr::Instance().currentTreatTime = 0;
    // 19 ticks of two seconds, in 152 frames, bring a full house to 171. The other boards earn as
    // well, but their treatment stands at 0.
    Run(2.0f * 19, 0.25f);
    EXPECT_EQ(BattleMgr::Instance().currentTreatTime, c.fullHouse ? 9 * 19 : 0);
    // The twentieth tick reaches 180 and ends the treatment for a full house. The others are still
    // in Treat after 40 seconds.
    Run(2.0f, 0.25f);
    EXPECT_EQ(BattleMgr::Instance().battleState, c.fullHouse ? BattleState::GoDownBed : BattleState::Treat);
  }
  // Not earning yet is no reason: needles still going in are judged by their levels.
  SetSlots(Placed({1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9}));
  // Slot 2 is one of the two 1s. The search for a merge looks at isGetMoney and finds nothing,
  // while IsFullHouse goes by levels and still sees the pair.
  Slot(2).isGetMoney = false;
  EXPECT_TRUE(N().GetMergeNeedle().empty());
  EXPECT_FALSE(N().IsFullHouse()) << "the pair merges once it is in";
}

TEST_F(NeedleMgrTest, AMergeHoldsItsNeedlesUntilTheViewsComplete) {
  SetSlots({{2, true}, {2, true}, {2, true}, {1, true}});
  StartTreat();
  PlaceNeedles();
  SetMoney(1000);
  Record().UpdataMergeNeedleCount();  // the next merge costs 300
  auto [list, complete] = StartMerge(false);
  ASSERT_EQ(Indices(list), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Money(), 700);
  EXPECT_EQ(Record().MergeNeedleCount(), 2);
  // The price rises by 300 with a merge: 300 after the first, 600 after the second.
  EXPECT_EQ(Record().mergeNeedleMoney, 600);
  for (NeedleInfo* n : list) {
    EXPECT_EQ(n->Level(), 2) << "levels hold until the animation ends";
    EXPECT_FALSE(n->isGetMoney) << "no income while merging";
  }
  EXPECT_TRUE(N().GetMergeNeedle().empty()) << "merging needles cannot be chosen again";

  bus.Clear();
  complete();
  EXPECT_EQ(SlotLevels()[0], 3);
  EXPECT_EQ(SlotLevels()[1], 0);
  EXPECT_EQ(SlotLevels()[2], 0);
  EXPECT_TRUE(Slot(1).isGetMoney);
  EXPECT_FALSE(Slot(2).isGetMoney);
  EXPECT_EQ(LocalSave::GetInt("SaveNeedleLevelName_1_1", -1), 3);
  EXPECT_EQ(LocalSave::GetInt("SaveNeedleLevelName_1_3", -1), 0);
  // Four needles become two: the new level 3 in slot 1 and the level 1 in slot 4, which took no
  // part.
  EXPECT_EQ(N().currentNeedleCount, 2);
  EXPECT_EQ(Record().MaxNeedleLevel(), 3);
  // Two separate maxima rise here, the scene's own in its record and the manager's across all
  // scenes.
  EXPECT_EQ(N().maxNeedleLevel, 3);
  // One treatment step, then the count refresh.
  EXPECT_EQ(bus.Types({SendType::UpdataTreatProgress, SendType::UpdataNeedleCount}),
            (std::vector<SendType>{SendType::UpdataTreatProgress, SendType::UpdataNeedleCount}));
  EXPECT_EQ(BattleMgr::Instance().currentTreatTime, 9);
}

// A view that calls the completion twice (a replayed animation callback) must not raise the kept
// needle again and empty the two slots refilled meanwhile.
TEST_F(NeedleMgrTest, AMergeCompletesOnceAndASecondCallIsLoggedAndIgnored) {
  SetSlots({{2, true}, {2, true}, {2, true}});
  StartTreat();
  auto [list, complete] = StartMerge(true);
  ASSERT_TRUE(complete);
  std::function<void()> copy = complete;  // views may keep copies: they share the one completion
  complete();
  ASSERT_EQ(SlotLevels()[0], 3);
  // The refills land in slots 2 and 3, the very slots the merge emptied. A completion that ran
  // again would wipe them out.
  N().AddNeedle(true);
  N().AddNeedle(true);
  const auto firstThree = [] {
    std::vector<int> levels = SlotLevels();
    levels.resize(3);
    return levels;
  };
  ASSERT_EQ(firstThree(), (std::vector<int>{3, 1, 1}));
  // Read after the refills, so that the later comparison covers nothing but the extra completions.
  const float progress = BattleMgr::Instance().currentTreatTime;

  bus.Clear();
  log.Clear();
  copy();
  EXPECT_EQ(firstThree(), (std::vector<int>{3, 1, 1})) << "not 4, 0, 0";
  complete();
  EXPECT_EQ(firstThree(), (std::vector<int>{3, 1, 1}));
  EXPECT_EQ(LocalSave::GetInt("SaveNeedleLevelName_1_2", -1), 1);
  EXPECT_EQ(N().currentNeedleCount, 3);
  EXPECT_EQ(BattleMgr::Instance().currentTreatTime, progress) << "no second treatment step";
  EXPECT_TRUE(bus.Records().empty());
  // One warning for the copy and one for the original, since both share a completion already used
  // up.
  EXPECT_EQ(log.Count(plat::LogLevel::Warning), 2);
}

TEST_F(NeedleMgrTest, ARefusedMergeChangesNothing) {
  SetSlots({{1, true}, {1, true}, {1, true}});
  Record().UpdataMergeNeedleCount();
  // One short of the 300 that the second merge costs.
  SetMoney(299);
  // Tries a paid merge and checks that no message, price, count or pause in earning came of it. A
  // refusal halfway through, with the money already gone, would be caught here.
  const auto refuse = [&](const char* why) {
    bus.Clear();
    N().MergeNeedle(false);
    EXPECT_TRUE(bus.Records().empty()) << why;
    EXPECT_EQ(Money(), 299) << why;
    EXPECT_EQ(Record().MergeNeedleCount(), 1) << why;
    EXPECT_TRUE(Slot(1).isGetMoney) << why;
  };
  refuse("short of money");
  SetMoney(299);
  handBusy = true;
  refuse("hand busy");
  bus.Clear();
  // Money plays no part in a free merge, so the busy hand alone holds this one back.
  N().MergeNeedle(true);
  EXPECT_TRUE(bus.Records().empty()) << "a free merge also waits for the hand";
  handBusy = false;
  auto [list, complete] = StartMerge(true);
  EXPECT_EQ(list.size(), 3u);
  EXPECT_EQ(Money(), 299) << "a free merge takes nothing";
}

TEST_F(NeedleMgrTest, AMergeFinishingAfterASceneChangeCompletesOnItsOwnSlots) {
  SetSlots({{1, true}, {1, true}, {1, true}});
  auto [list, complete] = StartMerge(true);
  ASSERT_TRUE(complete);
  BattleMgr::Instance().ChangeBattle(2);
  // The manager already holds scene 2's slots, so the completion has to act on the slots it was
  // given. Looking them up by index would raise a needle in the wrong scene.
  complete();
  EXPECT_EQ(LocalSave::GetInt("SaveNeedleLevelName_1_1", -1), 2);
  EXPECT_EQ(LocalSave::GetInt("SaveNeedleLevelName_1_2", -1), 0);
  EXPECT_FALSE(LocalSave::HasKey("SaveNeedleLevelName_2_1"));
  EXPECT_EQ(N().currentNeedleCount, 0);
  // The level was reached in scene 1, so scene 1's top level rises, not the current scene's.
  EXPECT_EQ(BattleMgr::Instance().battleInfoDic.at(1).MaxNeedleLevel(), 2);
  EXPECT_EQ(LocalSave::GetInt("SaveCurrentBattleMaxLevel_1", -1), 2);
  EXPECT_EQ(Record().MaxNeedleLevel(), 0);
  EXPECT_FALSE(LocalSave::HasKey("SaveCurrentBattleMaxLevel_2"));
}

TEST_F(NeedleMgrTest, IncomeAtSpeedOneTicksEveryTwoSecondsWithTextsOnEveryOtherTick) {
  SetSlots({{1, true}, {2, true}});
  // The scene's top level decides the size of the flying texts, so it is set to the best needle on
  // the board.
  Record().ChangerNewNeedleLevel(2);
  StartTreat();
  PlaceNeedles();
  bus.Clear();
  std::vector<int> moneyAt, textsAt;
  for (int frame = 1; frame <= 56; ++frame) {  // 14 s at 4 frames a second
    const int money = bus.Count(SendType::MoneyChange);
    const int texts = bus.Count(SendType::ShowFlyMoney);
    Frame(0.25f);
    if (bus.Count(SendType::MoneyChange) != money) moneyAt.push_back(frame);
    if (bus.Count(SendType::ShowFlyMoney) != texts) textsAt.push_back(frame);
  }
  EXPECT_EQ(moneyAt, (std::vector<int>{8, 16, 24, 32, 40, 48, 56}));
  // A text starts a pause of 3 seconds. After the tick at 2 s it lasts until 5 s, so the tick at 4
  // s shows none and the one at 6 s does, which is frame 24.
  EXPECT_EQ(textsAt, (std::vector<int>{8, 24, 40, 56}));
  EXPECT_EQ(bus.Count(SendType::MoneyChange), 14) << "one change per earning needle per tick";
  EXPECT_EQ(Money(), 7 * (1 + 5));
  // The second text of the first tick, from slot 2. Its needle is at the scene's top level and
  // gets the largest scale.
  const Payload text = bus.Payloads(SendType::ShowFlyMoney)[1];
  EXPECT_EQ(PayloadAt<int>(text, 0), 2);
  EXPECT_EQ(PayloadAt<double>(text, 1), 5);
  EXPECT_EQ(PayloadAt<float>(text, 2), 0.0005f);
}

TEST_F(NeedleMgrTest, IncomeAtSpeedThreeTicksEveryTwoThirdsOfASecond) {
  SetSlots({{1, true}});
  StartTreat();
  PlaceNeedles();
  bus.Clear();
  std::vector<int> moneyAt;
  for (int frame = 1; frame <= 12; ++frame) {  // 4 s of frames of 1/3 s
    const int before = bus.Count(SendType::MoneyChange);
    // At speed 3 a frame of 1/3 s counts as one second, so two frames fill the interval of two.
    Frame(1.0f / 3.0f, 3);
    if (bus.Count(SendType::MoneyChange) != before) moneyAt.push_back(frame);
  }
  EXPECT_EQ(moneyAt, (std::vector<int>{2, 4, 6, 8, 10, 12}));
  // The flying-text pause of 3 s also runs three times as fast: every other tick still.
  EXPECT_EQ(bus.Count(SendType::ShowFlyMoney), 3);
}

// Frame-exact: a tick every 2 s of scaled time, not a frame late from summing float steps.
TEST_F(NeedleMgrTest, IncomeTicksOnTheFrameTwoSecondsOfScaledTimeAreUp) {
  struct Case {
    int fps;
    float speed;
    int framesPerTick;
  };
  // Two seconds at 60 frames are 120 frames, and at triple speed a third of that, 40. None of
  // these frame lengths is exact in binary, so a plain sum could stop just below 2 and pay one
  // frame late.
  const Case cases[] = {{60, 1, 120}, {60, 3, 40}, {30, 1, 60}, {30, 3, 20}};
  SetSlots({{1, true}});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fps << " fps, speed " << c.speed);
    StartTreat();  // the interval starts anew
    PlaceNeedles();
    std::vector<int> ticks, expected;
    // Five intervals in a row, because a small error may not show at the first tick but add up by
    // a later one.
    for (int frame = 1; frame <= 5 * c.framesPerTick; ++frame) {
      const double before = Money();
      Frame(1.0f / static_cast<float>(c.fps), c.speed);
      if (Money() != before) ticks.push_back(frame);
      if (frame % c.framesPerTick == 0) expected.push_back(frame);
    }
    EXPECT_EQ(ticks, expected);
  }
}

// The boot's frame tick: the speed is decided before the ad timers run, so the boost's last frame
// still runs at triple speed. 180 s at 60 fps are 10,800 frames, a tick every 40.
TEST_F(NeedleMgrTest, ARewardedBoostAtSixtyFramesASecondPays270Ticks) {
  SetSlots({{1, true}});
  StartTreat();
  PlaceNeedles();
  AdMgr& ads = AdMgr::Instance();
  ads.StartDoubleSpeed();
  int frames = 0, ticks = 0;
  // The limit of 20000 frames ends the loop even if the boost never runs out; the frame count
  // below then fails.
  while (ads.IsDoubleSpeed() && frames < 20000) {
    plat::Time::BeginFrame(1.0f / 60);
    // The loop condition has already decided the speed for this frame. The boost may end in this
    // call, and the income after it still runs at 3.
    ads.Updata();
    const double before = Money();
    N().Updata(3);
    ticks += Money() != before;
    ++frames;
  }
  EXPECT_EQ(frames, 10800);
  // 10,800 frames at 40 per tick. Losing the last boosted frame would cost the final tick and give
  // 269.
  EXPECT_EQ(ticks, 270);
}

TEST_F(NeedleMgrTest, TextScaleFollowsTheScenesTopLevelAndUpgradesMultiplyThePay) {
  SetSlots({{5, true}, {4, true}, {3, true}, {1, true}, {6, false}});
  Record().ChangerNewNeedleLevel(5);
  // Two upgrades triple the pay: level 5 brings 1500 instead of 500, and the levels 4, 3 and 1
  // bring 300, 60 and 3, together 1863.
  Record().UpgradeUpgradeIcome(true);
  Record().UpgradeUpgradeIcome(true);
  StartTreat();
  // Placed one by one instead of with PlaceNeedles, which would put in slot 5 too.
  for (int i = 1; i <= 4; ++i) Slot(i).isGetMoney = true;
  bus.Clear();
  Run(2, 0.25f);
  std::vector<std::tuple<int, double, float>> texts;
  for (const Payload& p : bus.Payloads(SendType::ShowFlyMoney))
    texts.emplace_back(PayloadAt<int>(p, 0), PayloadAt<double>(p, 1), PayloadAt<float>(p, 2));
  const std::vector<std::tuple<int, double, float>> expected = {
      {1, 1500, 0.0005f}, {2, 300, 0.00033f}, {3, 60, 0.00025f}, {4, 3, 0.00025f}};
  EXPECT_EQ(texts, expected) << "slot 5 is not placed and pays nothing";
  EXPECT_EQ(Money(), 1863);
}

TEST_F(NeedleMgrTest, ALevelFourNeedleWithTwoUpgradesPaysByScene) {
  for (int scene : {1, 2}) {
    BattleMgr::Instance().ChangeBattle(scene);
    Record().UpgradeUpgradeIcome(true);
    Record().UpgradeUpgradeIcome(true);
    SetSlots({{4, true}});
    StartTreat();
    PlaceNeedles();
    SetMoney(0);
    Run(2, 0.25f);
    // Three times the ladder value for the scene: 100 in scene 1 makes 300, and 500 in scene 2
    // makes 1500.
    EXPECT_EQ(Money(), scene == 1 ? 300 : 1500) << scene;
    // Leaves Treat before the scene changes, so the next round starts its own treatment.
    BattleMgr::Instance().ChangeBattleState(BattleState::GoIdle);
  }
}

TEST_F(NeedleMgrTest, LeavingTreatStopsIncomeAtOnceAndTheNextTreatWaitsAFullInterval) {
  SetSlots({{1, true}, {1, true}});
  StartTreat();
  PlaceNeedles();
  // Stops half a second before the first tick. If this time were carried over, the next treatment
  // would pay after 0.5 s.
  Run(1.5f, 0.25f);
  BattleMgr::Instance().ChangeBattleState(BattleState::GoDownBed);
  // Cleared by the state change itself, with no frame in between.
  EXPECT_FALSE(Slot(1).isGetMoney);
  EXPECT_FALSE(Slot(2).isGetMoney);
  bus.Clear();
  Run(10, 0.25f);
  EXPECT_EQ(bus.Count(SendType::MoneyChange), 0);

  // Back in Treat the needles are announced again, slot order, as not new.
  StartTreat();
  std::vector<int> announced;
  for (const Payload& p : bus.Payloads(SendType::AddNeedle)) {
    announced.push_back(PayloadAt<std::shared_ptr<NeedleInfo>>(p, 0)->index);
    // False tells the views that the needle was there before, so it is put in again without
    // counting as a purchase.
    EXPECT_FALSE(PayloadAt<bool>(p, 1));
  }
  EXPECT_EQ(announced, (std::vector<int>{1, 2}));
  PlaceNeedles();
  bus.Clear();
  Run(1.75f, 0.25f);
  EXPECT_EQ(bus.Count(SendType::MoneyChange), 0) << "the interval restarted at the state change";
  // The eighth frame completes two full seconds, and both needles pay at once.
  Frame(0.25f);
  EXPECT_EQ(bus.Count(SendType::MoneyChange), 2);
}

TEST_F(NeedleMgrTest, NewLevelsOpenTheirWindowOncePerInstallation) {
  N().AddNeedle(true);
  EXPECT_TRUE(newNeedleWindows.empty()) << "level 1 opens no window";
  EXPECT_EQ(AnalyticsCount("NewNeedleLevel:1"), 1);
  // The first 2 opens a window and the second does not. Then 4 sets a new maximum, so the 3 that
  // follows lies below it and stays silent, in the windows and in the analytics.
  N().DesignateAddNeedle(2);
  N().DesignateAddNeedle(2);
  N().DesignateAddNeedle(4);
  N().DesignateAddNeedle(3);
  EXPECT_EQ(newNeedleWindows, (std::vector<int>{2, 4}));
  EXPECT_EQ(N().maxNeedleLevel, 4);
  // This key carries no scene number, unlike the scene's own top level, which is why a level seen
  // in one scene is not new in the next.
  EXPECT_EQ(LocalSave::GetInt("MaxNeedleLevel", -1), 4);
  EXPECT_EQ(AnalyticsCount("NewNeedleLevel:2"), 1);
  EXPECT_EQ(AnalyticsCount("NewNeedleLevel:3"), 0);

  // Scene 2 reaching level 2 raises only its own record.
  BattleMgr::Instance().ChangeBattle(2);
  N().DesignateAddNeedle(2);
  EXPECT_EQ(newNeedleWindows.size(), 2u);
  EXPECT_EQ(Record().MaxNeedleLevel(), 2);
  Restart();
  EXPECT_EQ(N().maxNeedleLevel, 4);
  // Level 4 is new to scene 2 but not to the installation, whose maximum came back from the save.
  N().DesignateAddNeedle(4);
  EXPECT_EQ(newNeedleWindows.size(), 2u);
}

TEST_F(NeedleMgrTest, RateWindowOpensOnceAlsoForGrantedNeedlesAndAcrossScenes) {
  for (int i = 0; i < 4; ++i) N().AddNeedle(true);
  EXPECT_EQ(rateWindows, 0);
  // The fifth needle opens the window, whether it was bought or granted.
  N().DesignateAddNeedle(1);
  EXPECT_EQ(rateWindows, 1);
  BattleMgr::Instance().ChangeBattle(2);
  // Scene 2 passes five needles of its own, and more follow after the restart. The window must not
  // return, so having shown it is remembered beyond the scene and the run.
  for (int i = 0; i < 6; ++i) N().AddNeedle(true);
  Restart();
  for (int i = 0; i < 6; ++i) N().AddNeedle(true);
  EXPECT_EQ(rateWindows, 1);
}

TEST_F(NeedleMgrTest, FlyingTextPauseRunsInEveryState) {
  SetSlots({{1, true}});
  StartTreat();
  PlaceNeedles();
  Run(2, 0.25f);
  EXPECT_FALSE(N().isShowFlyText);
  // The text of the first tick has just begun the pause. Its 3 seconds now pass outside Treat,
  // where no income runs.
  BattleMgr::Instance().ChangeBattleState(BattleState::GoDownBed);
  Run(3, 0.25f);
  EXPECT_TRUE(N().isShowFlyText);
  EXPECT_EQ(N().currentFlyTextTime, 0);
}

TEST_F(NeedleMgrTest, TreatmentStepsCountOnlyWhileNeedlesExist) {
  StartTreat();
  bus.Clear();
  BattleMgr::Instance().TreatController();
  EXPECT_TRUE(bus.Records().empty());
  // The same call in the same state now counts, so the missing needle was what held it back. One
  // step is 9 of 180, or 0.05.
  N().AddNeedle(true);
  BattleMgr::Instance().TreatController();
  EXPECT_FLOAT_EQ(PayloadAt<float>(bus.Last(SendType::UpdataTreatProgress), 0), 0.05f);
}

}  // namespace
