#include <gtest/gtest.h>

#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/core/Time.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tween.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/UiTweens.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiCamera.h"
#include "platform/ui/UiRoot.h"
#include "support/UiTestTree.h"

namespace {

using plat::SceneObject;
using plat::ui::CanvasScaler;
using plat::ui::RectTransform;
using plat::ui::UiCamera;
using plat::ui::UiRect;
using plat::ui::UiRoot;

class UiLayoutTest : public ::testing::Test {
 protected:
  UiLayoutTest() {
    plat::Scene::Current().Clear();
    UiRoot::SetScreenSize({750, 1334});
    root = uitest::Root();
    layer = uitest::Layer(root, "NormalPanel", 0);
  }
  ~UiLayoutTest() override {
    plat::Scene::Current().Clear();
    UiRoot::SetScreenSize({750, 1334});
  }
  UiRect Px(SceneObject* obj) {
    UiRect r;
    EXPECT_TRUE(root->GetComponent<UiRoot>()->ScreenRect(*obj, r));
    return r;
  }
  static void ExpectRect(const UiRect& r, glm::vec2 min, glm::vec2 max) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3f);
    EXPECT_NEAR(r.min.y, min.y, 1e-3f);
    EXPECT_NEAR(r.max.x, max.x, 1e-3f);
    EXPECT_NEAR(r.max.y, max.y, 1e-3f);
  }

  SceneObject* root = nullptr;
  SceneObject* layer = nullptr;
};

