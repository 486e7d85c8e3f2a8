/*
 * Drives the local ad layer frame by frame and checks its panels, callbacks and log. A rewarded ad
 * passes through a view, then a short delay before its done callback, and a reload before the next
 * one is ready; a failed show puts up a notice instead, and interstitials have a minimum interval.
 * Each frame advances the platform clock and then calls Update, in that order, so nothing moves
 * unless a test runs frames. The callbacks are counted in Calls, which shows both missing and
 * repeated ones.
 */
#include "services/LocalAdLayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Time.h"
#include "platform/log/Log.h"
#include "services/SoundMgr.h"
#include "support/FreshWorld.h"

namespace {

constexpr float kStep = 1 / 60.f;

class LocalAdLayerTest : public FreshWorldTest {
 protected:

  // Runs frames for about `seconds` of real time.
  void Run(LocalAdLayer& layer, double seconds) {
    // Measured in unscaled time, so the loop also ends when game time is stopped. The small margin
    // in the condition keeps rounding from adding a frame, and a negative duration runs none.
    const double end = plat::Time::unscaledTime() + seconds;
    while (plat::Time::unscaledTime() < end - 1e-9) Frame(layer);
  }
  void Frame(LocalAdLayer& layer) {
    plat::Time::BeginFrame(kStep);
    layer.Update();
  }

