#pragma once
// The simulated world with the HUD open from its shipped layout, on the reference screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/pool/ObjectPool.h"
#include "platform/anim/Animator.h"
#include "platform/fx/Effects.h"
#include "platform/loop/FrameLoop.h"
#include "platform/resources/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiComponents.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiRoot.h"
#include "services/AdLayer.h"
#include "services/LocalAdLayer.h"
#include "simulation/AdMgr.h"
#include "support/SimFixture.h"
#include "ui/HudHooks.h"
#include "ui/HudWindows.h"
#include "ui/MainWindow.h"
#include "ui/WindowFramework.h"
#include "ui/WindowMgr.h"

class HudTest : public SimFixture {
 protected:
  static constexpr float kStep = 1.0f / 60.0f;

  HudTest() {
    plat::ComponentRegistry& registry = plat::ComponentRegistry::Main();
    RegisterWindowComponents(registry);
    plat::RegisterEffectComponents(registry);
    plat::RegisterAnimatorComponents(registry);
    RegisterHudWindows(registry);
    plat::ui::UiRoot::SetScreenSize({750, 1334});
    plat::FrameLoop::AddLatePhase([] { AdLayer::Current().Update(); });
    HudHooks& hooks = HudHooks::Get();
    hooks.changeCameraTreat = [this] { views.push_back("ChangeCameraTreat"); };
    hooks.changeCameraIdle = [this] { views.push_back("ChangeCameraIdle"); };
    hooks.clearNeedleViews = [this] { views.push_back("NeedleViewMgr.Clear"); };
    ObjectPool::Instance().Init();
    BootSimulation();
    OpenHud();
  }

  void OpenHud() {
    WindowMgr::Instance().OpenWindow<MainWindow>();
    hud = MainWindow::Instance();
    ASSERT_NE(hud, nullptr);
  }

  // The bottom panel slid in for `state`, as its sequence leaves it.
  void ShowPanel(BattleState state) {
    BattleMgr::Instance().battleState = state;
    hud->BottomShowAnimation(state);
    Advance(MainWindow::kSlideTime + kStep);
  }
  // Frames of game time; the pointer's one-frame flags are cleared before each.
  static void Advance(float seconds) {
    const int frames = static_cast<int>(seconds / kStep + 0.5f);
    for (int i = 0; i < frames; ++i) {
      plat::ui::UiInput::BeginFrame();
      plat::FrameLoop::RunFrame(kStep);
    }
  }
  // One frame in which the pointer was pressed and released at px (screen pixels).
  static void TapScreen(glm::vec2 px) {
    plat::ui::UiInput::BeginFrame();
    plat::ui::UiInput::Press(px);
    plat::ui::UiInput::Release(px);
    plat::FrameLoop::RunFrame(kStep);
  }
  // A press and release at the centre of the object, as a player's finger.
  static void Tap(plat::SceneObject* obj) {
    ASSERT_NE(obj, nullptr);
    plat::ui::UiRect px;
    ASSERT_TRUE(plat::ui::UiRoot::Main()->ScreenRect(*obj, px)) << obj->name();
    plat::ui::UiInput::BeginFrame();
    plat::ui::UiInput::Press(px.center());
    plat::ui::UiInput::Release(px.center());
  }
  template <class W>
  static void Tap(W* widget) {
    ASSERT_NE(widget, nullptr);
    Tap(&widget->sceneObject());
  }
  // Shown by its own switch (the parents may be hidden for now).
  static bool Shown(const plat::SceneObject* obj) { return obj && obj->activeSelf(); }
  // On screen: it and every parent shown.
  static bool Visible(const plat::SceneObject* obj) { return obj && obj->activeInHierarchy(); }
  static std::string Label(const plat::ui::Text* t) { return t ? t->text() : "<none>"; }
  static glm::vec4 Hex(const char* hex) {
    glm::vec4 c;
    EXPECT_TRUE(plat::ui::ParseHexColor(hex, c)) << hex;
    return c;
  }
  static void SetAds(LocalAdLayer::Mode mode) { AdLayer::SetCurrent(std::make_unique<LocalAdLayer>(mode)); }
  // Count of open windows of a class.
  static bool IsOpen(const std::string& name) { return WindowMgr::Instance().IsOpen(name); }

  std::vector<std::string> views;
  MainWindow* hud = nullptr;
};