TEST_F(UiLayoutTest, ScalerFitsTheWholeReferenceInPortraitAndAColumnInLandscape) {
  struct Case {
    glm::vec2 screen;
    float scale;
    glm::vec2 canvas;
    float safeTop;  // canvas units
  };
  const float column = CanvasScaler::kColumnHeight;
  const std::vector<Case> cases = {
      {{750, 1334}, 1.0f, {750, 1334}, 0},    // the reference itself
      {{1500, 2668}, 2.0f, {750, 1334}, 0},   // the same shape, twice as dense
      {{750, 1500}, 1.0f, {750, 1500}, 0},    // exactly 2:1: no notch strip yet
      {{750, 2000}, 1.0f, {750, 2000}, 70},   // a taller phone: more height, 3.5 % kept clear
      {{1080, 2340}, 1.44f, {750, 1625}, 2340 * 0.035f / 1.44f},
      {{450, 800}, 800.0f / 1334.0f, {450.0f * 1334.0f / 800.0f, 1334}, 0},
      // Wider than tall: a portrait column at full height, the room on both sides.
      {{1500, 1334}, 1334 / column, {750, column}, 0},
      {{800, 600}, 600 / column, {750, column}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
    EXPECT_FLOAT_EQ(CanvasScaler::ScaleFor(c.screen), c.scale);
    const glm::vec2 canvas = CanvasScaler::CanvasSizeFor(c.screen);
    EXPECT_NEAR(canvas.x, c.canvas.x, 1e-2f);
    EXPECT_NEAR(canvas.y, c.canvas.y, 1e-2f);
    EXPECT_NEAR(CanvasScaler::SafeTopFor(c.screen), c.safeTop, 1e-2f);
    const UiRect layers = CanvasScaler::LayerRectFor(c.screen);
    EXPECT_NEAR(layers.max.y, canvas.y * 0.5f - c.safeTop, 1e-2f);
    EXPECT_NEAR(layers.min.y, -canvas.y * 0.5f, 1e-2f);
    // The column never spills out of the window, and the layers always hold the reference's
    // width and at least the column's height.
    EXPECT_LE(canvas.x * c.scale, c.screen.x + 1e-2f);
    EXPECT_LE(canvas.y * c.scale, c.screen.y + 1e-2f);
    EXPECT_GE(canvas.x, CanvasScaler::kReference.x - 1e-3f);
    EXPECT_GE(layers.size().y, column - 1e-3f);
  }
}

TEST_F(UiLayoutTest, AnchorsPivotAndSizeAtTwoScreenSizes) {
  // A top bar across the screen, a corner button, a centred panel with a child at its left edge.
  SceneObject* bar = uitest::Box(layer, "Bar", {0, 120}, {0, 0}, {0.5f, 1.0f}, {0.5f, 1.0f});
  auto* barRt = bar->GetComponent<RectTransform>();
  barRt->anchorMin = {0, 1};
  barRt->anchorMax = {1, 1};
  SceneObject* corner = uitest::Box(layer, "Corner", {200, 100}, {20, 30}, {0, 0}, {0, 0});
  SceneObject* panel = uitest::Box(layer, "Panel", {400, 300}, {0, 100});
  SceneObject* edge = uitest::Box(panel, "Edge", {50, 50}, {10, 0}, {0.0f, 0.5f}, {0.0f, 0.5f});

  ExpectRect(Px(bar), {0, 1214}, {750, 1334});
  ExpectRect(Px(corner), {20, 30}, {220, 130});
  ExpectRect(Px(panel), {175, 617}, {575, 917});
  ExpectRect(Px(edge), {185, 742}, {235, 792});

  // Twice the pixels: the same layout, twice as large.
  UiRoot::SetScreenSize({1500, 2668});
  ExpectRect(Px(bar), {0, 2428}, {1500, 2668});
  ExpectRect(Px(corner), {40, 60}, {440, 260});
  ExpectRect(Px(edge), {370, 1484}, {470, 1584});

  // A taller screen: the bar stays at the top edge (below the 70 px strip a screen past 2:1
  // keeps clear for a notch), the corner button at its corner, the panel at the centre of what
  // is left, and their anchored positions do not change.
  UiRoot::SetScreenSize({750, 2000});
  ExpectRect(Px(bar), {0, 1810}, {750, 1930});
  ExpectRect(Px(corner), {20, 30}, {220, 130});
  ExpectRect(Px(panel), {175, 915}, {575, 1215});
  EXPECT_FLOAT_EQ(barRt->anchoredPosition().y, 0.0f);
  EXPECT_FLOAT_EQ(corner->GetComponent<RectTransform>()->anchoredPosition().x, 20.0f);

  // And back: nothing drifts.
  UiRoot::SetScreenSize({750, 1334});
  ExpectRect(Px(bar), {0, 1214}, {750, 1334});
  ExpectRect(Px(corner), {20, 30}, {220, 130});
}

TEST_F(UiLayoutTest, LocalPositionIsRelativeToTheParentPivotAndTweensCanMoveIt) {
  SceneObject* panel = uitest::Box(layer, "Panel", {400, 300});
  SceneObject* child = uitest::Box(panel, "Child", {100, 100}, {50, -20});
  ExpectRect(Px(child), {375 + 50 - 50, 667 - 20 - 50}, {375 + 50 + 50, 667 - 20 + 50});
  // Moving the local position (what the move tweens do) moves the rectangle, and the anchored
  // position follows.
  child->transform().SetLocalPosition({-100, 0, 0});
  ExpectRect(Px(child), {225, 617}, {325, 717});
  EXPECT_EQ(child->GetComponent<RectTransform>()->anchoredPosition(), glm::vec2(-100, 0));
  child->GetComponent<RectTransform>()->SetAnchoredPosition({0, 100});
  ExpectRect(Px(child), {325, 717}, {425, 817});
}

TEST_F(UiLayoutTest, ScaleAndRotationOfTransformsApply) {
  SceneObject* panel = uitest::Box(layer, "Panel", {200, 100});
  panel->transform().SetLocalScale({2, 2, 1});
  SceneObject* child = uitest::Box(panel, "Child", {10, 10}, {50, 0});
  ExpectRect(Px(panel), {175, 567}, {575, 767});
  ExpectRect(Px(child), {375 + 100 - 10, 667 - 10}, {375 + 100 + 10, 667 + 10});
  panel->transform().SetLocalScale({1, 1, 1});
  panel->transform().SetLocalEulerAngles({0, 0, 90});
  // A quarter turn: the 200 x 100 rectangle stands upright, and the child moved above the centre.
  ExpectRect(Px(panel), {325, 567}, {425, 767});
  ExpectRect(Px(child), {370, 667 + 50 - 5}, {380, 667 + 50 + 5});
}

TEST_F(UiLayoutTest, PlainObjectsFillTheirParentAndWidgetsGetAFillingRect) {
  SceneObject* panel = uitest::Box(layer, "Panel", {400, 300});
  SceneObject* group = SceneObject::Create("Group", panel);  // no rectangle of its own: the parent's, moved along
  group->transform().SetLocalPosition({10, 0, 0});
  SceneObject* fill = SceneObject::Create("Fill", group);
  uitest::Paint(fill);
  ExpectRect(Px(group), {185, 517}, {585, 817});
  ExpectRect(Px(fill), {185, 517}, {585, 817});
  // The image's object got a stretched rectangle.
  auto* rt = fill->GetComponent<RectTransform>();
  ASSERT_NE(rt, nullptr);
  EXPECT_EQ(rt->graphic(), fill->GetComponent<plat::ui::Image>());
}

TEST_F(UiLayoutTest, ReparentingKeepsTheLocalPositionAndPlaceTreeReachesHiddenParts) {
  UiRoot* ui = root->GetComponent<UiRoot>();
  SceneObject* panel = uitest::Box(layer, "Panel", {100, 100}, {0, 50}, {0.5f, 0.0f});
  ui->Layout();
  EXPECT_EQ(panel->transform().localPosition(), glm::vec3(0, -667 + 50, 0));
  // Into a parent whose anchor point for it lies elsewhere: it stays where the move put it.
  SceneObject* card = uitest::Box(layer, "Card", {200, 200}, {0, 0}, {0.5f, 0.5f}, {0.0f, 0.0f});
  ui->Layout();
  panel->SetParent(card, false);
  ui->Layout();
  ui->Layout();
  EXPECT_EQ(panel->transform().localPosition(), glm::vec3(0, -617, 0));
  EXPECT_EQ(panel->GetComponent<RectTransform>()->anchoredPosition(), glm::vec2(-100, -617));

  // A hidden bottom panel and a marker beside it, as a window builds them: placed at once, so
  // copying the marker's position to the panel means the same place.
  SceneObject* window = SceneObject::Create("Window", layer);
  window->SetActive(false);
  SceneObject* bottom = uitest::Box(window, "Bottom", {750, 200}, {0, 100}, {0.5f, 0.0f});
  bottom->SetActive(false);
  SceneObject* hide = uitest::Box(window, "HidePoint", {0, 0}, {0, -100}, {0.5f, 0.0f});
  ASSERT_TRUE(ui->PlaceTree(*window));
  EXPECT_EQ(bottom->transform().localPosition(), glm::vec3(0, -567, 0));
  bottom->transform().SetLocalPosition(hide->transform().localPosition());
  window->SetActive(true);
  bottom->SetActive(true);
  ExpectRect(Px(bottom), {0, -200}, {750, 0});  // just below the screen
  EXPECT_FALSE(ui->PlaceTree(*SceneObject::Create("Elsewhere")));
}

TEST_F(UiLayoutTest, TweensMoveAnchoredPositionsAndFadeWidgets) {
  UiRoot::SetScreenSize({750, 2000});
  SceneObject* bar = uitest::Box(layer, "Bar", {100, 100}, {0, -50}, {0.5f, 1.0f});
  auto* img = uitest::Paint(bar);
  root->GetComponent<UiRoot>()->Layout();
  plat::ui::MoveAnchored(bar->GetComponent<RectTransform>(), {0, -300}, 1.0f).SetEase(plat::Ease::Linear);
  plat::Tween::Fade(img, 0.0f, 1.0f).SetEase(plat::Ease::Linear);
  for (int i = 0; i < 30; ++i) {
    plat::Time::BeginFrame(1.0f / 60.0f);
    plat::Tweens::Update();
  }
  EXPECT_NEAR(bar->GetComponent<RectTransform>()->anchoredPosition().y, -175, 0.5f);
  EXPECT_NEAR(img->color.a, 0.5f, 0.01f);
  EXPECT_EQ(plat::Tweens::Kill(bar), 1);  // the move is the object's, like its transform tweens
  for (int i = 0; i < 60; ++i) {
    plat::Time::BeginFrame(1.0f / 60.0f);
    plat::Tweens::Update();
  }
  EXPECT_EQ(img->color.a, 0.0f);
  ExpectRect(Px(bar), {325, 1930 - 175 - 50}, {425, 1930 - 175 + 50});  // below the notch strip
  plat::Tweens::ResetForTests();
  plat::Time::ResetForTests();
}

TEST_F(UiLayoutTest, ScreenToLocalAtTwoScreenSizes) {
  SceneObject* cam = SceneObject::Create("UICamera", root);
  auto* camera = cam->AddComponent<UiCamera>();
  SceneObject* rootRect = uitest::Box(layer, "Root", {0, 0});
  rootRect->GetComponent<RectTransform>()->SetStretch();
  SceneObject* offset = uitest::Box(layer, "Offset", {200, 200}, {100, 0}, {0.5f, 0.5f}, {0.0f, 0.0f});

  struct Case {
    glm::ivec2 screen;
    glm::vec2 px;
    glm::vec2 inRoot;
    glm::vec2 inOffset;
  };
  const std::vector<Case> cases = {
      {{750, 1334}, {375 + 100, 667 + 50}, {100, 50}, {0, 50}},
      {{1500, 2668}, {750 + 200, 1334 + 100}, {100, 50}, {0, 50}},
      // Past 2:1 the layers leave a 70 px notch strip at the top: their centre is 35 px lower.
      {{750, 2000}, {375 - 75, 1000 + 300}, {-75, 335}, {-175, 335}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
    UiRoot::SetScreenSize(c.screen);
    glm::vec2 local;
    ASSERT_TRUE(camera->ScreenToLocal(*rootRect->GetComponent<RectTransform>(), c.px, local));
    EXPECT_NEAR(local.x, c.inRoot.x, 1e-3f);
    EXPECT_NEAR(local.y, c.inRoot.y, 1e-3f);
    ASSERT_TRUE(camera->ScreenToLocal(*offset->GetComponent<RectTransform>(), c.px, local));
    EXPECT_NEAR(local.x, c.inOffset.x, 1e-3f);
    EXPECT_NEAR(local.y, c.inOffset.y, 1e-3f);
  }

  // The reference rectangle sits at the canvas centre: a tall screen's middle is its middle.
  UiRoot::SetScreenSize({750, 2000});
  const glm::vec2 ref = camera->ScreenToReference({375, 1000});
  EXPECT_FLOAT_EQ(ref.x, 375);
  EXPECT_FLOAT_EQ(ref.y, 667);
}

TEST_F(UiLayoutTest, WorldPositionsAreCanvasUnitsOverAHundred) {
  SceneObject* cam = SceneObject::Create("UICamera", root);
  auto* camera = cam->AddComponent<UiCamera>();
  SceneObject* icon = uitest::Box(layer, "Icon", {50, 50}, {100, 200});
  const glm::vec3 world = icon->transform().position();
  EXPECT_NEAR(world.x, 1.0f, 1e-5f);
  EXPECT_NEAR(world.y, 2.0f, 1e-5f);
  UiRoot::SetScreenSize({1500, 2668});
  const glm::vec2 px = camera->WorldToScreen(world);
  EXPECT_NEAR(px.x, 750 + 200, 1e-2f);
  EXPECT_NEAR(px.y, 1334 + 400, 1e-2f);
  const glm::vec3 back = camera->ScreenToWorld(px);
  EXPECT_NEAR(back.x, 1.0f, 1e-5f);
  EXPECT_NEAR(back.y, 2.0f, 1e-5f);
}

}  // namespace
