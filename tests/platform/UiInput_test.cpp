#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Time.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiRoot.h"
#include "support/UiTestTree.h"

namespace {

using plat::SceneObject;
using plat::ui::Button;
using plat::ui::UiInput;
using plat::ui::UiRoot;

// Screen 750 x 1334: one pixel is one canvas unit, the centre is (375, 667).
class UiInputTest : public ::testing::Test {
 protected:
  UiInputTest() {
    plat::Scene::Current().Clear();
    UiRoot::SetScreenSize({750, 1334});
    UiInput::ResetForTests();
    root = uitest::Root();
    normal = uitest::Layer(root, "NormalPanel", 0);
    modal = uitest::Layer(root, "ModalPanel", 1);
  }
  ~UiInputTest() override {
    UiInput::ResetForTests();
    plat::Scene::Current().Clear();
  }

  // Counts its clicks under a name.
  Button* Counted(SceneObject* parent, const std::string& name, glm::vec2 size, glm::vec2 pos = {0, 0}) {
    Button* b = uitest::ButtonBox(parent, name, size, pos);
    b->AddListener([this, name] { clicks.push_back(name); });
    return b;
  }
  static void Tap(glm::vec2 at) {
    UiInput::BeginFrame();
    UiInput::Press(at);
    UiInput::Release(at);
  }