  plat::LogCapture cap;
};

// Counts the callbacks of one request. Both lambdas hold a pointer to this object, so it must stay
// in place for as long as the layer may run them.
struct Calls {
  int done = 0;
  int failed = 0;
  // Empty until done has run, which also serves as the end condition of the waiting loops.
  std::optional<double> doneAt;
  AdLayer::Callback Done() {
    return [this] {
      ++done;
      doneAt = plat::Time::unscaledTime();
    };
  }
  AdLayer::Callback Failed() {
    return [this] { ++failed; };
  }
};

TEST_F(LocalAdLayerTest, RewardedAdRunsDoneOnceAFixedDelayAfterTheRewardIsEarned) {
  LocalAdLayer layer(LocalAdLayer::Mode::Ready);
  ASSERT_TRUE(layer.IsRewardADReady());
  Calls c;
  layer.ShowRewardAD("FlyAD", c.Done(), c.Failed());
  EXPECT_EQ(c.done, 0) << "never inside the request";
  EXPECT_TRUE(layer.IsPlayingAD());
  EXPECT_FALSE(layer.IsRewardADReady()) << "one ad at a time";

  std::optional<double> earnedAt;
  // The limit of 10 s keeps a callback that never comes from hanging the test. The bounds below
  // are absolute times, so they need the clock to stand at zero when the ad starts.
  while (!c.doneAt && plat::Time::unscaledTime() < 10) {
    Frame(layer);
    // No callback marks the moment the reward is earned, so it is taken from the log, to the
    // precision of one frame.
    if (!earnedAt && cap.Contains(plat::LogLevel::Info, "Ad rewarded FlyAD: reward earned"))
      earnedAt = plat::Time::unscaledTime();
  }
  ASSERT_TRUE(earnedAt);
  ASSERT_TRUE(c.doneAt);
  EXPECT_GE(*earnedAt, LocalAdLayer::kRewardViewSeconds - 1e-6);
  EXPECT_GE(*c.doneAt - *earnedAt, AdLayer::kRewardCallbackDelay - kStep - 1e-6);
  EXPECT_GE(*c.doneAt, LocalAdLayer::kRewardViewSeconds + AdLayer::kRewardCallbackDelay - 1e-6);
  EXPECT_LT(*c.doneAt, LocalAdLayer::kRewardViewSeconds + AdLayer::kRewardCallbackDelay + kStep + 1e-6);

  Run(layer, 5);
  EXPECT_EQ(c.done, 1);
  EXPECT_EQ(c.failed, 0);
  EXPECT_FALSE(layer.IsPlayingAD());
  EXPECT_TRUE(layer.IsRewardADReady());
  EXPECT_TRUE(cap.Contains(plat::LogLevel::Info, "Ad request: rewarded FlyAD"));
}

TEST_F(LocalAdLayerTest, RewardedAdRunsOnRealTimeEvenWhenGameTimeStands) {
  LocalAdLayer layer;
  plat::Time::SetTimeScale(0);
  Calls c;
  layer.ShowRewardAD("FreeAddNeedle", c.Done(), c.Failed());
  Run(layer, 2);
  EXPECT_EQ(c.done, 1);
}

TEST_F(LocalAdLayerTest, PlayingOnlyDuringTheViewAndNotWhileTheCallbackIsPending) {
  LocalAdLayer layer;
  Calls c;
  layer.ShowRewardAD("FlyAD", c.Done(), c.Failed());
  // 1.4 s is still inside the default view and 1.55 s is past it. Between the end of the view and
  // the callback, nothing is playing but the layer is not free either.
  Run(layer, 1.4);
  EXPECT_TRUE(layer.IsPlayingAD());
  Run(layer, 0.15);  // past the view, inside the callback delay
  EXPECT_FALSE(layer.IsPlayingAD());
  EXPECT_EQ(c.done, 0);
  EXPECT_FALSE(layer.IsRewardADReady()) << "the pending reward still holds the layer";
}

TEST_F(LocalAdLayerTest, ShowWhileAnAdRunsIsIgnoredAndTheFirstStillCompletesOnce) {
  LocalAdLayer layer;
  Calls first, second;
  layer.ShowRewardAD("FlyAD", first.Done(), first.Failed());
  layer.ShowRewardAD("FreeUpProfit", second.Done(), second.Failed());
  // Long enough for both ads in turn, so this also shows that the second request was dropped, not
  // queued.
  Run(layer, 5);
  EXPECT_EQ(first.done, 1);
  EXPECT_EQ(second.done + second.failed, 0);
}

TEST_F(LocalAdLayerTest, DoneMayStartTheNextAd) {
  LocalAdLayer::Timing noReload;
  // With a reload time the request made inside done would find nothing loaded and be refused.
  noReload.reloadSeconds = 0;
  LocalAdLayer layer(LocalAdLayer::Mode::Ready, noReload);
  Calls second;
  int firstDone = 0;
  layer.ShowRewardAD(
      "FlyAD",
      [&] {
        ++firstDone;
        // Runs inside the layer's own callback. It works only if the layer has let go of the first
        // ad before calling done, because a request during a running ad is ignored.
        layer.ShowRewardAD("FreeMergeNeedle", second.Done(), second.Failed());
      },
      {});
  Run(layer, 5);
  EXPECT_EQ(firstDone, 1);
  EXPECT_EQ(second.done, 1);
}

TEST_F(LocalAdLayerTest, NoneModeIsNeverReadyAndRunsNoCallback) {
  LocalAdLayer layer(LocalAdLayer::Mode::None);
  EXPECT_FALSE(layer.IsRewardADReady());
  EXPECT_FALSE(layer.IsInterstitialADReady());
  Calls c;
  // A request refused as not ready runs neither callback, not even the failure one, so a caller
  // must not wait for an answer.
  layer.ShowRewardAD("FlyAD", c.Done(), c.Failed());
  layer.ShowInterstitialAD();
  EXPECT_FALSE(layer.IsPlayingAD());
  Run(layer, 5);
  EXPECT_EQ(c.done, 0);
  EXPECT_EQ(c.failed, 0);
  EXPECT_TRUE(cap.Contains(plat::LogLevel::Info, "Ad rewarded FlyAD: not ready"));
}

TEST_F(LocalAdLayerTest, FailModeReportsReadyButEveryShowFailsOnTheNextFrame) {
  LocalAdLayer layer(LocalAdLayer::Mode::Fail);
  EXPECT_TRUE(layer.IsRewardADReady());
  Calls c;
  layer.ShowRewardAD("FreeDesignateAddNeedle", c.Done(), c.Failed());
  EXPECT_EQ(c.failed, 0) << "never inside the request";
  EXPECT_TRUE(layer.IsPlayingAD()) << "the failure notice is up";
  Frame(layer);
  EXPECT_EQ(c.failed, 1);
  Run(layer, 5);
  EXPECT_EQ(c.failed, 1);
  EXPECT_EQ(c.done, 0);
  EXPECT_FALSE(layer.IsPlayingAD());
  // The game passes no failure callback: that must be harmless too.
  layer.ShowRewardAD("FlyAD", c.Done(), {});
  Run(layer, 5);
  EXPECT_EQ(c.done, 0);
}

TEST_F(LocalAdLayerTest, InterstitialReturnsAtOncePlaysBrieflyAndIsPaced) {
  LocalAdLayer layer;
  ASSERT_TRUE(layer.IsInterstitialADReady());
  layer.ShowInterstitialAD();
  EXPECT_TRUE(layer.IsPlayingAD()) << "the request only starts the view";
  EXPECT_FALSE(layer.IsRewardADReady()) << "one ad on screen at a time";
  Run(layer, LocalAdLayer::kInterstitialViewSeconds + 0.05);
  EXPECT_FALSE(layer.IsPlayingAD());
  EXPECT_TRUE(layer.IsRewardADReady());

  // The view is over but the interval is not: being free for a rewarded ad does not mean being
  // ready for an interstitial.
  EXPECT_FALSE(layer.IsInterstitialADReady());
  layer.ShowInterstitialAD();
  EXPECT_FALSE(layer.IsPlayingAD()) << "too soon after the last one";

  Run(layer, LocalAdLayer::kInterstitialInterval);
  EXPECT_TRUE(layer.IsInterstitialADReady());
  layer.ShowInterstitialAD();
  EXPECT_TRUE(layer.IsPlayingAD());
  EXPECT_TRUE(cap.Contains(plat::LogLevel::Info, "Ad request: interstitial"));
}

TEST_F(LocalAdLayerTest, NoInterstitialDuringARewardedAdOrInFailMode) {
  LocalAdLayer layer;
  layer.ShowRewardAD("FlyAD", {}, {});
  layer.ShowInterstitialAD();
  // Covers the rewarded view and its callback delay, so only the pacing could still hold back an
  // interstitial.
  Run(layer, 1.7);
  EXPECT_FALSE(layer.IsPlayingAD());
  EXPECT_TRUE(layer.IsInterstitialADReady()) << "the skipped request did not start the pacing";

  LocalAdLayer failing(LocalAdLayer::Mode::Fail);
  failing.ShowInterstitialAD();
  // Unlike a rewarded ad in this mode, an interstitial puts up no failure notice.
  EXPECT_FALSE(failing.IsPlayingAD());
}

TEST(LocalAdLayerMode, ParsesTheCommandLineWords) {
  EXPECT_EQ(LocalAdLayer::ParseMode("ready"), LocalAdLayer::Mode::Ready);
  EXPECT_EQ(LocalAdLayer::ParseMode("none"), LocalAdLayer::Mode::None);
  EXPECT_EQ(LocalAdLayer::ParseMode("fail"), LocalAdLayer::Mode::Fail);
  // The words are case-sensitive, and an unknown one gives nullopt instead of a default mode.
  EXPECT_EQ(LocalAdLayer::ParseMode("Ready"), std::nullopt);
  EXPECT_EQ(LocalAdLayer::ParseMode(""), std::nullopt);
}

TEST(AdLayerCurrent, DefaultsToAReadyLocalLayerAndCanBeReplaced) {
  FreshWorld world;
  auto* local = dynamic_cast<LocalAdLayer*>(&AdLayer::Current());
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(local->mode(), LocalAdLayer::Mode::Ready);

  AdLayer::SetCurrent(std::make_unique<LocalAdLayer>(LocalAdLayer::Mode::None));
  EXPECT_FALSE(AdLayer::Current().IsRewardADReady());
  // Null brings back a default layer. The layer set just before was never ready, so being ready
  // now proves the change.
  AdLayer::SetCurrent(nullptr);
  EXPECT_TRUE(AdLayer::Current().IsRewardADReady());
}

}  // namespace

