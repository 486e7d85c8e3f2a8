/*
 * Drives a local ad layer and its panel frame by frame and checks what the player can reach
 * meanwhile. The fixture puts one button on the normal canvas and one on the system canvas, then
 * installs a layer with 5 s timing. Taps go through UiInput, and each one also advances two
 * frames, so tapping uses up ad time. The tests cover an ad closed early, one watched to its end
 * and one that fails.
 */
#include "ui/AdPanelView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/Time.h"
#include "platform/resources/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasLayer.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiRoot.h"
#include "services/LocalAdLayer.h"
#include "support/FreshWorld.h"
#include "support/UiTestTree.h"
#include "ui/UIRootTwoD.h"
#include "ui/WindowFramework.h"

namespace {

using plat::SceneObject;
using plat::ui::UiInput;
using Kind = AdLayer::Panel::Kind;
constexpr float kStep = 1 / 60.f;

// The shipped UI root with a HUD button on the normal layer and a tip button on the system
// layer, and the game's ad timing of a window (5 s).
class AdPanelViewTest : public FreshWorldTest {
 protected:
  void SetUp() override {
    RegisterWindowComponents(plat::ComponentRegistry::Main());
    UIRootTwoD* ui = UIRootTwoD::Ensure();
    ASSERT_NE(ui, nullptr);
    root = plat::ui::UiRoot::Main();
    hud = uitest::ButtonBox(&ui->normalCanvas()->sceneObject(), "Start", {300, 120}, {0, -500});
    hud->AddListener([this] { ++hudClicks; });
    tip = uitest::ButtonBox(&ui->systemCanvas()->sceneObject(), "Tip", {300, 120}, {0, 500});
    // Shares the counter with the HUD button, so a tap on each adds up to 2.
    tip->AddListener([this] { ++hudClicks; });
    // mode is read here, so a derived fixture has to set it before calling this SetUp.
    AdLayer::SetCurrent(std::make_unique<LocalAdLayer>(mode, LocalAdLayer::TimingFor(5)));
  }

  // One frame as the wiring runs it: the layer, then its panel.
  void Frame() {
    // The layer updates before the sync, so the panel shows this frame's state and not the last
    // one's.
    plat::Time::BeginFrame(kStep);
    AdLayer::Current().Update();
    AdPanelView::SyncCurrent();
  }
  void Run(double seconds) {
    // Adding 0.5 rounds to whole frames: 4.9 s becomes 294, 0.2 s becomes 12.
    for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5); ++i) Frame();
  }
  glm::vec2 CentreOf(SceneObject& obj) {
    plat::ui::UiRect r;
    EXPECT_TRUE(root->ScreenRect(obj, r));
    return r.center();
  }
  // Down in one frame, up in the next; whether the world got the press.
  bool Tap(glm::vec2 px) {
    UiInput::BeginFrame();
    UiInput::Press(px);
    // Read before the next BeginFrame, since the answer holds for the current input frame only.
    const bool world = UiInput::WorldPressedThisFrame();
    Frame();
    UiInput::BeginFrame();
    UiInput::Release(px);
    Frame();
    return world;
  }
  SceneObject* Panel() { return root->sceneObject().Find(AdPanelView::kObjectName); }
  bool PanelShown() { return Panel() && Panel()->activeInHierarchy(); }
  // Dereferences the panel, so call it only once the panel exists.
  std::string Countdown() { return Panel()->Find("Root/Ad/Countdown")->GetComponent<plat::ui::Text>()->text(); }

  LocalAdLayer::Mode mode = LocalAdLayer::Mode::Ready;
  plat::ui::UiRoot* root = nullptr;
  plat::ui::Button* hud = nullptr;
  plat::ui::Button* tip = nullptr;
  int hudClicks = 0;
};

