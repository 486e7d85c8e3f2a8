/*
 * Runs the needle views frame by frame on a small asset folder written for the test, and compares
 * what the scene shows with the slots, the bus messages and the time scales of the hand. A typical
 * test fills the slots, starts a treatment, lets PlaceAll run until the hand is back, and then
 * buys, merges or clears. The order matters, since needles filled in before the treatment are
 * announced again by it, while bought ones move the treatment on. The managers and the pool are
 * singletons shared by all of this, and bus counts are running totals, so tests empty the bus
 * before the stretch they count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "platform/fx/WorldText.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Scene.h"
#include "services/AdLayer.h"
#include "simulation/MyAdManager.h"
#include "support/PresentationWorld.h"
#include "support/SimFixture.h"
#include "support/TempAssetRoot.h"

namespace {

using plat::SceneObject;

// Stands in for the ad service: it has no reward ads and counts the interstitials it is told to
// show. The counter belongs to the fixture and is not owned here.
class CountingAds final : public AdLayer {
 public:
  explicit CountingAds(int* interstitials) : interstitials_(interstitials) {}
  bool IsRewardADReady() const override { return false; }
  // Drops both callbacks, so no reward arrives through this layer.
  void ShowRewardAD(const std::string&, Callback, Callback) override {}
  void ShowInterstitialAD() override { ++*interstitials_; }
  bool IsInterstitialADReady() const override { return true; }
  bool IsPlayingAD() const override { return false; }
  void Update() override {}

 private:
  int* interstitials_;
};

// One finished placement as the test saw it: the slot, the time scales of the hand while it
// carried the needle, and the treatment steps taken so far.
struct Placed {
  int slot;
  // A set, so a single element proves that the hand kept one speed for the whole placement. It
  // stays empty if the hand never carried the needle.
  std::set<float> scales;
  int steps;
};

// Fixture with a booted presentation layer and helpers to drive it and look into it. The number of
// pin points on the lying model is a constructor argument, so that a derived fixture can run short
// of them.
class NeedleViews : public SimFixture {
 protected:
  explicit NeedleViews(int pins = 32) {
    // The asset files and the component types must be there before Boot, which starts the layers
    // that load them. The members used here are declared further down but are already constructed
    // when this body runs.
    pw::WriteAssets([this](const std::string& rel, const std::string& text) { assets.Write(rel, text); }, {pins});
    pw::RegisterComponents();
    AdLayer::SetCurrent(std::make_unique<CountingAds>(&interstitials));
    plat::Camera::SetScreenAspect(450.0f / 800.0f);
    pw::Boot(false);
    // The hook is static and shared, so each test's fixture sets it anew to count into its own
    // needlesIn.
    NeedleViewMgr::onNeedleIn = [this] { ++needlesIn; };
  }

  static NeedleViewMgr& Views() { return NeedleViewMgr::Instance(); }
  static HandView& Hand() { return Views().handView; }
  // Writes the levels straight into the slots, without a purchase, and refreshes the manager once
  // when the board is complete. Slots are numbered from 1.
  static void Fill(const std::map<int, int>& levels) {
    for (const auto& [slot, level] : levels) Slot(slot).SetLevel(level);
    NeedleMgr::Instance().RefData();
  }
  // The customer's sex matters: the test without a lying model deletes the file Sleep_Back_Man and
  // expects that this customer then has no model.
  static void Treat() { pw::StartTreatment(CustomerInfo(SexState::Man, Hairstyle::C, Clothing::A)); }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) plat::FrameLoop::RunFrame(pw::kStep);
  }
  // Both parts are needed: the queue can be empty while the hand is still on its way home, and a
  // merge keeps the hand busy with nothing queued.
  static bool Idle() { return Views().idleAddNeedleInfo.empty() && !Hand().isAnimatioHand; }

  // Runs until the queue is empty and the hand is back, noting each placement as it finishes.
  std::vector<Placed> PlaceAll(float maxSeconds = 60) {
    std::vector<Placed> out;
    std::map<int, std::set<float>> scales;
    std::map<int, bool> earning;
    // Notes which slots earn already. A placement is recognised by isGetMoney turning from false
    // to true, so needles that went in earlier are not reported again.
    for (const auto& [slot, info] : NeedleMgr::Instance().currentNeedleInfoDic) earning[slot] = info->isGetMoney;
    // The limit counts 64 frames to the second, 3840 for the default 60 s, so a stuck queue ends
    // in a failure instead of a hang.
    for (int frame = 0; frame < maxSeconds * 64; ++frame) {
      plat::FrameLoop::RunFrame(pw::kStep);
      // The needle shows in the hand until it goes in: its movements are that needle's.
      if (Hand().isAnimatioHand && Hand().objNeedle->activeSelf() && !Views().idleAddNeedleInfo.empty())
        scales[Views().idleAddNeedleInfo.front()->index].insert(Hand().tweener.timeScale());
      // A slot that was filled after the snapshot is missing from earning; operator[] then adds it
      // as false, so its placement is still reported.
      for (const auto& [slot, info] : NeedleMgr::Instance().currentNeedleInfoDic)
        if (info->isGetMoney && !earning[slot]) {
          earning[slot] = true;
          // The step count is the bus total at this moment, not this needle's share: two bought
          // needles in a row give 1 and then 2.
          out.push_back({slot, scales[slot], bus.Count(SendType::UpdataTreatProgress)});
        }
      // Comes after the recording, so a placement that finishes in the last frame is not lost.
      if (Idle()) break;
    }
    EXPECT_TRUE(Idle()) << "the needles were not all placed in " << maxSeconds << " s";
    return out;
  }
  static std::vector<int> Slots(const std::vector<Placed>& placed) {
    std::vector<int> s;
    for (const auto& p : placed) s.push_back(p.slot);
    return s;
  }
  // Throws if the slot has no view, which also ends a test that asks for a pin point that was
  // never handed out.
  static SceneObject* Pin(int slot) { return Views().needleViewDic.at(slot).ItemGo.get(); }
  // The 1-based levels whose model shows on this object's level models.
  static std::vector<int> Shown(const std::vector<plat::Handle<SceneObject>>& models) {
    std::vector<int> shown;
    // Index 0 is level 1. A correct object gives exactly one entry, and comparing the whole list
    // also catches two levels shown at once.
    for (std::size_t i = 0; i < models.size(); ++i)
      if (models[i]->activeSelf()) shown.push_back(static_cast<int>(i) + 1);
    return shown;
  }
  static std::vector<int> Shown(int slot) { return Shown(Views().needleViewDic.at(slot).objNeedlelis); }
  // Active objects of the scene with this name.
  static std::vector<SceneObject*> Active(const std::string& name) {
    std::vector<SceneObject*> out;
    // Held in a std::function so that the lambda can call itself. It stops at an inactive object,
    // so nothing below a hidden parent is counted even if it is active itself.
    std::function<void(SceneObject*)> visit = [&](SceneObject* o) {
      if (!o->activeInHierarchy()) return;
      if (o->name() == name) out.push_back(o);
      for (std::size_t i = 0; i < o->childCount(); ++i) visit(o->child(i));
    };
    for (std::size_t i = 0; i < plat::Scene::Current().rootCount(); ++i) visit(plat::Scene::Current().root(i));
    return out;
  }
  // Free objects under this name; 0 if the pool has no list for it. Spawned prefabs go by names
  // ending in "(Clone)".
  static std::size_t Pooled(const std::string& name) {
    auto& dic = ObjectPool::Instance().poolDic;
    auto it = dic.find(name);
    return it == dic.end() ? 0 : it->second.size();
  }
  // No object is free twice in the pool.
  static bool PoolHasNoDuplicates() {
    std::set<SceneObject*> seen;
    for (auto& [name, list] : ObjectPool::Instance().poolDic)
      for (auto& h : list)
        if (!seen.insert(h.get()).second) return false;
    return true;
  }
  static void Merge() { NeedleMgr::Instance().MergeNeedle(true); }

  TempAssetRoot assets;
  // CountingAds writes here through its pointer.
  int interstitials = 0;
  int needlesIn = 0;
};

// ---- Placement -------------------------------------------------------------------------------

struct SpeedCase {
  bool doubleSpeed;
  float reAnnounced;  // hand time scale of needles placed again at Treat
  float bought;       // and of a needle bought during the treatment
  // Lets gtest print the case in words when a test fails.
  friend std::ostream& operator<<(std::ostream& os, const SpeedCase& c) {
    return os << (c.doubleSpeed ? "double speed" : "normal speed");
  }
};
class NeedleSpeeds : public NeedleViews, public ::testing::WithParamInterface<SpeedCase> {};

// Double speed is switched on before the treatment starts, so the first movement already runs at
// it. The bought needles land in slots 3 and 4 because those are the lowest free ones beside 1, 2
// and 5.
TEST_P(NeedleSpeeds, ReAnnouncedNeedlesGoInInSlotOrderWithoutStepsAndBoughtOnesTakeOneStepEach) {
  if (GetParam().doubleSpeed) AdMgr::Instance().StartDoubleSpeed();
  Fill({{1, 1}, {2, 3}, {5, 2}});
  Treat();
  const std::vector<Placed> again = PlaceAll();
  EXPECT_EQ(Slots(again), (std::vector<int>{1, 2, 5}));
  for (const Placed& p : again) {
    EXPECT_EQ(p.scales, std::set<float>{GetParam().reAnnounced}) << "slot " << p.slot;
    EXPECT_EQ(p.steps, 0);
  }
  // Pointers in a set: two needles sharing a pin point would make it smaller than three.
  std::set<SceneObject*> pins;
  for (int slot : {1, 2, 5}) {
    pins.insert(Pin(slot));
    EXPECT_TRUE(Pin(slot)->activeSelf());
    EXPECT_EQ(Shown(slot), std::vector<int>{Slot(slot).Level()});
  }
  EXPECT_EQ(pins.size(), 3u) << "every needle on its own pin point";
  EXPECT_EQ(needlesIn, 3);

  // Two bought at once: the second waits for the hand, both at the bought pace, one step each.
  NeedleMgr::Instance().AddNeedle(true);
  NeedleMgr::Instance().AddNeedle(true);
  const std::vector<Placed> bought = PlaceAll();
  ASSERT_EQ(Slots(bought), (std::vector<int>{3, 4}));
  EXPECT_EQ(bought[0].scales, std::set<float>{GetParam().bought});
  EXPECT_EQ(bought[1].scales, std::set<float>{GetParam().bought});
  // The totals are 1 and 2 because the three needles placed again sent no progress message, so the
  // bus did not have to be emptied first.
  EXPECT_EQ(bought[0].steps, 1);
  EXPECT_EQ(bought[1].steps, 2);
  EXPECT_FLOAT_EQ(BattleMgr::Instance().currentTreatTime, 2 * BattleMgr::kTreatStep);
  EXPECT_EQ(Views().newNeedleCount, 0);
}

// Double speed triples both paces: 2 becomes 6 for needles placed again, 1 becomes 3 for bought
// ones.
INSTANTIATE_TEST_SUITE_P(Speeds, NeedleSpeeds,
                         ::testing::Values(SpeedCase{false, 2, 1}, SpeedCase{true, 6, 3}),
                         [](const auto& info) { return info.param.doubleSpeed ? "DoubleSpeed" : "NormalSpeed"; });

// A purchase raises a counter, and whichever placement finishes next uses it up. Here slot 1 is in
// flight when slot 3 is bought, so slot 1 takes the step and the total stays at 1 for the other
// two.
TEST_F(NeedleViews, TheStepGoesWithTheCounterNotWithTheBoughtNeedle) {
  Fill({{1, 1}, {2, 1}});
  Treat();
  Frames(2);  // the hand is on its way with slot 1
  NeedleMgr::Instance().AddNeedle(true);
  const std::vector<Placed> placed = PlaceAll();
  ASSERT_EQ(Slots(placed), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(placed[0].steps, 1) << "the first needle in after the purchase takes its step";
  EXPECT_EQ(placed[2].steps, 1) << "the bought needle's own placement takes none";
  // With the counter used up, the third needle moves at 2, the pace of needles placed again,
  // rather than at the bought pace of 1.
  EXPECT_EQ(placed[2].scales, std::set<float>{2}) << "nothing bought waits any more";
}

TEST_F(NeedleViews, SwitchingDoubleSpeedMidMovementSetsThatMovementToThreeAndTheNextToSix) {
  Fill({{1, 1}});
  Treat();
  Frames(2);
  ASSERT_FLOAT_EQ(Hand().tweener.timeScale(), 2);
  // Keeps a copy of the handle, as Hand().tweener is replaced when the next movement starts. The
  // loop below waits for that change, and the copy still shows the time scale of the old movement.
  const plat::TweenHandle movement = Hand().tweener;
  AdMgr::Instance().StartDoubleSpeed();
  EXPECT_FLOAT_EQ(movement.timeScale(), 3);
  while (Hand().tweener == movement) Frames(1);
  EXPECT_FLOAT_EQ(Hand().tweener.timeScale(), 6);
}

TEST_F(NeedleViews, AnIncomeUpgradeFlashesEveryPlacedNeedle) {
  Fill({{1, 1}, {2, 1}});
  Treat();
  PlaceAll();
  // Plenty, so that the price of the upgrade can be paid.
  SetMoney(1e9);
  Record().UpgradeUpgradeIcome(false);
  for (int slot : {1, 2}) EXPECT_TRUE(Views().needleViewDic.at(slot).fxUpIcom->IsPlaying()) << "slot " << slot;
}

// The merged needles' pin points are hidden during the flight: an upgrade then flashes only the
// needles in view, and the kept one does not flash seconds later when it goes back in.
TEST_F(NeedleViews, AnIncomeUpgradeDuringAMergeFlashesOnlyTheNeedlesInView) {
  // Three needles of level 4 make the merge; slot 1 is the kept one, and slot 4 stays in view as
  // the needle that should flash.
  Fill({{1, 4}, {2, 4}, {3, 4}, {4, 1}});
  Treat();
  PlaceAll();
  SetMoney(1e9);
  Merge();
  Record().UpgradeUpgradeIcome(false);
  EXPECT_TRUE(Views().needleViewDic.at(4).fxUpIcom->IsPlaying());
  for (int slot : {1, 2, 3}) EXPECT_FALSE(Views().needleViewDic.at(slot).fxUpIcom->IsPlaying()) << "slot " << slot;
  // The flight takes 0.5 s to the circle and 1 s in the spiral; one more frame lets its end take
  // effect. PlaceAll then waits for the hand to put the needle back.
  pw::Run(1.5f + pw::kStep);
  PlaceAll();
  ASSERT_TRUE(Pin(1)->activeSelf());
  for (auto& [slot, view] : Views().needleViewDic) {
    EXPECT_FALSE(view.fxUpIcom->IsPlaying()) << "slot " << slot;
    // Particles can outlive a stopped effect, so the count is checked as well.
    EXPECT_EQ(view.fxUpIcom->particleCount(), 0) << "slot " << slot;
  }
}

// ---- Announcements outside Treat -------------------------------------------------------------

class OutsideTreat : public NeedleViews, public ::testing::WithParamInterface<BattleState> {};

// Announces a needle while the game is in another state than Treat. The slot keeps the level, but
// neither the queue nor the counter changes, so the next treatment places it like an old needle,
// without a step.
TEST_P(OutsideTreat, ANeedleAnnouncedOutsideTreatIsPlacedOnceAtTheNextTreat) {
  Fill({{1, 1}});
  Treat();
  PlaceAll();
  BattleMgr::Instance().ChangeBattleState(GetParam());
  NeedleMgr::Instance().AddNeedle(true);  // a late ad reward, say
  pw::Run(3);
  EXPECT_TRUE(Views().idleAddNeedleInfo.empty());
  EXPECT_EQ(Views().newNeedleCount, 0);
  EXPECT_FALSE(Slot(2).isGetMoney);
  EXPECT_EQ(needlesIn, 1);
  EXPECT_EQ(Slot(2).Level(), 1) << "the needle is kept in its slot";

  // The same order as between two customers: the views are cleared before the next treatment
  // starts, so slot 1 is placed again as well. With the first placement that makes 1 + 2 = 3.
  NeedleViewMgr::Instance().Clear();
  Treat();
  EXPECT_EQ(Slots(PlaceAll()), (std::vector<int>{1, 2}));
  EXPECT_EQ(needlesIn, 3) << "each needle went in once";
  EXPECT_EQ(bus.Count(SendType::UpdataTreatProgress), 0);
}

INSTANTIATE_TEST_SUITE_P(States, OutsideTreat,
                         ::testing::Values(BattleState::Idle, BattleState::GoBed, BattleState::GoDownBed,
                                           BattleState::TreatEnd),
                         [](const auto& info) { return std::string(EnumToString(info.param)); });

TEST_F(NeedleViews, APlacementUnderWayWhenTheTreatmentEndsNeitherEarnsNorCounts) {
  Fill({{1, 1}});
  Treat();
  PlaceAll();
  NeedleMgr::Instance().AddNeedle(true);
  // Two frames, so that the movement has begun but the needle is not in yet.
  Frames(2);
  ASSERT_TRUE(Hand().isAnimatioHand);
  BattleMgr::Instance().ChangeBattleState(BattleState::GoDownBed);  // the HUD clears a little later
  // Longer than the rest of the movement needs, so a placement that wrongly went on would have
  // finished and shown up in the checks below.
  pw::Run(5);
  EXPECT_FALSE(Slot(2).isGetMoney);
  EXPECT_FALSE(Pin(2)->activeSelf());
  EXPECT_TRUE(Idle());
  EXPECT_EQ(bus.Count(SendType::UpdataTreatProgress), 0);
}

// ---- Merge -----------------------------------------------------------------------------------

TEST_F(NeedleViews, AMergeFliesThreeCopiesCompletesOnceAndShowsTheRaisedLevel) {
  Fill({{1, 4}, {2, 4}, {3, 4}, {4, 1}});
  Treat();
  PlaceAll();
  // From here on the counts belong to the merge alone.
  bus.Clear();
  Merge();
  EXPECT_TRUE(Views().isAnimator);
  EXPECT_TRUE(Hand().isAnimatioHand);
  for (int slot : {1, 2, 3}) EXPECT_FALSE(Pin(slot)->activeSelf());
  EXPECT_TRUE(Pin(4)->activeSelf());

  const plat::Transform& camera = *CameraViewMgr::Instance().traCamera;
  // The merge point lies 0.8 in front of the camera.
  const glm::vec3 end = camera.position() + glm::normalize(camera.forward()) * 0.8f;
  std::vector<SceneObject*> copies = Active("Needle(Clone)");
  ASSERT_EQ(copies.size(), 3u);
  for (SceneObject* c : copies) {
    // The copies hang on the camera, so a drag during the flight takes them along.
    EXPECT_EQ(c->parent(), &camera.sceneObject());
    EXPECT_EQ(Shown(CollectLevelModels(c, "Needle_")), std::vector<int>{4});
  }
  pw::Run(0.5f);  // on the circle round the merge point, 120 degrees apart
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(glm::distance(copies[i]->transform().position(), end), 0.1f, 1e-4f);
    // Neighbours on a circle of radius 0.1 that are 120 degrees apart are 2 * 0.1 * sin(60) = 0.1
    // * sqrt(3), about 0.173, from each other. The modulo closes the ring from the last copy to
    // the first.
    EXPECT_NEAR(glm::distance(copies[i]->transform().position(), copies[(i + 1) % 3]->transform().position()),
                0.1f * std::sqrt(3.0f), 1e-4f);
  }
  pw::Run(1.0f + pw::kStep);  // the spiral is done: one needle of the next level, and the burst
  // The three copies are free again while a fourth object shows the result.
  EXPECT_EQ(Pooled("Needle(Clone)"), 3u);
  std::vector<SceneObject*> merged = Active("Needle(Clone)");
  ASSERT_EQ(merged.size(), 1u);
  EXPECT_EQ(Shown(CollectLevelModels(merged[0], "Needle_")), std::vector<int>{5});
  EXPECT_NEAR(glm::distance(merged[0]->transform().position(), end), 0, 1e-4f);
  EXPECT_EQ(Active("MergeFx(Clone)").size(), 1u);
  EXPECT_EQ(interstitials, 1);
  EXPECT_EQ(bus.Count(SendType::UpdataNeedleCount), 0) << "the levels change only when the needle goes in";

  PlaceAll();
  // Gives the burst time to end and go back to the pool before the scene is searched for
  // leftovers.
  pw::Run(2);
  EXPECT_EQ(bus.Count(SendType::UpdataNeedleCount), 1);
  EXPECT_FALSE(log.Contains("called again"));
  // Slot 1 is raised from 4 to 5, slots 2 and 3 are emptied, and slot 4 is left alone.
  EXPECT_EQ(SlotLevels(), (std::vector<int>{5, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(Pin(1)->activeSelf());
  EXPECT_EQ(Shown(1), std::vector<int>{5});
  EXPECT_FALSE(Pin(2)->activeSelf());
  EXPECT_FALSE(Pin(3)->activeSelf());
  EXPECT_FALSE(Views().isAnimator);
  EXPECT_TRUE(Active("Needle(Clone)").empty());
  EXPECT_TRUE(Active("MergeFx(Clone)").empty());
  // Four needles at the start of the treatment and the merged one going back in.
  EXPECT_EQ(needlesIn, 5);
  EXPECT_TRUE(PoolHasNoDuplicates());
}

// The board holds two sets of three, the fours in slots 1 to 3 and the twos in 4 to 6, so two
// merges can follow each other. The second round shows whether the first one left the field of
// view changed.
TEST_F(NeedleViews, EachMergeEndsInABurstFacingTheCameraAtTheMergePointAndAPulseThatLeavesNoTrace) {
  Fill({{1, 4}, {2, 4}, {3, 4}, {4, 2}, {5, 2}, {6, 2}});
  Treat();
  PlaceAll();
  plat::Camera& camera = *CameraViewMgr::Instance().mainCamera;
  const plat::Transform& eye = camera.transform();
  const float start = camera.fieldOfView();
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    // Worked out anew in each round from where the camera stands before the merge.
    const glm::vec3 end = eye.position() + glm::normalize(eye.forward()) * 0.8f;
    Merge();
    SceneObject* burst = nullptr;
    float lowest = start;
    int pulsed = 0;  // frames shown off the starting field of view
    // Runs until the merge is over and the hand is home, for at most 20 s at 64 frames each. The
    // field of view is read after each frame so that the short pulse is not missed.
    for (int frame = 0; frame < 20 * 64 && (Views().isAnimator || !Idle()); ++frame) {
      plat::FrameLoop::RunFrame(pw::kStep);
      lowest = std::min(lowest, camera.fieldOfView());
      if (camera.fieldOfView() != start) ++pulsed;
      // The position and rotation are checked once, in the first frame the burst is seen.
      if (burst) continue;
      std::vector<SceneObject*> shown = Active("MergeFx(Clone)");
      if (shown.empty()) continue;
      burst = shown[0];
      EXPECT_NEAR(glm::distance(burst->transform().position(), end), 0.0f, 1e-4f);
      // The ring lies in the burst's xy plane, so turned as the camera it faces the player.
      EXPECT_GT(std::abs(glm::dot(burst->transform().rotation(), eye.rotation())), 0.9999f);
    }
    ASSERT_NE(burst, nullptr);
    // The pulse narrows the view by 2 percent: a start of 50 would dip to 49, give or take 0.05.
    // The tolerance allows for frames that do not hit the exact low point.
    EXPECT_NEAR(lowest, start * 0.98f, start * 0.001f);
    EXPECT_GE(pulsed, 1);
    // 0.15 s at 64 frames per second is 9.6 frames, hence at most 10.
    EXPECT_LE(pulsed, 10) << "the pulse lasts 0.15 s";
    // Compared exactly: the pulse has to put the old value back, or small errors would add up from
    // merge to merge.
    EXPECT_EQ(camera.fieldOfView(), start);
  }
  EXPECT_EQ(SlotLevels(), (std::vector<int>{5, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// A full board with no three alike merges its lowest pair: two copies, opposite each other on
// the circle, the kept needle's straight above the merge point.
TEST_F(NeedleViews, APairMergeFliesTwoCopiesAndRaisesTheKeptNeedle) {
  // The fours in slots 2 and 7 are the pair. The three nines do not count, because level 9 is the
  // highest and cannot be raised.
  Fill({{1, 6}, {2, 4}, {3, 1}, {4, 2}, {5, 3}, {6, 5}, {7, 4}, {8, 7}, {9, 8}, {10, 9}, {11, 9}, {12, 9}});
  Treat();
  PlaceAll();
  bus.Clear();
  Merge();
  ASSERT_TRUE(Views().isAnimator);
  EXPECT_FALSE(Pin(2)->activeSelf());
  EXPECT_FALSE(Pin(7)->activeSelf());
  EXPECT_TRUE(Pin(1)->activeSelf());

  const plat::Transform& camera = *CameraViewMgr::Instance().traCamera;
  const glm::vec3 end = camera.position() + glm::normalize(camera.forward()) * 0.8f;
  const glm::vec3 above = end + glm::normalize(camera.up()) * 0.1f;
  std::vector<SceneObject*> copies = Active("Needle(Clone)");
  ASSERT_EQ(copies.size(), 2u);
  for (SceneObject* c : copies) EXPECT_EQ(Shown(CollectLevelModels(c, "Needle_")), std::vector<int>{4});
  pw::Run(0.5f);
  // Starts at 1, more than any distance on a circle 0.2 across. The order of the copies is not
  // fixed, so the nearer one is taken as the kept needle's; the other is 0.2 away from that spot.
  float nearestAbove = 1;
  for (SceneObject* c : copies) {
    EXPECT_NEAR(glm::distance(c->transform().position(), end), 0.1f, 1e-4f);
    nearestAbove = std::min(nearestAbove, glm::distance(c->transform().position(), above));
  }
  EXPECT_NEAR(nearestAbove, 0, 1e-4f);
  EXPECT_NEAR(glm::distance(copies[0]->transform().position(), copies[1]->transform().position()), 0.2f, 1e-4f);

  pw::Run(1.0f + pw::kStep);
  EXPECT_EQ(Pooled("Needle(Clone)"), 2u);
  std::vector<SceneObject*> merged = Active("Needle(Clone)");
  ASSERT_EQ(merged.size(), 1u);
  EXPECT_EQ(Shown(CollectLevelModels(merged[0], "Needle_")), std::vector<int>{5});
  PlaceAll();
  pw::Run(2);
  EXPECT_EQ(bus.Count(SendType::UpdataNeedleCount), 1);
  // Slot 2 goes from 4 to 5 and slot 7 becomes free; the other ten keep their levels.
  EXPECT_EQ(SlotLevels(), (std::vector<int>{6, 5, 1, 2, 3, 5, 0, 7, 8, 9, 9, 9}));
  EXPECT_EQ(Shown(2), std::vector<int>{5});
  EXPECT_TRUE(Pin(2)->activeSelf());
  EXPECT_FALSE(Pin(7)->activeSelf());
  // The needles were filled in before the treatment and took no steps, so this single step comes
  // from the merge.
  EXPECT_FLOAT_EQ(BattleMgr::Instance().currentTreatTime, BattleMgr::kTreatStep);
  EXPECT_TRUE(Active("Needle(Clone)").empty());
  EXPECT_TRUE(PoolHasNoDuplicates());
}

// Clear (as the HUD does at the end of a treatment) at each phase of a merge.
class ClearDuringMerge : public NeedleViews, public ::testing::WithParamInterface<float> {};

// Stops a merge after the given number of seconds. The state leaves Treat before Clear is called,
// so the merge is completed for the slots but the kept needle does not earn.
TEST_P(ClearDuringMerge, StopsTheFlightsPoolsTheObjectsAndCompletesOnce) {
  Fill({{1, 2}, {2, 2}, {3, 2}});
  Treat();
  PlaceAll();
  bus.Clear();
  Merge();
  pw::Run(GetParam());
  // Makes sure the chosen time still falls inside the merge; otherwise the case would test an
  // ordinary Clear.
  ASSERT_TRUE(Views().isAnimator);
  BattleMgr::Instance().ChangeBattleState(BattleState::GoDownBed);
  Views().Clear();
  EXPECT_FALSE(Views().isAnimator);
  EXPECT_FALSE(Hand().isAnimatioHand);
  EXPECT_FALSE(Hand().ItemGo->activeSelf());
  // Clear completes the merge at once, without waiting for another frame: the message is out and
  // slot 1 has gone from 2 to 3.
  EXPECT_EQ(bus.Count(SendType::UpdataNeedleCount), 1);
  EXPECT_EQ(SlotLevels()[0], 3);
  EXPECT_FALSE(Slot(1).isGetMoney) << "no earning outside a treatment";
  pw::GetUp();
  // Time for a leftover tween or timer to fire; a second completion would raise the count to 2.
  pw::Run(4);
  EXPECT_EQ(bus.Count(SendType::UpdataNeedleCount), 1);
  EXPECT_TRUE(Active("Needle(Clone)").empty());
  EXPECT_TRUE(Active("MergeFx(Clone)").empty());
  EXPECT_TRUE(PoolHasNoDuplicates());
  EXPECT_EQ(Active("hand(Clone)").size(), 0u);
}

// In the flight, in the spiral, while the merged needle turns (burst alive), while the hand
// fetches it, after the hand took it.
INSTANTIATE_TEST_SUITE_P(Phases, ClearDuringMerge, ::testing::Values(0.25f, 1.0f, 1.75f, 2.5f, 3.2f));

// ---- Income texts ----------------------------------------------------------------------------

enum class Busy { Nothing, Placing, Merging };
const char* BusyName(Busy b) { return b == Busy::Nothing ? "Resting" : b == Busy::Placing ? "Placing" : "Merging"; }
class IncomeTexts : public NeedleViews, public ::testing::WithParamInterface<Busy> {};

// Sends the same income message in three situations. While the hand places a needle or a merge
// runs, no text may appear; at rest the text is followed from its start to its return to the pool.
TEST_P(IncomeTexts, ShowOnlyWhileTheHandRestsAndNoMergeRuns) {
  Fill({{1, 2}, {2, 2}, {3, 2}});
  Treat();
  PlaceAll();
  if (GetParam() == Busy::Placing) {
    NeedleMgr::Instance().AddNeedle(true);
    // One frame is enough for the hand to pick up the queued needle and count as busy.
    Frames(1);
  } else if (GetParam() == Busy::Merging) {
    Merge();
  }
  // The values are the slot, the amount and the scale of the text, as the checks on the pin point,
  // "+500" and localScale show.
  Send::SendMsg(SendType::ShowFlyMoney, {2, 500.0, 0.0005f});
  const std::vector<SceneObject*> texts = Active("FlyMoney(Clone)");
  if (GetParam() != Busy::Nothing) {
    EXPECT_TRUE(texts.empty());
    return;
  }
  ASSERT_EQ(texts.size(), 1u);
  SceneObject* fly = texts[0];
  const plat::WorldText* text = fly->Find("Text")->GetComponent<plat::WorldText>();
  EXPECT_EQ(text->text(), "+500");
  EXPECT_EQ(text->color(), glm::vec4(1.0f));
  EXPECT_EQ(fly->transform().localScale(), glm::vec3(0.0005f));
  const plat::Transform& pin = Pin(2)->transform();
  // The text starts 0.02 above the pin point, measured along the pin's own up direction, so it
  // follows the tilt of the body.
  const glm::vec3 start = pin.position() + pin.up() * 0.02f;
  EXPECT_NEAR(glm::distance(fly->transform().position(), start), 0, 1e-5f);
  EXPECT_NEAR(glm::dot(fly->transform().forward(), -CameraViewMgr::Instance().traCamera->forward()), 1, 1e-4f);
  // The text lives for 1 s, in which it rises by 0.1 and fades out. It keeps its last position and
  // alpha in the pool, which is why both can still be read here.
  pw::Run(1.0f + pw::kStep);
  EXPECT_FALSE(fly->activeSelf());
  EXPECT_EQ(Pooled("FlyMoney(Clone)"), 1u);
  EXPECT_NEAR(fly->transform().position().y, start.y + 0.1f, 1e-5f);
  EXPECT_FLOAT_EQ(text->alpha(), 0);
  // The next text reuses it, opaque again.
  Send::SendMsg(SendType::ShowFlyMoney, {1, 5.0, 0.0005f});
  EXPECT_TRUE(fly->activeSelf());
  EXPECT_EQ(text->text(), "+5");
  // The faded alpha of 0 must be undone on reuse, or the second text would be invisible.
  EXPECT_FLOAT_EQ(text->alpha(), 1);
}

INSTANTIATE_TEST_SUITE_P(Hand, IncomeTexts, ::testing::Values(Busy::Nothing, Busy::Placing, Busy::Merging),
                         [](const auto& info) { return BusyName(info.param); });

// ---- The hand --------------------------------------------------------------------------------

enum class Sequence { Placement, Merge, ClearMidPlacement };
// A way to use the hand and the number of SetHandSeate messages it should send: 2 for a placement,
// 3 for a merge, and 1 for a Clear in mid placement, where the start of the movement is no longer
// counted.
struct SeateCase {
  Sequence sequence;
  int messages;
  friend std::ostream& operator<<(std::ostream& os, const SeateCase& c) {
    return os << "sequence " << static_cast<int>(c.sequence) << ", " << c.messages << " messages";
  }
};
class HandSeate : public NeedleViews, public ::testing::WithParamInterface<SeateCase> {};

TEST_P(HandSeate, CountsEveryCallOfTheBusyFlag) {
  Fill({{1, 1}, {2, 1}, {3, 1}});
  Treat();
  PlaceAll();
  bus.Clear();
  switch (GetParam().sequence) {
    case Sequence::Placement:
      NeedleMgr::Instance().AddNeedle(true);
      PlaceAll();
      break;
    case Sequence::Merge:
      Merge();
      PlaceAll();
      break;
    case Sequence::ClearMidPlacement:
      NeedleMgr::Instance().AddNeedle(true);
      Frames(10);
      // Drops the message sent when the hand set out, so what is counted begins with Clear.
      bus.Clear();
      Views().Clear();
      // The needle is neither shown nor counted, and nothing is left to place.
      pw::Run(3);
      EXPECT_FALSE(Slot(4).isGetMoney);
      EXPECT_TRUE(Idle());
      EXPECT_EQ(bus.Count(SendType::UpdataTreatProgress), 0);
      break;
  }
  EXPECT_EQ(bus.Count(SendType::SetHandSeate), GetParam().messages);
}

INSTANTIATE_TEST_SUITE_P(Sequences, HandSeate,
                         ::testing::Values(SeateCase{Sequence::Placement, 2}, SeateCase{Sequence::Merge, 3},
                                           SeateCase{Sequence::ClearMidPlacement, 1}));

// Checks that the way home is cut short: once the hand is out of view it jumps to its home point
// and is hidden, so the next needle does not wait for a movement nobody sees.
TEST_F(NeedleViews, AReturnThatLeavesTheViewportEndsAtOnceAtTheHomePoint) {
  Fill({{1, 1}});
  Treat();
  // A pose that shows the whole back.
  CameraViewMgr& cameras = CameraViewMgr::Instance();
  const CameraViewMgr::Pose& pose = CameraViewMgr::TreatPose(SceneType::Back, 1);
  cameras.traCameraParent->SetPosition(pose.position);
  cameras.traCameraParent->SetEulerAngles({pose.pitch, pose.yaw, 0});
  // Waits for the needle to go in, which is where the return starts; from is taken there. The
  // limit of 1000 keeps a stuck hand from hanging the test.
  for (int i = 0; i < 1000 && !Slot(1).isGetMoney; ++i) Frames(1);
  ASSERT_TRUE(Slot(1).isGetMoney);
  const plat::Camera& camera = *cameras.mainCamera;
  SceneObject* hand = Hand().ItemGo.get();
  const glm::vec3 from = hand->transform().position();
  int frames = 0;
  while (Hand().isAnimatioHand) {
    const glm::vec3 v = camera.WorldToViewportPoint(hand->transform().position());
    // While the hand is still busy it must be in view. A movement that ran on past the edge would
    // fail in its first frame outside.
    EXPECT_TRUE(v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1) << "still running off screen at frame " << frames;
    Frames(1);
    ASSERT_LT(++frames, 1000);
  }
  const glm::vec3 home = hand->transform().position();
  // Either side will do, so the sign of x is dropped.
  EXPECT_NEAR(std::abs(home.x), 0.8f, 1e-5f);
  EXPECT_NEAR(home.y, 1.0f, 1e-5f);
  EXPECT_NEAR(home.z, 0.25f, 1e-5f);
  EXPECT_FALSE(hand->activeSelf());
  // Speed 1 at time scale 2 would take distance / 2 seconds to get home.
  EXPECT_LT(frames + 2, glm::distance(from, home) / 2 / pw::kStep);
}

// The hand shows only during a treatment: in every treatment pose, dragged to any corner of the
// rig's bounds and zoomed either way, it comes from off screen. (The waiting-room pose looks at
// the bed from across the room; the hand is hidden there.)
TEST_F(NeedleViews, TheHomePointsAreOffScreenInEveryTreatmentPose) {
  CameraViewMgr& cameras = CameraViewMgr::Instance();
  // The names follow x, where traMaxPoint holds the smaller value. On y they may be the other way
  // round, which does not matter as the corners below combine both values of each axis.
  const glm::vec3 lo = cameras.traMaxPoint->localPosition(), hi = cameras.traMinPoint->localPosition();
  for (SceneType type : {SceneType::Back, SceneType::Face})
    for (int k = 1; k <= 5; ++k) {
      const CameraViewMgr::Pose& pose = CameraViewMgr::TreatPose(type, k);
      cameras.traCameraParent->SetPosition(pose.position);
      cameras.traCameraParent->SetEulerAngles({pose.pitch, pose.yaw, 0});
      for (float fov : {CameraViewMgr::kMinFov, CameraViewMgr::kMaxFov})
        for (const glm::vec3& drag : {glm::vec3(lo.x, lo.y, 0), glm::vec3(lo.x, hi.y, 0), glm::vec3(hi.x, lo.y, 0),
                                      glm::vec3(hi.x, hi.y, 0), glm::vec3(0)}) {
          cameras.traCamera->SetLocalPosition(drag);
          cameras.mainCamera->SetFieldOfView(fov);
          for (float x : {-HandView::kHomeX, HandView::kHomeX}) {
            const glm::vec3 v = cameras.mainCamera->WorldToViewportPoint({x, HandView::kHomeY, HandView::kHomeZ});
            // A negative z means the point is behind the camera, where x and y can fall between 0
            // and 1 though nothing is visible.
            EXPECT_TRUE(v.z < 0 || v.x < 0 || v.x > 1 || v.y < 0 || v.y > 1)
                << "home x " << x << " is on screen in pose " << EnumToString(type) << " " << k << " at field of view "
                << fov << ", dragged to " << drag.x << ", " << drag.y;
          }
        }
    }
}

// ---- No free pin point -----------------------------------------------------------------------

class TwoPins : public NeedleViews {
 protected:
  // Two pin points on the lying model, so that a third needle finds none free.
  TwoPins() : NeedleViews(2) {}
};

// The needle in slot 3 gets no view. It must still earn, take its step and leave the queue, or it
// would block the needles behind it for the rest of the treatment.
TEST_F(TwoPins, APlacementWithoutAFreePinPointFinishesWithoutTheHandAndStillMerges) {
  Fill({{1, 1}, {2, 1}});
  Treat();
  PlaceAll();
  bus.Clear();
  NeedleMgr::Instance().AddNeedle(true);
  Frames(1);
  EXPECT_TRUE(log.Contains(plat::LogLevel::Warning, "no free pin point for the needle of slot 3"));
  EXPECT_TRUE(Slot(3).isGetMoney);
  EXPECT_TRUE(Idle());
  EXPECT_EQ(Views().newNeedleCount, 0);
  EXPECT_EQ(bus.Count(SendType::UpdataTreatProgress), 1);
  EXPECT_EQ(bus.Count(SendType::SetHandSeate), 0) << "the hand stays home";
  EXPECT_EQ(Views().needleViewDic.count(3), 0u);

  // The three needles merge; the one without a pin point flies in from the circle.
  Merge();
  // The merged needle goes to slot 1, which has a pin point, so the hand can place it as usual.
  PlaceAll();
  EXPECT_EQ(bus.Count(SendType::UpdataNeedleCount), 1);
  EXPECT_EQ(SlotLevels()[0], 2);
  EXPECT_EQ(Shown(1), std::vector<int>{2});
  EXPECT_TRUE(Pin(1)->activeSelf());
  EXPECT_FALSE(Views().isAnimator);
}

TEST_F(NeedleViews, WithoutALyingModelTheNeedlesStillGoInAndTheTreatmentMovesOn) {
  std::filesystem::remove(assets.path() + "/prefabs/CustomerSleep/Sleep_Back_Man.json");
  // The boot may already have loaded the model; without emptying the cache the deleted file could
  // still be served from memory.
  plat::Resources::ClearCache();
  Fill({{1, 1}});
  Treat();
  ASSERT_FALSE(CustomerViewMgr::Instance().customerTreatView->HasModel());
  NeedleMgr::Instance().AddNeedle(true);
  // With no pin points at all, both needles finish without a hand movement, so a few frames are
  // enough.
  Frames(3);
  EXPECT_TRUE(Idle());
  EXPECT_TRUE(Slot(1).isGetMoney);
  EXPECT_TRUE(Slot(2).isGetMoney);
  // Slot 1 was there before the treatment and takes no step; the single message comes from the
  // bought needle.
  EXPECT_EQ(bus.Count(SendType::UpdataTreatProgress), 1);
  EXPECT_TRUE(log.Contains(plat::LogLevel::Warning, "no free pin point for the needle of slot 2"));
}

}  // namespace
