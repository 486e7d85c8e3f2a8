/*
 * Steps the ad manager frame by frame on a simulated clock and checks when its offers and speed
 * boosts begin and end. The manager takes time from the frame clock and reports through the bus,
 * so the helpers count recorded messages to measure elapsed seconds. The button and needle offers
 * depend on the highest needle level, while the flying ad has its own countdown that pauses until
 * it is dismissed. Rewarded and tap boosts share one remaining time, with separate flags telling
 * which is running.
 */
#include "simulation/AdMgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <set>
#include <vector>

#include "platform/core/Random.h"
#include "simulation/AdType.h"
#include "support/SimFixture.h"

namespace {

constexpr float kStep = 1 / 60.f;
// Double precision, because it is summed over thousands of frames to measure elapsed time.
constexpr double kFrame = 1 / 60.0;

class AdMgrTest : public SimFixture {
 protected:
  static AdMgr& Ad() { return AdMgr::Instance(); }
  // Writes the field directly, so a test can open or close the level gate without merging needles.
  static void SetMaxLevel(int level) { NeedleMgr::Instance().maxNeedleLevel = level; }
  // The clock must advance before the update, which reads this frame's step.
  static void Tick() {
    plat::Time::BeginFrame(kStep);
    Ad().Updata();
  }
  static void Run(double seconds) {
    // Rounds to the nearest frame, so 0.3 s is 18 frames and 0.2 s is 12.
    const long frames = std::lround(seconds * 60);
    for (long i = 0; i < frames; ++i) Tick();
  }
  // Runs frames until `type` has been sent `count` times in all; the seconds it took.
  double RunUntil(SendType type, int count, double limit = 1000) {
    // The count is a total since the bus was last cleared, while the returned time starts at this
    // call. On a timeout, or if more messages came than asked for, the check after the loop fails.
    double t = 0;
    while (bus.Count(type) < count && t < limit) {
      Tick();
      t += kFrame;
    }
    EXPECT_EQ(bus.Count(type), count) << ToString(type) << " never came";
    return t;
  }
  // Runs frames while the boost is on; the seconds it lasted.
  double RunBoostOut() {
    double t = 0;
    while (Ad().IsDoubleSpeed() && t < 1000) {
      Tick();
      t += kFrame;
    }
    return t;
  }
  // Two frames, about 0.033 s, leave room for rounding in the accumulated time.
  static void ExpectNear(double actual, double expected) { EXPECT_NEAR(actual, expected, 2 * kFrame); }
};

// Frame-exact at 60 fps: an offer comes on the frame its time is up, not one frame later.
TEST_F(AdMgrTest, OffersAndTheBoostEndOnTheFrameTheirTimeIsUp) {
  SetMaxLevel(3);
  Ad().StartDoubleSpeed();
  struct Event {
    SendType type;
    long frame;  // at 60 fps
  };
  const Event events[] = {
      {SendType::ButtonAdUpdata, 15 * 60},
      {SendType::ShowFlyAd, 60 * 60},
      {SendType::RefLessNeedle, 60 * 60},  // starts at 60 of its 120 s
  };
  // Zero marks an event not yet seen, which works because frames are numbered from 1.
  std::vector<long> firstAt(std::size(events), 0);
  long boostEnd = 0;
  // Runs one frame past 180 × 60 = 10800, so a boost that ends late is reported as frame 10801 and
  // not as zero.
  for (long frame = 1; frame <= 180 * 60 + 1; ++frame) {
    Tick();
    for (std::size_t i = 0; i < std::size(events); ++i)
      if (!firstAt[i] && bus.Count(events[i].type) > 0) firstAt[i] = frame;
    if (!boostEnd && !Ad().IsDoubleSpeed()) boostEnd = frame;
  }
  for (std::size_t i = 0; i < std::size(events); ++i) EXPECT_EQ(firstAt[i], events[i].frame) << ToString(events[i].type);
  EXPECT_EQ(boostEnd, 180 * 60);
}

TEST_F(AdMgrTest, OfferTimersStandStillBelowLevelThree) {
  SetMaxLevel(2);
  Run(300);
  EXPECT_EQ(Ad().currentShowAdButtonTime, 0);
  // The needle countdown begins at 60 of its 120 s, which makes the first offer come after 60 s
  // and later ones after 120 s.
  EXPECT_EQ(Ad().currentLessNeedleAdTime, 60);
  EXPECT_FALSE(Ad().isShowAdButton);
  EXPECT_FALSE(Ad().isShowAdLessNeedle);
  EXPECT_EQ(bus.Count(SendType::ButtonAdUpdata), 0);
  EXPECT_EQ(bus.Count(SendType::RefLessNeedle), 0);
}

TEST_F(AdMgrTest, AtLevelThreeAdVariantsAfter15sOnceAndNeedleOffersAfter60sThen120s) {
  SetMaxLevel(2);
  // These 100 s must count for nothing: the 15 s below are measured from the moment the level
  // reaches three.
  Run(100);
  SetMaxLevel(3);
  ExpectNear(RunUntil(SendType::ButtonAdUpdata, 1), 15);
  EXPECT_TRUE(Ad().isShowAdButton);
  // Both timers started together, and 15 s have already been spent waiting for the button offer.
  ExpectNear(RunUntil(SendType::RefLessNeedle, 1), 60 - 15);
  EXPECT_TRUE(Ad().isShowAdLessNeedle);

  // An offer never taken stays; the ad variants never switch off or re-announce.
  Run(500);
  EXPECT_EQ(bus.Count(SendType::RefLessNeedle), 1);
  EXPECT_EQ(bus.Count(SendType::ButtonAdUpdata), 1);
  EXPECT_TRUE(Ad().isShowAdButton);

  Ad().RefsetAdLessNeedle();
  EXPECT_FALSE(Ad().isShowAdLessNeedle);
  // Taking the offer restarts its countdown from zero, so the full 120 s apply this time.
  ExpectNear(RunUntil(SendType::RefLessNeedle, 2), 120);
}

TEST_F(AdMgrTest, FlyAdEverySixtySecondsThenWaitsForStopFlyAd) {
  // The kind of offer is drawn at random; a fixed seed makes the run repeatable.
  plat::Random::Seed(5);
  ExpectNear(RunUntil(SendType::ShowFlyAd, 1), 60);
  // The flag is true while the countdown runs and false while an offer waits to be dismissed.
  EXPECT_FALSE(Ad().isFlyAd);
  const Payload p = bus.Last(SendType::ShowFlyAd);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_NO_THROW(PayloadAt<FlyAdType>(p, 0));

  // Long enough for five more offers, had the countdown gone on without StopFlyAd.
  Run(300);
  EXPECT_EQ(bus.Count(SendType::ShowFlyAd), 1);

  Ad().StopFlyAd();
  EXPECT_TRUE(Ad().isFlyAd);
  EXPECT_EQ(Ad().currentShowFlyAdTime, 0);
  ExpectNear(RunUntil(SendType::ShowFlyAd, 2), 60);
}

TEST_F(AdMgrTest, FlyAdOffersBothKindsButOnlyMoneyDuringTheRewardedBoost) {
  plat::Random::Seed(11);
  NeedleMgr::Instance().currentNeedleSpeed = 0.5;  // one needle's income to offer
  std::set<FlyAdType> plain;
  // The loop index doubles as the total number of offers expected so far, which is why the second
  // loop carries on from 31.
  for (int i = 1; i <= 30; ++i) {
    RunUntil(SendType::ShowFlyAd, i);
    plain.insert(PayloadAt<FlyAdType>(bus.Last(SendType::ShowFlyAd), 0));
    Ad().StopFlyAd();
  }
  EXPECT_EQ(plain.size(), 2u);

  for (int i = 31; i <= 45; ++i) {
    // Started anew for each offer: 180 s of boost outlast the 60 s countdown, so it is still on
    // when the offer is drawn.
    Ad().StartDoubleSpeed();
    // The boost speeds the game, not this countdown.
    ExpectNear(RunUntil(SendType::ShowFlyAd, i), 60);
    EXPECT_EQ(PayloadAt<FlyAdType>(bus.Last(SendType::ShowFlyAd), 0), FlyAdType::Money);
    Ad().StopFlyAd();
  }
}

// The money offer is 180 times the income: with no needle it would be an ad for nothing.
TEST_F(AdMgrTest, WithNoIncomeTheFlyAdOffersTheBoost) {
  plat::Random::Seed(11);
  ASSERT_EQ(NeedleMgr::Instance().currentNeedleSpeed, 0);
  for (int i = 1; i <= 20; ++i) {
    // Sets the two rules against each other: zero income wins over the boost, so the offer remains
    // the speed boost although one is running.
    if (i > 10) Ad().StartDoubleSpeed();  // during the boost the offer would be money
    RunUntil(SendType::ShowFlyAd, i);
    EXPECT_EQ(PayloadAt<FlyAdType>(bus.Last(SendType::ShowFlyAd), 0), FlyAdType::DoubleSpeed) << "offer " << i;
    Ad().StopFlyAd();
  }
}

TEST_F(AdMgrTest, RewardedBoostLasts180sAndEndsWithOneChangeAndALastTip) {
  Ad().StartDoubleSpeed();
  EXPECT_TRUE(Ad().IsDoubleSpeed());
  EXPECT_TRUE(Ad().isDoubleSpeed);
  EXPECT_EQ(bus.Count(SendType::ChangerDoubleSpeed), 1);

  long frames = 0;
  while (Ad().IsDoubleSpeed() && frames < 20000) {
    // Cleared before each tick, so after the loop the bus holds only what the final frame sent.
    bus.Clear();
    Tick();
    ++frames;
  }
  ExpectNear(frames * kFrame, 180);
  // The frame it ended: the stop, then the last tip.
  EXPECT_EQ(bus.Types({SendType::ChangerDoubleSpeed, SendType::UpdataDoubleSpeedTimeTip}),
            (std::vector<SendType>{SendType::ChangerDoubleSpeed, SendType::UpdataDoubleSpeedTimeTip}));
  EXPECT_FALSE(Ad().isDoubleSpeed);
  EXPECT_FALSE(Ad().isTemDoubleSpeed);

  bus.Clear();
  Run(5);
  // Five more seconds show that the end is announced once and that tips stop with it.
  EXPECT_EQ(bus.Count(SendType::ChangerDoubleSpeed) + bus.Count(SendType::UpdataDoubleSpeedTimeTip), 0);
  EXPECT_FALSE(Ad().IsDoubleSpeed());
}

TEST_F(AdMgrTest, TipEveryFrameOfTheBoost) {
  Ad().StartDoubleSpeed();
  Run(10);
  // Ten seconds at 60 fps give one tip for each of the 600 frames.
  EXPECT_EQ(bus.Count(SendType::UpdataDoubleSpeedTimeTip), 600);
  EXPECT_NEAR(Ad().currentDoubleSpeedTime, 170, 0.01);
}

TEST_F(AdMgrTest, RestartingTheRewardedBoostStartsAt180WithoutStacking) {
  Ad().StartDoubleSpeed();
  Run(100);
  Ad().StartDoubleSpeed();
  // After 100 s there were 80 s left; the restart sets 180 and does not add up to 260. It is
  // announced again although the boost was already on.
  EXPECT_EQ(Ad().currentDoubleSpeedTime, AdMgr::DoubleSpeedTime);
  EXPECT_EQ(bus.Count(SendType::ChangerDoubleSpeed), 2);
  ExpectNear(RunBoostOut(), 180);
}

TEST_F(AdMgrTest, TapBoostLastsHalfASecondAndEachTapRestartsIt) {
  Ad().StartClickDouble();
  EXPECT_TRUE(Ad().IsDoubleSpeed());
  EXPECT_TRUE(Ad().isTemDoubleSpeed);
  EXPECT_FALSE(Ad().isDoubleSpeed) << "the HUD's boost panel is for the rewarded boost only";
  EXPECT_EQ(bus.Count(SendType::ChangerDoubleSpeed), 1);
  Run(0.3);
  // Only 0.2 s remain at this tap, and it puts the time back to 0.5 s.
  Ad().StartClickDouble();
  EXPECT_EQ(Ad().currentDoubleSpeedTime, 0.5f);
  EXPECT_EQ(bus.Count(SendType::ChangerDoubleSpeed), 2);
  ExpectNear(RunBoostOut(), 0.5);
  EXPECT_FALSE(Ad().isTemDoubleSpeed);
  // One message for each of the two taps and one for the end.
  EXPECT_EQ(bus.Count(SendType::ChangerDoubleSpeed), 3);
}

TEST_F(AdMgrTest, TapDuringTheRewardedBoostChangesAndSendsNothing) {
  Ad().StartDoubleSpeed();
  Run(10);
  // About 170 s remain. As both boosts share this field, a tap that wrote its 0.5 s here would cut
  // the rewarded boost short.
  const double left = Ad().currentDoubleSpeedTime;
  bus.Clear();
  Ad().StartClickDouble();
  EXPECT_TRUE(bus.Records().empty());
  EXPECT_EQ(Ad().currentDoubleSpeedTime, left);
  EXPECT_FALSE(Ad().isTemDoubleSpeed);
}

TEST_F(AdMgrTest, RewardedBoostReplacesATapBoost) {
  Ad().StartClickDouble();
  Run(0.2);
  Ad().StartDoubleSpeed();
  EXPECT_FALSE(Ad().isTemDoubleSpeed);
  EXPECT_TRUE(Ad().isDoubleSpeed);
  // The 0.3 s left from the tap are dropped, not added to the new time.
  ExpectNear(RunBoostOut(), 180);
}

}  // namespace
