/*
 * Opens and closes small test windows through the window manager and checks what becomes of their
 * hooks, tweens, masks, layers and taps. The fixture first resets the shared state, then writes
 * the layouts into a temporary asset root, since a window is loaded from there when it is first
 * needed. The recording windows append each hook to one shared list, which the tests clear to look
 * at a single stage. Animated windows finish only as Advance steps frames, so a check made right
 * after a call sees the start of an animation.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frame/boot/GameStateMgr.h"
#include "frame/bus/Singleton.h"
#include "platform/core/Time.h"
#include "platform/log/Log.h"
#include "platform/resources/ComponentRegistry.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiRoot.h"
#include "support/TempAssetRoot.h"
#include "ui/BaseWindow.h"
#include "ui/UIRootTwoD.h"
#include "ui/WindowFramework.h"
#include "ui/WindowMgr.h"

namespace {

using plat::SceneObject;
using plat::ui::UiInput;
using Hooks = std::vector<std::string>;

// Shared by all recording windows, so it also shows the order of hooks between two windows, such
// as GroupA closing while GroupB opens. Reset clears it between tests.
Hooks g_hooks;

// Records every hook as "Class.Hook".
template <class T>
class Recording : public BaseWindowWrapper<T> {
 public:
  void InitCtrl() override { Log("InitCtrl"); }
  void OnPreOpen() override { Log("OnPreOpen"); }
  void InitMsg() override { Log("InitMsg"); }
  void OnOpen() override { Log("OnOpen"); }
  void ClearMsg() override { Log("ClearMsg"); }
  void OnPreClose() override { Log("OnPreClose"); }
  // Unlike the hooks above, this one and CloseWindow pass the call on to BaseWindow, so that the
  // window really closes.
  void OnClose() override {
    Log("OnClose");
    BaseWindow::OnClose();
  }
  // Logged before the base call, so the record shows CloseWindow ahead of the ClearMsg and
  // OnPreClose that it sets off.
  void CloseWindow() override {
    Log("CloseWindow");
    BaseWindow::CloseWindow();
  }

 private:
  void Log(const char* hook) { g_hooks.push_back(this->WindowName() + "." + hook); }
};

// Each class passes itself as T and so has an Instance of its own. Its name must match its layout,
// both in the file name "Win_<class>.json" and in the component type inside it.
class Plain : public Recording<Plain> {};
class Popup : public Recording<Popup> {};
class Popup2 : public Recording<Popup2> {};
class Fader : public Recording<Fader> {};
class Blend : public Recording<Blend> {};
class Slider : public Recording<Slider> {};
class GroupA : public Recording<GroupA> {};
class GroupB : public Recording<GroupB> {};
class GroupC : public Recording<GroupC> {};
// The fixture writes no layout for this one, so loading it fails.
class Missing : public Recording<Missing> {};
class NoScript : public Recording<NoScript> {};
class MainWindow : public Recording<MainWindow> {};

// Adds its button listener on every open and never removes it.
class Forgetful : public BaseWindowWrapper<Forgetful> {
 public:
  // InitMsg runs on every open, so this adds the same listener again each time the window comes
  // back.
  void InitMsg() override {
    Ok().AddListener<&Forgetful::OnClickOk>(this);
  }
  // Dereferences what it finds without a check, so the layout must have the button at Content/Ok.
  plat::ui::Button& Ok() { return *sceneObject().Find("Content/Ok")->GetComponent<plat::ui::Button>(); }
  void OnClickOk() { ++paid; }
  int paid = 0;
};

std::string ReadShipped(const std::string& rel) {
  // A file that cannot be opened yields an empty string, with no error from here.
  std::ifstream in(std::string(CLINIC_ASSETS_DIR) + "/" + rel, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class WindowMgrTest : public ::testing::Test {
 protected:
  WindowMgrTest() {
    Reset();
    RegisterWindowComponents(plat::ComponentRegistry::Main());
    // The root, the mask and the close catcher are the shipped assets, so the tests run on the
    // real ones. The windows themselves are written below.
    for (const char* shared : {"ui/UIRootTwoD.json", "ui/WindowMask.json", "ui/WindowClose.json"})
      assets.Write(shared, ReadShipped(shared));
    Layout("Plain", R"("windowType": "Normal")");
    Layout("Popup", R"("windowType": "Modal", "openAnimType": "Scale", "closeAnimType": "Scale",
                      "mask": true, "closeOnEmpty": true)");
    Layout("Popup2", R"("windowType": "Modal", "openAnimType": "Scale", "closeAnimType": "Scale", "mask": true)");
    // Comes in by scale alone, leaves fading: the fade of a close outlives a re-open's tweens.
    Layout("Fader", R"("windowType": "Tips", "openAnimType": "Scale", "closeAnimType": "ScaleAndAlpha",
                      "animTime": 0.5, "mask": true)");
    Layout("Blend", R"("openAnimType": "ScaleAndAlpha", "closeAnimType": "Alpha", "animTime": 0.5)");
    Layout("Slider", R"("openAnimType": "Position", "closeAnimType": "Position", "animTime": 1,
                       "defaultPos": [0, -1400, 0], "openPos": [0, 50, 0])");
    Layout("GroupA", R"("group": 1)");
    Layout("GroupB", R"("group": 1)");
    Layout("GroupC", R"("group": 2)");
    Layout("MainWindow", R"("windowType": "Normal")");
    Layout("Forgetful", R"("windowType": "Normal")");
    // Written by hand because Layout always adds the component named after the class, and this
    // asset has to lack it.
    assets.Write("ui/Win_NoScript.json", R"({"name": "NoScript", "components": [{"type": "WindowInfo"}]})");
  }
  ~WindowMgrTest() override { Reset(); }

  static void Reset() {
    // Runs before and after each test, as singletons, tweens, scene, time and input are global and
    // would carry over. The screen size matters to Tap: at 750 x 1334 the middle is (375, 667),
    // and the layouts' positions count from there.
    ResetAllSingletonsForTests();
    plat::Tweens::ResetForTests();
    plat::Scene::Current().Clear();
    plat::Time::ResetForTests();
    UiInput::ResetForTests();
    plat::ui::UiRoot::SetScreenSize({750, 1334});
    g_hooks.clear();
  }

  // A window layout: full screen, a 300 x 300 card in the middle with an "Ok" button.
  void Layout(const std::string& cls, const std::string& info) {
    // `info` is pasted as it is into the WindowInfo object, so it has to be a list of JSON fields
    // without a comma at the end. In screen pixels the card covers x 225 to 525 and y 517 to 817,
    // and the Ok button x 275 to 475 and y 527 to 607.
    assets.Write("ui/Win_" + cls + ".json", R"({
      "name": ")" + cls + R"(",
      "components": [{"type": "RectTransform", "anchor": "stretch"}, {"type": ")" + cls + R"("},
                     {"type": "WindowInfo", )" + info + R"(}],
      "children": [{"name": "Content",
                    "components": [{"type": "RectTransform", "size": [300, 300]}, {"type": "Image"}],
                    "children": [{"name": "Ok", "position": [0, -100, 0],
                                  "components": [{"type": "RectTransform", "size": [200, 80]},
                                                 {"type": "Image"}, {"type": "Button"}]}]}]
    })");
  }

  // Frames of real time; the game's time scale is 0, so only real-time tweens move.
  static void Advance(float seconds) {
    plat::Time::SetTimeScale(0.0f);
    // The small slack keeps float rounding from adding a frame: 0.2 s makes 12 frames. Time moves
    // first in each one, so the tweens update with the new frame's time.
    for (float t = 0; t < seconds - 1e-4f; t += 1.0f / 60.0f) {
      plat::Time::BeginFrame(1.0f / 60.0f);
      plat::Tweens::Update();
    }
  }
  static void Tap(glm::vec2 px) {
    UiInput::BeginFrame();
    UiInput::Press(px);
    UiInput::Release(px);
  }
  static WindowMgr& Mgr() { return WindowMgr::Instance(); }
  // Names come in sibling order, and a later sibling lies above an earlier one. "(off)" marks an
  // inactive child, so a closed window that is still in the scene can be told from an open one.
  static std::vector<std::string> ChildNames(plat::Transform* layer) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < layer->sceneObject().childCount(); ++i) {
      const SceneObject* c = layer->sceneObject().child(i);
      names.push_back(c->name() + (c->activeSelf() ? "" : "(off)"));
    }
    return names;
  }
  static UIRootTwoD& Root() { return *UIRootTwoD::Instance(); }

  TempAssetRoot assets;
  plat::LogCapture log;
};

TEST_F(WindowMgrTest, HookOrderOverOpenAndClose) {
  // Plain has no animation, so the whole row of hooks up to OnOpen runs inside this call. The
  // close below likewise reaches OnClose at once.
  Mgr().OpenWindow<Plain>();
  EXPECT_EQ(g_hooks, (Hooks{"Plain.InitCtrl", "Plain.OnPreOpen", "Plain.InitMsg", "Plain.OnOpen"}));
  Plain* w = Plain::Instance();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->sceneObject().activeSelf());
  EXPECT_EQ(w->sceneObject().name(), "Win_Plain");
  EXPECT_EQ(&w->sceneObject().parent()->transform(), Root().normalCanvas());

  g_hooks.clear();
  Mgr().OpenWindow<Plain>();  // already open: nothing at all
  EXPECT_TRUE(g_hooks.empty());
  EXPECT_EQ(Mgr().openList, (std::vector<std::string>{"Plain"}));

  Mgr().CloseWindow<Plain>();
  EXPECT_EQ(g_hooks, (Hooks{"Plain.ClearMsg", "Plain.OnPreClose", "Plain.OnClose"}));
  EXPECT_FALSE(w->sceneObject().activeSelf());
  EXPECT_TRUE(Mgr().openList.empty());

  g_hooks.clear();
  Mgr().OpenWindow("Plain");  // the same object again; InitCtrl ran once
  EXPECT_EQ(g_hooks, (Hooks{"Plain.OnPreOpen", "Plain.InitMsg", "Plain.OnOpen"}));
  EXPECT_EQ(Plain::Instance(), w);

  // Closing a window that was never opened only creates it.
  g_hooks.clear();
  Mgr().CloseWindow<Popup>();
  EXPECT_EQ(g_hooks, (Hooks{"Popup.InitCtrl"}));
  EXPECT_FALSE(Popup::Instance()->sceneObject().activeSelf());
}

TEST_F(WindowMgrTest, AnimatedHooksWaitForTheirTweensOnRealTime) {
  Mgr().OpenWindow<Popup>();
  Popup* w = Popup::Instance();
  EXPECT_EQ(g_hooks, (Hooks{"Popup.InitCtrl", "Popup.OnPreOpen", "Popup.InitMsg"}));
  EXPECT_EQ(w->transform().localScale(), glm::vec3(0.0f));
  // After 0.2 s the scale is still running and OnOpen has not come; at 0.35 s in all it has. The
  // two waits therefore bracket the length of the animation.
  Advance(0.2f);
  EXPECT_EQ(g_hooks.size(), 3u);
  Advance(0.15f);
  EXPECT_EQ(g_hooks.back(), "Popup.OnOpen");
  EXPECT_EQ(w->transform().localScale(), glm::vec3(1.0f));

  g_hooks.clear();
  Mgr().CloseWindow<Popup>();
  EXPECT_EQ(g_hooks, (Hooks{"Popup.ClearMsg", "Popup.OnPreClose"}));
  EXPECT_TRUE(w->sceneObject().activeSelf());  // closing: still shown while it shrinks
  EXPECT_FALSE(w->hasOpen);
  Advance(0.35f);
  EXPECT_EQ(g_hooks.back(), "Popup.OnClose");
  EXPECT_FALSE(w->sceneObject().activeSelf());

  // A close during the open animation: that OnOpen never comes.
  g_hooks.clear();
  Mgr().OpenWindow<Popup>();
  Advance(0.1f);
  Mgr().CloseWindow<Popup>();
  // Longer than both animations, so an OnOpen left over from the cancelled open would have time to
  // show up in the record.
  Advance(1.0f);
  EXPECT_EQ(g_hooks, (Hooks{"Popup.OnPreOpen", "Popup.InitMsg", "Popup.ClearMsg", "Popup.OnPreClose", "Popup.OnClose"}));

  // Scale and fade together end together, at full size and full opacity.
  Mgr().OpenWindow<Blend>();
  Blend* b = Blend::Instance();
  EXPECT_EQ(b->canvasGroup->alpha(), 0.0f);
  Advance(0.55f);
  EXPECT_EQ(g_hooks.back(), "Blend.OnOpen");
  EXPECT_EQ(b->canvasGroup->alpha(), 1.0f);
  EXPECT_EQ(b->transform().localScale(), glm::vec3(1.0f));
  Mgr().CloseWindow<Blend>();
  Advance(0.55f);
  EXPECT_EQ(g_hooks.back(), "Blend.OnClose");
  EXPECT_EQ(b->canvasGroup->alpha(), 0.0f);
}

TEST_F(WindowMgrTest, PositionWindowsSlideBetweenTheirTwoPlaces) {
  Mgr().OpenWindow<Slider>();
  Slider* w = Slider::Instance();
  EXPECT_EQ(w->transform().localPosition(), glm::vec3(0, -1400, 0));
  Advance(1.0f);
  EXPECT_EQ(w->transform().localPosition(), glm::vec3(0, 50, 0));
  Mgr().CloseWindow<Slider>();
  EXPECT_EQ(w->transform().localPosition(), glm::vec3(0, 50, 0));
  // Half of the 1 s slide, somewhere between 50 and -1400. The bounds are wide so that they hold
  // for an eased curve too. The next 0.6 s take it past the end, where the window must stand
  // exactly at its default place and be switched off.
  Advance(0.5f);
  EXPECT_LT(w->transform().localPosition().y, 0.0f);
  EXPECT_GT(w->transform().localPosition().y, -1400.0f);
  Advance(0.6f);
  EXPECT_EQ(w->transform().localPosition(), glm::vec3(0, -1400, 0));
  EXPECT_FALSE(w->sceneObject().activeSelf());
}

TEST_F(WindowMgrTest, ReopenDuringCloseKeepsTheMaskAndKillsBothTweens) {
  Mgr().OpenWindow<Plain>();  // the HUD underneath, on the normal layer
  Mgr().OpenWindow<Fader>();
  Fader* w = Fader::Instance();
  Advance(0.5f);
  ASSERT_NE(w->mask, nullptr);
  Mgr().CloseWindow<Fader>();
  Advance(0.25f);  // half-way out: half scale, half alpha
  EXPECT_LT(w->canvasGroup->alpha(), 0.9f);

  g_hooks.clear();
  // Opening runs a scale tween alone, so nothing in it would replace the fade of the close. That
  // fade has to be killed and the alpha brought back to 1, or the window would go on fading and
  // end up closed.
  Mgr().OpenWindow<Fader>();
  EXPECT_EQ(g_hooks, (Hooks{"Fader.OnPreOpen", "Fader.InitMsg"}));
  // Still masked, the mask directly under the window.
  ASSERT_NE(w->mask, nullptr);
  EXPECT_EQ(w->mask->State, UIMaskState::Use);
  EXPECT_TRUE(w->mask->ItemGO->activeSelf());
  EXPECT_EQ(ChildNames(Root().tipCanvas()), (std::vector<std::string>{"Mask", "Win_Fader"}));
  Advance(2.0f);
  // Neither the close's scale nor its fade came back to finish the close.
  EXPECT_EQ(g_hooks, (Hooks{"Fader.OnPreOpen", "Fader.InitMsg", "Fader.OnOpen"}));
  EXPECT_TRUE(w->sceneObject().activeSelf());
  EXPECT_FLOAT_EQ(w->canvasGroup->alpha(), 1.0f);
  EXPECT_EQ(w->transform().localScale(), glm::vec3(1.0f));
  EXPECT_TRUE(w->hasOpen);

  // Taps on the mask stay there: the HUD beneath hears nothing.
  int hud = 0;
  Plain::Instance()->sceneObject().Find("Content/Ok")->GetComponent<plat::ui::Button>()->AddListener([&] { ++hud; });
  // The middle of Plain's Ok button. The same tap after Fader has closed does count, which shows
  // that the first one was held back by what lay above and did not simply miss.
  Tap({375, 667 - 100});
  EXPECT_EQ(hud, 0);
  Mgr().CloseWindow<Fader>();
  Advance(0.5f);
  Tap({375, 667 - 100});
  EXPECT_EQ(hud, 1);
}

TEST_F(WindowMgrTest, GroupsCloseTheirOtherMembersFirst) {
  Mgr().OpenWindow<Plain>();
  Mgr().OpenWindow<GroupA>();
  Mgr().OpenWindow<GroupC>();
  g_hooks.clear();
  Mgr().OpenWindow<GroupB>();
  // GroupB is created before GroupA is closed, and GroupA is closed completely before GroupB's own
  // OnPreOpen. Plain and GroupC belong to other groups and stay open.
  EXPECT_EQ(g_hooks, (Hooks{"GroupB.InitCtrl", "GroupA.CloseWindow", "GroupA.ClearMsg", "GroupA.OnPreClose",
                            "GroupA.OnClose", "GroupB.OnPreOpen", "GroupB.InitMsg", "GroupB.OnOpen"}));
  EXPECT_EQ(Mgr().openList, (std::vector<std::string>{"Plain", "GroupC", "GroupB"}));

  // Group 0 is no group on open, but an explicit close of group 0 closes its members.
  Mgr().OpenWindow<MainWindow>();
  // Plain and MainWindow both have group 0 and are open together. CloseGroupWindow(0) then takes
  // exactly these two and leaves GroupC and GroupB.
  EXPECT_EQ(Mgr().openList.size(), 4u);
  Mgr().CloseGroupWindow(0);
  EXPECT_EQ(Mgr().openList, (std::vector<std::string>{"GroupC", "GroupB"}));
}

TEST_F(WindowMgrTest, MasksLieDirectlyUnderTheirWindowsAndAreReused) {
  Mgr().OpenWindow<Popup>();
  Mgr().OpenWindow<Popup2>();
  Advance(0.3f);
  EXPECT_EQ(ChildNames(Root().modalCanvas()), (std::vector<std::string>{"Mask", "Win_Popup", "Mask", "Win_Popup2"}));
  // Kept to recognise the same mask later: Popup2 lets go of it on closing, and Fader must be
  // given this very object.
  auto upper = Popup2::Instance()->mask;
  ASSERT_NE(upper, nullptr);
  EXPECT_NE(upper, Popup::Instance()->mask);

  Mgr().CloseWindow<Popup2>();
  Advance(0.3f);
  EXPECT_EQ(upper->State, UIMaskState::None);
  EXPECT_EQ(Popup2::Instance()->mask, nullptr);
  EXPECT_EQ(ChildNames(Root().modalCanvas()), (std::vector<std::string>{"Mask", "Win_Popup", "Mask(off)", "Win_Popup2(off)"}));

  // The freed mask serves the next masked window, on whatever layer it opens.
  Mgr().OpenWindow<Fader>();
  // Reuse means that the list stays at two masks, and that this one moves from the modal layer to
  // the tips layer, just below Win_Fader.
  EXPECT_EQ(Fader::Instance()->mask, upper);
  EXPECT_EQ(Mgr().maskItemViewList.size(), 2u);
  EXPECT_EQ(ChildNames(Root().tipCanvas()), (std::vector<std::string>{"Mask", "Win_Fader"}));

  // Re-opening the lower window moves it, with its mask, above the other.
  Mgr().CloseWindow<Popup>();
  Mgr().OpenWindow<Popup2>();
  Advance(0.3f);
  Mgr().OpenWindow<Popup>();
  Advance(0.3f);
  EXPECT_EQ(ChildNames(Root().modalCanvas()), (std::vector<std::string>{"Mask", "Win_Popup2", "Mask", "Win_Popup"}));
  // Fader, Popup2 and Popup are now open together and each needs a mask of its own, so three is
  // the least there can be.
  EXPECT_EQ(Mgr().maskItemViewList.size(), 3u);
}

TEST_F(WindowMgrTest, TheCloseCatcherClosesItsWindowOnly) {
  Mgr().OpenWindow<Popup2>();
  Mgr().OpenWindow<Popup>();
  Advance(0.3f);
  Popup* w = Popup::Instance();
  ASSERT_TRUE(w->emptyClose.IsAlive());
  // As the first child, the catcher lies under the content: the card takes taps on itself, and the
  // catcher gets those that miss it.
  EXPECT_EQ(w->sceneObject().child(0), w->emptyClose.get());  // behind the content
  EXPECT_EQ(w->emptyClose->name(), "EmptyClose");

  // On the card but above the Ok button, whose top edge is at y 607. The tap at (40, 1300) below
  // is outside the card.
  Tap({375 + 100, 667 + 100});  // on the card
  EXPECT_TRUE(w->hasOpen);
  g_hooks.clear();
  Tap({40, 1300});  // outside it
  EXPECT_EQ(g_hooks, (Hooks{"Popup.CloseWindow", "Popup.ClearMsg", "Popup.OnPreClose"}));
  Advance(0.3f);
  EXPECT_FALSE(w->sceneObject().activeSelf());
  EXPECT_EQ(Mgr().openList, (std::vector<std::string>{"Popup2"}));

  // Re-opened, it has still one catcher with one listener.
  Mgr().OpenWindow<Popup>();
  int catchers = 0;
  for (std::size_t i = 0; i < w->sceneObject().childCount(); ++i) catchers += w->sceneObject().child(i)->name() == "EmptyClose";
  EXPECT_EQ(catchers, 1);
  // A second listener would ask for the close twice on one tap.
  EXPECT_EQ(w->emptyClose->GetComponent<plat::ui::Button>()->listenerCount(), 1u);
}

TEST_F(WindowMgrTest, AMissingAssetIsReportedOnceAndNeverLoaded) {
  Mgr().OpenWindow<Missing>();
  Mgr().OpenWindow<Missing>();
  Mgr().CloseWindow<Missing>();
  EXPECT_EQ(Missing::Instance(), nullptr);
  // Fixing the file later changes nothing for this run.
  Layout("Missing", R"("windowType": "Normal")");
  Mgr().OpenWindow<Missing>();
  EXPECT_EQ(Missing::InstanceOrReport(), nullptr);

  std::vector<std::string> errors;
  for (const auto& line : log.Lines())
    if (line.level == plat::LogLevel::Error) errors.push_back(line.text);
  // The two load errors appear once although later calls ask for the window again: the failure is
  // remembered, and only the "open window fail" line repeats. No hook has run, as no window object
  // was ever made.
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "Failed UIPrb_Local from ui/Win_Missing", "无法获得窗口Missing资源！",
                        "open window fail window is null Missing", "open window fail window is null Missing",
                        "open window fail window is null Missing", "open window fail window is null Missing",
                        "open window fail window is null Missing"}));
  EXPECT_TRUE(g_hooks.empty());

  // An asset without its window component.
  log.Clear();
  Mgr().OpenWindow<NoScript>();
  EXPECT_TRUE(log.Contains(plat::LogLevel::Error, "预制上没有挂对应的脚本:NoScript"));
  EXPECT_TRUE(log.Contains(plat::LogLevel::Error, "open window fail window is null NoScript"));
  EXPECT_EQ(NoScript::Instance(), nullptr);
}

TEST_F(WindowMgrTest, InstanceCreatesTheWindowClosed) {
  Popup* w = Popup::Instance();
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->hasOpen);
  EXPECT_FALSE(w->sceneObject().activeSelf());
  EXPECT_EQ(g_hooks, (Hooks{"Popup.InitCtrl"}));
  EXPECT_TRUE(Mgr().openList.empty());
  // A fresh manager (a test's reset) is not served the old manager's window.
  const plat::Handle<Popup> old = w->HandleAs(w);
  ResetAllSingletonsForTests();
  plat::Scene::Current().Clear();
  EXPECT_FALSE(old.IsAlive());
  Popup* again = Popup::Instance();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(WindowMgr::Instance().GetWindow("Popup"), again);
}

TEST_F(WindowMgrTest, ReopenedWindowsPayOncePerTap) {
  for (int i = 0; i < 3; ++i) {
    Mgr().OpenWindow<Forgetful>();
    Mgr().CloseWindow<Forgetful>();
  }
  Mgr().OpenWindow<Forgetful>();
  Tap({375, 667 - 100});
  // InitMsg has run four times by now, once for each open. If every listener had stayed, one tap
  // would count 4.
  EXPECT_EQ(Forgetful::Instance()->paid, 1);
}

TEST_F(WindowMgrTest, GameStatesOpenTheirWindowsThroughTheManager) {
  InstallWindowMgrHooks();
  // The state switch opens its window by name, so the manager has to know the class first.
  RegisterWindowClass<MainWindow>();
  Mgr().OpenWindow<GroupC>();
  // GroupC sits in group 2 and so falls within the range that closes.
  GameStateMgr::Instance().SwitchState(GameState::Main);  // groups 0 to 4 close first
  EXPECT_EQ(Mgr().openList, (std::vector<std::string>{"MainWindow"}));
  EXPECT_FALSE(log.Contains("Window requested"));
  // The old window closes even though the new one cannot open: there is no LoadingWindow layout
  // here, so the list ends empty and the error is logged.
  GameStateMgr::Instance().SwitchState(GameState::Loading);
  EXPECT_TRUE(Mgr().openList.empty());
  EXPECT_TRUE(log.Contains(plat::LogLevel::Error, "open window fail window is null LoadingWindow"));
  // The hooks belong to the class, not to an instance, so they are replaced by empty ones to keep
  // later tests from reaching this window manager through a state switch.
  GameStateMgr::InstallWindowHooks({});
}

TEST_F(WindowMgrTest, OneUiRootOnFourLayersThatOutlivesSceneLoads) {
  UIRootTwoD* root = UIRootTwoD::Ensure();
  ASSERT_NE(root, nullptr);
  ASSERT_NE(root->mainCamera(), nullptr);
  EXPECT_EQ(root->CanvasFor(WindowType::System), root->systemCanvas());
  // 7 matches none of the four layers and gives null, not some default layer.
  EXPECT_EQ(root->CanvasFor(static_cast<WindowType>(7)), nullptr);
  // Layers draw Normal, Modal, Tips, System.
  plat::DrawList list;
  // The boxes are made in a mixed order on purpose, so the sorted result below must come from the
  // layers and not from the order of creation. The normal layer's box gets a colour of all zeros,
  // alpha included, and drops out. Modal (1) is then first and System (3) last.
  for (plat::Transform* layer : {root->systemCanvas(), root->normalCanvas(), root->tipCanvas(), root->modalCanvas()}) {
    SceneObject* box = SceneObject::Create("Box", &layer->sceneObject());
    box->AddComponent<plat::ui::Image>()->color = glm::vec4(layer == root->normalCanvas() ? 0.0f : 1.0f);
  }
  plat::ui::CollectUiDraws(list);
  ASSERT_EQ(list.ui.size(), 3u);  // the normal layer's box is transparent
  EXPECT_EQ(list.ui[0].layer, 1);
  EXPECT_EQ(list.ui[2].layer, 3);

  // A second root goes away at once.
  auto prefab = plat::Resources::LoadPrefab(UIRootTwoD::kAssetPath);
  ASSERT_NE(prefab, nullptr);
  // The second root is refused while it is being instantiated, so the caller gets null and the
  // first root stays the instance.
  EXPECT_EQ(plat::Instantiate(*prefab, nullptr), nullptr);
  EXPECT_TRUE(log.Contains(plat::LogLevel::Info, " UIRoot2D Already Awaked !!! "));
  EXPECT_EQ(UIRootTwoD::Instance(), root);
  plat::Scene::Current().UnloadNonPersistent();
  EXPECT_EQ(UIRootTwoD::Instance(), root);
}

}  // namespace