TEST_F(LocalAdLayerTest, ALongFrameStillLeavesTheDelayBetweenRewardAndDone) {
  LocalAdLayer layer;
  Calls c;
  layer.ShowRewardAD("FlyAD", c.Done(), c.Failed());
  std::optional<double> earnedAt;
  while (!c.doneAt && plat::Time::unscaledTime() < 10) {
    // A frame this long could cover both the end of the view and the delay. The delay must
    // therefore count from the frame that earned the reward, which is why the bound below allows
    // no frame of slack, unlike the first test.
    plat::Time::BeginFrame(plat::Time::kMaxStep);  // a stalled frame, clamped
    layer.Update();
    if (!earnedAt && cap.Contains(plat::LogLevel::Info, "Ad rewarded FlyAD: reward earned"))
      earnedAt = plat::Time::unscaledTime();
  }
  ASSERT_TRUE(earnedAt && c.doneAt);
  EXPECT_GE(*c.doneAt - *earnedAt, AdLayer::kRewardCallbackDelay - 1e-6);
  EXPECT_EQ(c.done, 1);
}

namespace {
using Kind = AdLayer::Panel::Kind;
}  // namespace

// The game's timing, as the command line gives it: 5 s in a window, 0 headless.
TEST_F(LocalAdLayerTest, TheRewardComesOnceATenthAfterTheCountdownEndsAndNeverAfterAnEarlyClose) {
  for (const double seconds : {5.0, 0.0}) {
    SCOPED_TRACE(seconds);
    LocalAdLayer layer(LocalAdLayer::Mode::Ready, LocalAdLayer::TimingFor(seconds));
    ASSERT_TRUE(layer.IsRewardADReady());
    Calls c;
    // The clock runs on from one pass to the next, so times here are taken relative to this start.
    const double start = plat::Time::unscaledTime();
    layer.ShowRewardAD("FlyAD", c.Done(), c.Failed());
    EXPECT_EQ(layer.CurrentPanel().kind, Kind::Rewarded);
    // Exact equality holds because no frame has run since the request.
    EXPECT_EQ(layer.CurrentPanel().secondsLeft, seconds);

    std::optional<double> endedAt;
    while (!c.doneAt && plat::Time::unscaledTime() < start + 20) {
      Frame(layer);
      // The first frame without a panel marks the end of the countdown. For 5 s that is between 5
      // s and one frame later; for 0 it is the next frame.
      if (!endedAt && layer.CurrentPanel().kind == Kind::None) endedAt = plat::Time::unscaledTime();
    }
    ASSERT_TRUE(endedAt && c.doneAt);
    EXPECT_GE(*endedAt - start, seconds - 1e-6) << "the whole countdown";
    EXPECT_LT(*endedAt - start, seconds + kStep + 1e-6);
    EXPECT_GE(*c.doneAt - *endedAt, AdLayer::kRewardCallbackDelay - 1e-6);
    EXPECT_LT(*c.doneAt - *endedAt, AdLayer::kRewardCallbackDelay + kStep);
    // Would catch a second callback, and also outlasts the reload so that the next request is
    // accepted.
    Run(layer, 10);
    EXPECT_EQ(c.done, 1);
    EXPECT_EQ(c.failed, 0);

    // Closed a second before the end (at once for no countdown): nothing, ever.
    ASSERT_TRUE(layer.IsRewardADReady());
    Calls early;
    layer.ShowRewardAD("FreeAddNeedle", early.Done(), early.Failed());
    // For 5 s this runs 4 s; for 0 it is -1 and runs no frame, so the ad is closed before its
    // first Update could earn the reward.
    Run(layer, seconds - 1);
    ASSERT_TRUE(layer.IsPlayingAD());
    layer.ClosePanel();
    EXPECT_FALSE(layer.IsPlayingAD());
    EXPECT_EQ(layer.CurrentPanel().kind, Kind::None);
    Run(layer, 10);
    EXPECT_EQ(early.done + early.failed, 0);
    EXPECT_TRUE(cap.Contains(plat::LogLevel::Info, "Ad rewarded FreeAddNeedle: closed early, no reward"));
  }
}

