#pragma once
// The dialog windows on a booted simulation: the shipped layouts, the UI root, the language
// table, the local ad layer, and frames run through the real frame loop (components, routines,
// tweens, ad callbacks, animators). The simulation's window hooks reach the real windows, as the
// app's wiring connects them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frame/tables/RefDataMgr.h"
#include "frame/tables/RefUnits.h"
#include "platform/anim/Animator.h"
#include "platform/fx/Effects.h"
#include "platform/loop/FrameLoop.h"
#include "platform/resources/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiRoot.h"
#include "services/AdLayer.h"
#include "services/LanguageMgr.h"
#include "services/LocalAdLayer.h"
#include "simulation/AdMgr.h"
#include "support/SimFixture.h"
#include "ui/NewNeedleWindow.h"
#include "ui/RateWindow.h"
#include "ui/WindowFramework.h"
#include "ui/WindowMgr.h"

// An ad layer that takes every request, however many, and answers only when the test says: how
// windows cope with a layer that lets requests overlap or answers one twice.
class ScriptedAdLayer : public AdLayer {
 public:
  struct Request {
    std::string placement;
    Callback done, failed;
  };
  std::vector<Request> requests;

  bool IsRewardADReady() const override { return true; }
  void ShowRewardAD(const std::string& placement, Callback done, Callback failed) override {
    requests.push_back({placement, std::move(done), std::move(failed)});
  }
  void ShowInterstitialAD() override {}
  bool IsInterstitialADReady() const override { return false; }
  bool IsPlayingAD() const override { return false; }
  void Update() override {}
};

class DialogTest : public SimFixture {
 protected:
  static constexpr float kStep = 1.0f / 60.0f;
  // A rewarded ad of the local layer: its view, then the callback's delay, and a frame to spare.
  static constexpr float kAdSeconds =
      static_cast<float>(LocalAdLayer::kRewardViewSeconds) + AdLayer::kRewardCallbackDelay + 0.1f;

  DialogTest() {
    plat::ComponentRegistry& registry = plat::ComponentRegistry::Main();
    RegisterWindowComponents(registry);
    plat::RegisterAnimatorComponents(registry);
    plat::RegisterEffectComponents(registry);
    plat::ui::UiRoot::SetScreenSize({750, 1334});
    RefDataMgr::LoadGeneric<int, RefUnits>(RefUnits::cacheMap);
    LanguageMgr::Instance().Init();
    plat::FrameLoop::AddLatePhase([] { AdLayer::Current().Update(); });
    plat::FrameLoop::AddLatePhase(&plat::AdvanceAnimators);
    SimulationHooks& hooks = SimulationHooks::Get();
    hooks.showNewNeedleWindow = [](int level) {
      if (NewNeedleWindow* w = NewNeedleWindow::InstanceOrReport()) w->ShowWindw(level);
    };
    hooks.showRateWindow = [] { WindowMgr::Instance().OpenWindow<RateWindow>(); };
    BootSimulation();
  }

  static void Ads(LocalAdLayer::Mode mode) { AdLayer::SetCurrent(std::make_unique<LocalAdLayer>(mode)); }
  static ScriptedAdLayer& ScriptedAds() {
    auto layer = std::make_unique<ScriptedAdLayer>();
    ScriptedAdLayer& ads = *layer;
    AdLayer::SetCurrent(std::move(layer));
    return ads;
  }

  static void Run(float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += kStep) plat::FrameLoop::RunFrame(kStep);
  }

  static bool IsOpen(const std::string& name) { return WindowMgr::Instance().IsOpen(name); }

  // A player's tap at the centre of the button's object, through the UI's input routing.
  static void Tap(plat::ui::Button* button) {
    ASSERT_NE(button, nullptr);
    plat::ui::UiRoot* root = plat::ui::UiRoot::Main();
    ASSERT_NE(root, nullptr);
    root->Layout();
    plat::ui::UiRect px;
    ASSERT_TRUE(root->ScreenRect(button->sceneObject(), px));
    const plat::ui::RaycastHit hit = root->Raycast(px.center());
    ASSERT_EQ(hit.button, button) << button->sceneObject().name() << " is covered by "
                                  << (hit.object ? hit.object->name() : std::string("nothing"));
    plat::ui::UiInput::BeginFrame();
    plat::ui::UiInput::Press(px.center());
    plat::ui::UiInput::Release(px.center());
  }

  // Lines of the log at this level that contain the fragment.
  int LogCount(plat::LogLevel level, const std::string& fragment) const {
    int n = 0;
    for (const auto& line : log.Lines()) n += line.level == level && line.text.find(fragment) != std::string::npos;
    return n;
  }
  int AdRequests() const { return LogCount(plat::LogLevel::Info, "Ad request: rewarded"); }
};