  SceneObject* root = nullptr;
  SceneObject* normal = nullptr;
  SceneObject* modal = nullptr;
  std::vector<std::string> clicks;
};

const glm::vec2 kCentre{375, 667};

TEST_F(UiInputTest, APressGoesToTheTopmostButton) {
  Counted(normal, "Under", {300, 300});
  Counted(normal, "Over", {100, 100});  // later sibling: drawn above
  Tap(kCentre);
  Tap(kCentre + glm::vec2(120, 0));  // only the larger one reaches here
  EXPECT_EQ(clicks, (std::vector<std::string>{"Over", "Under"}));
}

TEST_F(UiInputTest, LayersOrderBeforeSiblings) {
  // The modal layer was created after the normal one but sorts by its own order; make the normal
  // layer sort highest and put it first among the siblings to show that sort order decides.
  modal->GetComponent<plat::ui::CanvasLayer>()->sortOrder = -1;
  normal->SetSiblingIndex(1);
  Counted(normal, "Normal", {200, 200});
  Counted(modal, "Modal", {200, 200});
  Tap(kCentre);
  EXPECT_EQ(clicks, (std::vector<std::string>{"Normal"}));
}

TEST_F(UiInputTest, GraphicsBelowAButtonRouteToIt) {
  Button* b = Counted(normal, "Button", {300, 100});
  SceneObject* label = uitest::Box(&b->sceneObject(), "Label", {280, 80});
  label->AddComponent<plat::ui::Text>()->raycastTarget = true;
  SceneObject* icon = uitest::Box(&b->sceneObject(), "Icon", {50, 50}, {100, 0});
  uitest::Paint(icon);
  Tap(kCentre);
  Tap(kCentre + glm::vec2(100, 0));
  EXPECT_EQ(clicks, (std::vector<std::string>{"Button", "Button"}));
}

TEST_F(UiInputTest, MasksAndCloseCatchersTakeInput) {
  Counted(normal, "Hud", {300, 300});
  // A dim mask over the HUD: it takes the press, the HUD beneath gets nothing.
  SceneObject* mask = uitest::Box(modal, "Mask", {0, 0});
  mask->GetComponent<plat::ui::RectTransform>()->SetStretch();
  uitest::Paint(mask, {0, 0, 0, 0.6f});
  Tap(kCentre);
  EXPECT_TRUE(clicks.empty());
  EXPECT_TRUE(UiInput::UiPressedThisFrame());
  EXPECT_FALSE(UiInput::WorldReleasedThisFrame());

  // A transparent full-screen button above it (a close catcher) takes the tap, and the window's
  // content above the catcher keeps its own taps.
  SceneObject* window = SceneObject::Create("Win", modal);
  Button* catcher = uitest::ButtonBox(window, "EmptyClose", {0, 0});
  catcher->sceneObject().GetComponent<plat::ui::RectTransform>()->SetStretch();
  catcher->sceneObject().GetComponent<plat::ui::Image>()->color = {0, 0, 0, 0};
  catcher->AddListener([this] { clicks.push_back("Close"); });
  SceneObject* content = uitest::Box(window, "Content", {200, 200});
  uitest::Paint(content);
  Tap(kCentre + glm::vec2(0, 400));
  Tap(kCentre);
  EXPECT_EQ(clicks, (std::vector<std::string>{"Close"}));
}

TEST_F(UiInputTest, WhatNoWidgetTakesGoesToTheWorld) {
  Counted(normal, "Button", {100, 100});
  UiInput::BeginFrame();
  UiInput::Press({50, 300});
  EXPECT_TRUE(UiInput::WorldPressedThisFrame());
  EXPECT_EQ(UiInput::pointerOwner(), UiInput::Owner::World);
  EXPECT_EQ(UiInput::worldPressPosition(), glm::vec2(50, 300));
  // The drag belongs to the world even when it passes over a button.
  UiInput::BeginFrame();
  UiInput::Move(kCentre);
  EXPECT_FALSE(UiInput::WorldPressedThisFrame());
  EXPECT_EQ(UiInput::pointerOwner(), UiInput::Owner::World);
  UiInput::Release(kCentre);
  EXPECT_TRUE(UiInput::WorldReleasedThisFrame());
  EXPECT_EQ(UiInput::worldReleasePosition(), kCentre);
  EXPECT_EQ(UiInput::pointerOwner(), UiInput::Owner::None);
  EXPECT_TRUE(clicks.empty());
  UiInput::BeginFrame();
  EXPECT_FALSE(UiInput::WorldReleasedThisFrame());

  // A press on the button is the UI's: the world hears nothing of it.
  Tap(kCentre);
  EXPECT_FALSE(UiInput::WorldPressedThisFrame());
  EXPECT_FALSE(UiInput::WorldReleasedThisFrame());
  EXPECT_EQ(clicks, (std::vector<std::string>{"Button"}));
}

TEST_F(UiInputTest, ClickNeedsPressAndReleaseOnTheSameInteractableButton) {
  Button* a = Counted(normal, "A", {100, 100}, {-100, 0});
  Button* b = Counted(normal, "B", {100, 100}, {100, 0});
  UiInput::Press(kCentre + glm::vec2(-100, 0));
  EXPECT_TRUE(a->pressed());
  UiInput::Move(kCentre + glm::vec2(100, 0));
  EXPECT_FALSE(a->pressed());  // slid off: the press animation lets go
  UiInput::Release(kCentre + glm::vec2(100, 0));
  EXPECT_TRUE(clicks.empty());

  UiInput::Press(kCentre + glm::vec2(100, 0));
  UiInput::Cancel();
  UiInput::Release(kCentre + glm::vec2(100, 0));
  EXPECT_TRUE(clicks.empty());

  b->interactable = false;
  Tap(kCentre + glm::vec2(100, 0));
  EXPECT_TRUE(clicks.empty());
  EXPECT_FALSE(UiInput::WorldPressedThisFrame());  // still taken by its graphic

  b->interactable = true;
  normal->AddComponent<plat::ui::FadeGroup>()->interactable = false;
  Tap(kCentre + glm::vec2(100, 0));
  EXPECT_TRUE(clicks.empty());
  normal->GetComponent<plat::ui::FadeGroup>()->interactable = true;
  Tap(kCentre + glm::vec2(100, 0));
  EXPECT_EQ(clicks, (std::vector<std::string>{"B"}));
}

TEST_F(UiInputTest, HiddenAndNonBlockingWidgetsLetPressesThrough) {
  Counted(normal, "Below", {300, 300});
  Button* above = Counted(modal, "Above", {300, 300});
  // An invisible graphic still takes presses...
  above->sceneObject().GetComponent<plat::ui::Image>()->color.a = 0;
  Tap(kCentre);
  // ...a fade group that does not block lets them through...
  auto* group = modal->AddComponent<plat::ui::FadeGroup>();
  group->blocksRaycasts = false;
  Tap(kCentre);
  // ...and so does an inactive object, or a graphic that is no raycast target.
  group->blocksRaycasts = true;
  above->sceneObject().SetActive(false);
  Tap(kCentre);
  above->sceneObject().SetActive(true);
  above->sceneObject().GetComponent<plat::ui::Image>()->raycastTarget = false;
  Tap(kCentre);
  EXPECT_EQ(clicks, (std::vector<std::string>{"Above", "Below", "Below", "Below"}));
}

TEST_F(UiInputTest, AButtonDestroyedWhileHeldClicksNothing) {
  Button* b = Counted(normal, "Gone", {100, 100});
  UiInput::Press(kCentre);
  SceneObject::Destroy(&b->sceneObject());
  UiInput::Release(kCentre);
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(UiInput::pointerOwner(), UiInput::Owner::None);
}

TEST_F(UiInputTest, PressAnimationShrinksTheHeldButton) {
  Button* b = Counted(normal, "B", {200, 100});
  UiInput::Press(kCentre);
  for (int i = 0; i < 10; ++i) {
    plat::Time::BeginFrame(1.0f / 60.0f);
    plat::Scene::Current().UpdateComponents();
  }
  EXPECT_FLOAT_EQ(b->pressAmount(), 1.0f);
  plat::ui::UiRect px;
  ASSERT_TRUE(root->GetComponent<UiRoot>()->ScreenRect(b->sceneObject(), px));
  root->GetComponent<UiRoot>()->Layout();
  // Held: the drawn rectangle shrinks by the press scale about its centre.
  plat::DrawList list;
  root->GetComponent<UiRoot>()->Collect(list);
  ASSERT_EQ(list.ui.size(), 1u);
  EXPECT_NEAR(list.ui[0].max.x - list.ui[0].min.x, 200 * b->pressScale, 1e-3f);
  EXPECT_NEAR((list.ui[0].max.x + list.ui[0].min.x) / 2, 375, 1e-3f);
  UiInput::Release(kCentre);
  EXPECT_EQ(clicks, (std::vector<std::string>{"B"}));
  plat::Time::ResetForTests();
}

// Listener bookkeeping, as the windows use it: they add in InitMsg and remove in ClearMsg.
struct Target {
  int a = 0;
  int b = 0;
  void OnA() { ++a; }
  void OnB() { ++b; }
};

TEST_F(UiInputTest, ListenersByTargetAndMethodNeverDuplicate) {
  Button* button = uitest::ButtonBox(normal, "B", {100, 100});
  Target t1, t2;
  for (int open = 0; open < 3; ++open) button->AddListener<&Target::OnA>(&t1);  // three opens
  button->AddListener<&Target::OnB>(&t1);
  button->AddListener<&Target::OnA>(&t2);
  EXPECT_EQ(button->listenerCount(), 3u);
  Tap(kCentre);
  EXPECT_EQ(t1.a, 1);  // one tap pays once
  EXPECT_EQ(t1.b, 1);
  EXPECT_EQ(t2.a, 1);

  // A binding made afresh removes the registered one, and only that one.
  button->RemoveListener<&Target::OnA>(&t1);
  EXPECT_FALSE(button->HasListener<&Target::OnA>(&t1));
  EXPECT_TRUE(button->HasListener<&Target::OnB>(&t1));
  button->RemoveListener<&Target::OnA>(&t1);  // removing twice is harmless
  button->Click();
  EXPECT_EQ(t1.a, 1);
  EXPECT_EQ(t1.b, 2);
  EXPECT_EQ(t2.a, 2);

  // Plain functions: each add is its own listener, removed by its token.
  int calls = 0;
  auto first = button->AddListener([&] { ++calls; });
  auto second = button->AddListener([&] { calls += 10; });
  button->Click();
  EXPECT_EQ(calls, 11);
  button->RemoveListener(first);
  button->Click();
  EXPECT_EQ(calls, 21);
  button->RemoveListener(second);
  button->RemoveAllListeners();
  EXPECT_EQ(button->listenerCount(), 0u);
  button->Click();
  EXPECT_EQ(calls, 21);
}

TEST_F(UiInputTest, ListenersMayChangeTheListDuringAClick) {
  Button* button = uitest::ButtonBox(normal, "B", {100, 100});
  std::vector<std::string> order;
  Button::ListenerToken self, victim;
  self = button->AddListener([&] {
    order.push_back("once");
    button->RemoveListener(self);
    button->AddListener([&] { order.push_back("added"); });
  });
  button->AddListener([&] { button->RemoveListener(victim); });
  button->AddListener([&] { order.push_back("second"); });
  victim = button->AddListener([&] { order.push_back("victim"); });
  button->Click();
  EXPECT_EQ(order, (std::vector<std::string>{"once", "second"}));
  order.clear();
  button->Click();  // the one added during the first click runs from now on
  EXPECT_EQ(order, (std::vector<std::string>{"second", "added"}));

  // A listener that destroys its own button ends the click there.
  button->RemoveAllListeners();
  button->AddListener([&] { SceneObject::Destroy(&button->sceneObject()); });
  button->AddListener([&] { order.push_back("after destroy"); });
  button->Click();
  EXPECT_EQ(order.back(), "added");
}

}  // namespace