TEST_F(LocalAdLayerTest, ARewardedAdIsReadyAgainOnlyAFewSecondsAfterEachShow) {
  LocalAdLayer layer(LocalAdLayer::Mode::Ready, LocalAdLayer::TimingFor(0));
  // The reload applies whether the ad was watched or closed early. The second pass needs the first
  // to have left the layer ready again.
  for (const bool closedEarly : {false, true}) {
    SCOPED_TRACE(closedEarly);
    ASSERT_TRUE(layer.IsRewardADReady());
    Calls c;
    layer.ShowRewardAD("FlyAD", c.Done(), {});
    if (closedEarly) layer.ClosePanel();
    else Frame(layer);  // no countdown: earned on the next frame
    ASSERT_FALSE(layer.IsPlayingAD());
    // Stops 0.1 s short of the reload time; the run of 0.2 s further down then crosses it. Done
    // has already run by now, so it does not wait for the reload.
    Run(layer, LocalAdLayer::kReloadSeconds - 0.1);
    EXPECT_EQ(c.done, closedEarly ? 0 : 1);
    EXPECT_FALSE(layer.IsRewardADReady());
    Calls tooSoon;
    // This refused request must not restart the reload either, or the layer would not be ready 0.2
    // s later.
    layer.ShowRewardAD("FreeMergeNeedle", tooSoon.Done(), tooSoon.Failed());
    EXPECT_FALSE(layer.IsPlayingAD()) << "nothing loaded, nothing shown";
    Run(layer, 0.2);
    EXPECT_TRUE(layer.IsRewardADReady());
    EXPECT_EQ(tooSoon.done + tooSoon.failed, 0);
  }
}