TEST_F(AdPanelViewTest, NothingUnderThePanelCanBeTappedUntilItIsClosed) {
  const glm::vec2 onHud = CentreOf(hud->sceneObject());
  const glm::vec2 onTip = CentreOf(tip->sceneObject());
  const glm::vec2 onWorld{40, 40};  // bare 3D scene: a camera drag or a tap boost
  // Passing needs both taps to run and both to be kept from the world, hence the 2 clicks below.
  ASSERT_FALSE(Tap(onHud) || Tap(onTip));
  ASSERT_TRUE(Tap(onWorld));
  ASSERT_EQ(hudClicks, 2);
  hudClicks = 0;

  int rewards = 0;
  AdLayer::Current().ShowRewardAD("FlyAD", [&] { ++rewards; }, {});
  Frame();
  ASSERT_TRUE(PanelShown());
  EXPECT_EQ(Panel()->parent(), &root->sceneObject());
  EXPECT_GT(Panel()->GetComponent<plat::ui::CanvasLayer>()->sortOrder,
            UIRootTwoD::Instance()->systemCanvas()->sceneObject().GetComponent<plat::ui::CanvasLayer>()->sortOrder);
  EXPECT_EQ(Countdown(), "Reward in 5");
  // Three taps take 6 frames, 0.1 s; the countdown rounds up, so it still reads 5.
  for (const glm::vec2 at : {onHud, onTip, onWorld}) EXPECT_FALSE(Tap(at)) << "the world got a press";
  EXPECT_EQ(hudClicks, 0);
  EXPECT_EQ(Countdown(), "Reward in 5") << "4.9 s left";
  Run(1);
  EXPECT_EQ(Countdown(), "Reward in 4");

  Tap(CentreOf(*Panel()->Find("Root/Close")));
  EXPECT_FALSE(PanelShown());
  EXPECT_FALSE(AdLayer::Current().IsPlayingAD());
  // Runs well past the 5 s view, so a reward still pending would arrive and be counted.
  Run(10);
  EXPECT_EQ(rewards, 0) << "closed early";
  Tap(onHud);
  EXPECT_TRUE(Tap(onWorld));
  EXPECT_EQ(hudClicks, 1);
}

TEST_F(AdPanelViewTest, WatchedToTheEndThePanelGoesAndTheRewardFollows) {
  int rewards = 0;
  AdLayer::Current().ShowRewardAD("FreeAddNeedle", [&] { ++rewards; }, {});
  // 294 frames leave 0.1 s, which rounds up to 1.
  Run(4.9);
  EXPECT_TRUE(PanelShown());
  EXPECT_EQ(Countdown(), "Reward in 1");
  Run(0.2);
  EXPECT_FALSE(PanelShown());
  // The panel goes first; the reward callback follows after a short delay.
  Run(0.1);
  EXPECT_EQ(rewards, 1);
}

class FailingAdPanelViewTest : public AdPanelViewTest {
 protected:
  void SetUp() override {
    // Set first, because the base SetUp builds the ad layer from it.
    mode = LocalAdLayer::Mode::Fail;
    AdPanelViewTest::SetUp();
  }
};

TEST_F(FailingAdPanelViewTest, AFailedAdShowsTheNoticeInsteadOfTheAd) {
  int failures = 0;
  AdLayer::Current().ShowRewardAD("FlyAD", [] { FAIL() << "no reward from a failed ad"; }, [&] { ++failures; });
  Frame();
  ASSERT_TRUE(PanelShown());
  EXPECT_EQ(failures, 1);
  EXPECT_FALSE(Panel()->Find("Root/Ad")->activeSelf());
  SceneObject* notice = Panel()->Find("Root/Failed");
  EXPECT_TRUE(notice->activeSelf());
  EXPECT_EQ(notice->Find("Message")->GetComponent<plat::ui::Text>()->text(), "No ad could be shown");
  // The notice blocks the HUD just as the ad does.
  Tap(CentreOf(hud->sceneObject()));
  EXPECT_EQ(hudClicks, 0);
  // The frame and the tap above have already used 3 frames, so this full duration passes the
  // notice's end.
  Run(LocalAdLayer::kFailureNoticeSeconds);
  EXPECT_FALSE(PanelShown());
}

}  // namespace
