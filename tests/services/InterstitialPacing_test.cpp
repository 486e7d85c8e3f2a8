// The game's interstitial pacing, through the local ad layer that applies it.
#include "services/InterstitialPacing.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "frame/save/LocalSave.h"
#include "platform/core/Time.h"
#include "platform/log/Log.h"
#include "services/LocalAdLayer.h"
#include "support/FreshWorld.h"
#include "support/HeapCounter.h"

namespace {

using Kind = AdLayer::Panel::Kind;
constexpr float kStep = 0.25f;  // coarse frames: these rules count minutes

class InterstitialPacingTest : public FreshWorldTest {
 protected:
  InterstitialPacingTest() { MakeLayer(); }

  // A new run of the game: a new layer and pacing over the same store.
  void MakeLayer() {
    layer = std::make_unique<LocalAdLayer>(LocalAdLayer::Mode::Ready);
    layer->SetPacing(std::make_unique<InterstitialPacing>(
        InterstitialPacing::Hooks{[this] { return busy; }, [this] { return firstTreatment; }}));
  }
  void Run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += kStep) {
      plat::Time::BeginFrame(kStep);
      layer->Update();
    }
  }
  // Asks as the game does; true when an interstitial came up. It is closed again at once.
  bool Ask() {
    layer->ShowInterstitialAD();
    const bool shown = layer->CurrentPanel().kind == Kind::Interstitial;
    if (shown) layer->ClosePanel();
    return shown;
  }
  // The first minutes of play are over and the quiet after the last panel has passed.
  void PastTheFirstMinutes() { Run(InterstitialPacing::kFirstPlaySeconds); }

  bool busy = false;
  bool firstTreatment = false;
  std::unique_ptr<LocalAdLayer> layer;
  plat::LogCapture cap;
};

}  // namespace

TEST_F(InterstitialPacingTest, NoneInTheFirstTenMinutesOfPlayCountedAcrossRuns) {
  // Five minutes in one run, then the game is closed: the store keeps what was played.
  Run(300);
  EXPECT_FALSE(Ask());
  EXPECT_TRUE(cap.Contains("Ad interstitial: held back (in the first minutes of play)"));
  EXPECT_NEAR(LocalSave::GetFloat(InterstitialPacing::PlaySecondsName, 0), 300, 1.0);

  MakeLayer();
  Run(299);
  EXPECT_FALSE(Ask()) << "nine minutes and 59 seconds of play in all";
  Run(1);
  EXPECT_TRUE(Ask()) << "ten minutes in all";
  EXPECT_TRUE(cap.Contains("Ad interstitial: shown"));
}

TEST_F(InterstitialPacingTest, AtMostOneEveryThreeMinutesAndRewardedAdsAreNeverHeldBack) {
  PastTheFirstMinutes();
  EXPECT_TRUE(Ask());
  struct Step {
    double wait;
    bool shows;
  };
  // Counted from the last one shown; requests held back in between change nothing.
  const Step steps[] = {{2.5, false}, {60, false}, {115, false}, {2.5, true}, {179, false}, {1.25, true}};
  for (const Step& s : steps) {
    Run(s.wait);
    EXPECT_EQ(Ask(), s.shows) << "after " << s.wait << " s more";
  }
  // A rewarded ad in between: always ready, never paced.
  Run(3);
  EXPECT_TRUE(layer->IsRewardADReady());
  int rewards = 0;
  layer->ShowRewardAD("FreeAddNeedle", [&] { ++rewards; }, {});
  Run(2);
  EXPECT_EQ(rewards, 1);
}

TEST_F(InterstitialPacingTest, NeverOverAMergeACardADialogOrAnAdNorInTheTwoSecondsAfter) {
  PastTheFirstMinutes();
  // Something is up: a merge flight, the new-level card, a dialog.
  busy = true;
  Run(5);
  EXPECT_FALSE(Ask());
  EXPECT_TRUE(cap.Contains("Ad interstitial: held back (the game is busy)"));
  busy = false;
  Run(1.5);
  EXPECT_FALSE(Ask()) << "1.5 s after it closed";
  Run(0.5);
  EXPECT_TRUE(Ask()) << "2 s after it closed";

  // A rewarded ad's panel counts as well.
  Run(InterstitialPacing::kIntervalSeconds);
  layer->ShowRewardAD("FlyAD", {}, {});
  ASSERT_EQ(layer->CurrentPanel().kind, Kind::Rewarded);
  EXPECT_FALSE(Ask());
  layer->ClosePanel();
  Run(1);
  EXPECT_FALSE(Ask()) << "1 s after the ad panel closed";
  Run(1);
  EXPECT_TRUE(Ask());
}

TEST_F(InterstitialPacingTest, NeverInTheFirstTreatment) {
  PastTheFirstMinutes();
  firstTreatment = true;
  EXPECT_FALSE(Ask());
  EXPECT_TRUE(cap.Contains("Ad interstitial: held back (in the first treatment)"));
  firstTreatment = false;
  EXPECT_TRUE(Ask());
}

TEST_F(InterstitialPacingTest, AStoredPlayTimeThatIsNotANumberCountsAsNone) {
  for (const float bad : {-50.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    SCOPED_TRACE(bad);
    LocalSave::SetFloat(InterstitialPacing::PlaySecondsName, bad);
    MakeLayer();
    Run(1);
    EXPECT_FALSE(Ask());
    EXPECT_NEAR(layer->pacing()->playSeconds(), 1.0, 0.01);
  }
}

// The play time is written through every second of every run: once its key is in the store,
// writing it again allocates nothing.
TEST_F(InterstitialPacingTest, CountingThePlayTimeAllocatesNothing) {
  Run(2);
  const heap_counter::Since since;
  Run(5);
  EXPECT_EQ(since.allocations(), 0);
  EXPECT_NEAR(LocalSave::GetFloat(InterstitialPacing::PlaySecondsName, 0), 7, 1.0);
}