TEST_F(LocalAdLayerTest, AFailedShowPutsUpANoticeAndCallsOnlyTheFailureCallback) {
  LocalAdLayer layer(LocalAdLayer::Mode::Fail, LocalAdLayer::TimingFor(5));
  Calls c;
  layer.ShowRewardAD("FlyAD", c.Done(), c.Failed());
  EXPECT_EQ(layer.CurrentPanel().kind, Kind::Failure);
  EXPECT_EQ(layer.CurrentPanel().secondsLeft, LocalAdLayer::kFailureNoticeSeconds);
  Frame(layer);
  EXPECT_EQ(c.failed, 1);
  Run(layer, LocalAdLayer::kFailureNoticeSeconds);
  EXPECT_FALSE(layer.IsPlayingAD()) << "the notice goes by itself";
  EXPECT_TRUE(layer.IsRewardADReady()) << "still offered, still failing";

  layer.ShowRewardAD("FlyAD", c.Done(), c.Failed());
  // Dismissed before any frame has run, yet the count of 2 below shows that the failure callback
  // still comes. Closing a rewarded ad early, by contrast, drops both of its callbacks.
  layer.ClosePanel();  // the player may dismiss it sooner
  EXPECT_FALSE(layer.IsPlayingAD());
  Run(layer, 10);
  EXPECT_EQ(c.failed, 2);
  EXPECT_EQ(c.done, 0);
}

TEST_F(LocalAdLayerTest, InterstitialsComeAtMostOnceAMinuteAndRequestsBetweenShowNothing) {
  LocalAdLayer layer(LocalAdLayer::Mode::Ready, LocalAdLayer::TimingFor(5));
  const double start = plat::Time::unscaledTime();
  layer.ShowInterstitialAD();
  ASSERT_EQ(layer.CurrentPanel().kind, Kind::Interstitial);
  EXPECT_EQ(layer.CurrentPanel().secondsLeft, 5);
  Run(layer, 1);
  layer.ClosePanel();
  EXPECT_FALSE(layer.IsPlayingAD());

  // A request every ten seconds, as customers leave: only those a minute after the last shown one show.
  std::vector<int> shownAt;
  for (int t = 5; t <= 125; t += 10) {
    // Runs up to an absolute time, so the rounding of whole frames does not add up over the 13
    // requests.
    Run(layer, start + t - plat::Time::unscaledTime());
    layer.ShowInterstitialAD();
    if (layer.IsPlayingAD()) shownAt.push_back(t);
    else EXPECT_EQ(layer.CurrentPanel().kind, Kind::None);
  }
  // The first ad came at 0, so 55 is too soon and 65 shows. The next shows at 125, exactly 60 s
  // later, although its predecessor stayed up until 70: the minute counts from when an ad comes
  // up, and refused requests do not extend it.
  EXPECT_EQ(shownAt, (std::vector<int>{65, 125}));
}

TEST_F(LocalAdLayerTest, TheRewardSoundWrapperForwardsThePanel) {
  // The wrapper takes ownership of the layer, so the test reaches the panel only through the
  // wrapper's own methods.
  auto layer = SoundMgr::WithRewardSound(std::make_unique<LocalAdLayer>(LocalAdLayer::Mode::Ready,
                                                                        LocalAdLayer::TimingFor(5)));
  Calls c;
  layer->ShowRewardAD("FlyAD", c.Done(), c.Failed());
  EXPECT_EQ(layer->CurrentPanel().kind, Kind::Rewarded);
  layer->ClosePanel();
  EXPECT_FALSE(layer->IsPlayingAD());
}
