#include "services/LocalAdLayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/core/Time.h"
#include "platform/log/Log.h"
#include "support/FreshWorld.h"

namespace {

constexpr float kStep = 1 / 60.f;

class LocalAdLayerTest : public FreshWorldTest {
 protected:

  // Runs frames for about `seconds` of real time.
  void Run(LocalAdLayer& layer, double seconds) {
    const double end = plat::Time::unscaledTime() + seconds;
    while (plat::Time::unscaledTime() < end - 1e-9) Frame(layer);
  }
  void Frame(LocalAdLayer& layer) {
    plat::Time::BeginFrame(kStep);
    layer.Update();
  }

  plat::LogCapture cap;
};

struct Calls {
  int done = 0;
  int failed = 0;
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
  while (!c.doneAt && plat::Time::unscaledTime() < 10) {
    Frame(layer);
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
  Run(layer, 5);
  EXPECT_EQ(first.done, 1);
  EXPECT_EQ(second.done + second.failed, 0);
}

TEST_F(LocalAdLayerTest, DoneMayStartTheNextAd) {
  LocalAdLayer layer;
  Calls second;
  int firstDone = 0;
  layer.ShowRewardAD(
      "FlyAD",
      [&] {
        ++firstDone;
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
  EXPECT_FALSE(layer.IsPlayingAD());
  Frame(layer);
  EXPECT_EQ(c.failed, 1);
  Run(layer, 5);
  EXPECT_EQ(c.failed, 1);
  EXPECT_EQ(c.done, 0);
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
  Run(layer, 1.7);
  EXPECT_FALSE(layer.IsPlayingAD());
  EXPECT_TRUE(layer.IsInterstitialADReady()) << "the skipped request did not start the pacing";

  LocalAdLayer failing(LocalAdLayer::Mode::Fail);
  failing.ShowInterstitialAD();
  EXPECT_FALSE(failing.IsPlayingAD());
}

TEST(LocalAdLayerMode, ParsesTheCommandLineWords) {
  EXPECT_EQ(LocalAdLayer::ParseMode("ready"), LocalAdLayer::Mode::Ready);
  EXPECT_EQ(LocalAdLayer::ParseMode("none"), LocalAdLayer::Mode::None);
  EXPECT_EQ(LocalAdLayer::ParseMode("fail"), LocalAdLayer::Mode::Fail);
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
    plat::Time::BeginFrame(plat::Time::kMaxStep);  // a stalled frame, clamped
    layer.Update();
    if (!earnedAt && cap.Contains(plat::LogLevel::Info, "Ad rewarded FlyAD: reward earned"))
      earnedAt = plat::Time::unscaledTime();
  }
  ASSERT_TRUE(earnedAt && c.doneAt);
  EXPECT_GE(*c.doneAt - *earnedAt, AdLayer::kRewardCallbackDelay - 1e-6);
  EXPECT_EQ(c.done, 1);
}
