/*
 * Checks the thin facade through which the game asks for ads. Most tests put a recording layer in
 * place of the current one and look at what reaches it: placement names, callbacks and queries.
 * The last test runs the local layer instead, whose reward arrives through its frame updates.
 */
#include "simulation/MyAdManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Time.h"
#include "platform/log/Log.h"
#include "services/AdLayer.h"
#include "services/LocalAdLayer.h"
#include "support/FreshWorld.h"

namespace {

// Records what the facade asks of the layer and answers as told.
class SpyAdLayer : public AdLayer {
 public:
  bool IsRewardADReady() const override { return ready; }
  // Keeps both callbacks without running them, so a test decides when an ad ends and how. A later
  // call replaces the pair, while the placements add up.
  void ShowRewardAD(const std::string& placement, Callback done, Callback failed) override {
    placements.push_back(placement);
    lastDone = std::move(done);
    lastFailed = std::move(failed);
  }
  void ShowInterstitialAD() override { ++interstitials; }
  // The facade still passes on an interstitial request although this says none is ready, so the
  // decision is left to the layer.
  bool IsInterstitialADReady() const override { return false; }
  bool IsPlayingAD() const override { return playing; }
  void Update() override {}

  bool ready = true;
  bool playing = false;
  int interstitials = 0;
  std::vector<std::string> placements;
  Callback lastDone, lastFailed;
};

class MyAdManagerTest : public FreshWorldTest {
 protected:
  MyAdManagerTest() {
    auto s = std::make_unique<SpyAdLayer>();
    // The pointer is taken before ownership moves to AdLayer. It stays usable as long as this
    // layer remains the current one.
    spy = s.get();
    AdLayer::SetCurrent(std::move(s));
  }
  SpyAdLayer* spy;
};

TEST_F(MyAdManagerTest, EachPurposeIsShownUnderItsPlacementName) {
  const std::pair<AdType, const char*> cases[] = {{AdType::FlyAD, "FlyAD"},
                                                  {AdType::FreeMergeNeedle, "FreeMergeNeedle"},
                                                  {AdType::FreeAddNeedle, "FreeAddNeedle"},
                                                  {AdType::FreeUpProfit, "FreeUpProfit"},
                                                  {AdType::FreeDesignateAddNeedle, "FreeDesignateAddNeedle"}};
  std::vector<std::string> expected;
  for (const auto& [type, name] : cases) {
    MyAdManager::ShowRewardAD(type, [] {});
    expected.push_back(name);
  }
  EXPECT_EQ(spy->placements, expected);
}

TEST_F(MyAdManagerTest, CallbacksAndQueriesPassThroughUnchanged) {
  int done = 0, failed = 0;
  MyAdManager::ShowRewardAD(AdType::FreeUpProfit, [&] { ++done; }, [&] { ++failed; });
  EXPECT_EQ(done + failed, 0) << "the layer decides when";
  spy->lastDone();
  spy->lastFailed();
  EXPECT_EQ(done, 1);
  EXPECT_EQ(failed, 1);

  // Without a third argument the layer must receive an empty function, which it can test for. A
  // wrapper around nothing would look callable.
  MyAdManager::ShowRewardAD(AdType::FlyAD, [] {});
  EXPECT_FALSE(spy->lastFailed) << "no failure operation stays none";

  // The two flags are set to opposite values and then swapped, so a query that read the wrong one
  // would fail in both rounds.
  spy->ready = false;
  spy->playing = true;
  EXPECT_FALSE(MyAdManager::IsRewardADReady());
  EXPECT_TRUE(MyAdManager::IsShowAD());
  spy->ready = true;
  spy->playing = false;
  EXPECT_TRUE(MyAdManager::IsRewardADReady());
  EXPECT_FALSE(MyAdManager::IsShowAD());

  MyAdManager::ShowInterstitialAD();
  EXPECT_EQ(spy->interstitials, 1);
}

TEST_F(MyAdManagerTest, LogEventIsANameOnlyAnalyticsEvent) {
  plat::LogCapture cap;
  MyAdManager::LogEvent("OpenMap");
  EXPECT_TRUE(cap.Contains(plat::LogLevel::Info, "Analytics event OpenMap"));
  // A colon after the name would introduce a value, as in UnlockScene:1.
  EXPECT_FALSE(cap.Contains("OpenMap:"));
}

// Stands outside the fixture, which would install the recording layer. The local FreshWorld
// provides the clean start instead.
TEST(MyAdManagerLocal, ARewardThroughTheLocalLayerIsGrantedOnce) {
  FreshWorld world;
  AdLayer::SetCurrent(std::make_unique<LocalAdLayer>(LocalAdLayer::Mode::Ready));
  ASSERT_TRUE(MyAdManager::IsRewardADReady());
  int granted = 0;
  MyAdManager::ShowRewardAD(AdType::FreeAddNeedle, [&] { ++granted; });
  EXPECT_TRUE(MyAdManager::IsShowAD());
  // Ten seconds of frames run on well after the grant, so a reward paid a second time would be
  // counted.
  for (int i = 0; i < 600; ++i) {
    plat::Time::BeginFrame(1 / 60.f);
    AdLayer::Current().Update();
  }
  EXPECT_EQ(granted, 1);
}

}  // namespace
